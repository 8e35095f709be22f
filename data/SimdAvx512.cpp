// The kernels for processors with AVX-512 (F, BW and VBMI), 64 bytes at a time: a
// block is one register and its bits one mask. The chooser takes them only where the
// processor has them.

#include "RecordFormat.h"
#include "SimdKernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <immintrin.h>

// Everything from here on is built for AVX-512; the library headers above are not, so
// no copy of theirs that the plain kernels might share needs more than the baseline.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi,avx2,bmi,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi,avx2,bmi,popcnt")
#endif

#include "SimdCommon.h"

namespace tervalia::simd {
namespace {

LineBits LoadLines(const char* at) noexcept
{
    const __m512i bytes = _mm512_loadu_si512(at);
    const std::uint64_t lfs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
    const std::uint64_t crs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
    return {lfs, crs, _mm512_cmplt_epu8_mask(bytes, _mm512_set1_epi8(0x20))};
}

std::size_t FindEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    return FindLineEndsWith(LoadLines, data, size, ends, capacity);
}

// The sweep looks each byte up in a table of 128 (the top bit of a byte, which the
// lookup ignores, makes it alien by itself): 0x80 for an alien byte, and for a run's
// first character that run's bit. Two more tables give each run's bit to its
// characters at the filter's places, looked up that many bytes on: a run may begin
// where the three share a bit.
struct WideTables {
    static constexpr char kAlien = static_cast<char>(0x80);
    explicit WideTables(const RunFilter& filter) noexcept : secondAt(filter.secondAt), thirdAt(filter.thirdAt)
    {
        for (std::size_t byte = 0; byte < 128; ++byte)
            classes[byte] = MakesInsides(static_cast<int>(byte)) ? 0 : kAlien;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto mark = [i](std::array<char, 128>& table, char c) {
                char& entry = table[static_cast<unsigned char>(c) & 0x7F];
                entry = static_cast<char>(entry | 1 << i);
            };
            mark(classes, filter.first[i]);
            mark(second, filter.second[i]);
            mark(third, filter.third[i]);
        }
    }
    alignas(64) std::array<char, 128> classes{}, second{}, third{};
    std::size_t secondAt, thirdAt;
};

// The blocks of the search's sweep, with the tables kept in registers.
class CleanSweep {
public:
    explicit CleanSweep(const WideTables& tables) noexcept
        : classes_{Load(tables.classes, 0), Load(tables.classes, 64)}, second_{Load(tables.second, 0), Load(tables.second, 64)},
          third_{Load(tables.third, 0), Load(tables.third, 64)}, secondAt_(tables.secondAt), thirdAt_(tables.thirdAt)
    {
    }

    SweepBits operator()(const char* at) const noexcept
    {
        const __m512i bytes = _mm512_loadu_si512(at);
        const __m512i kinds = _mm512_permutex2var_epi8(classes_[0], bytes, classes_[1]);
        const __m512i second = _mm512_permutex2var_epi8(second_[0], _mm512_loadu_si512(at + secondAt_), second_[1]);
        const __m512i third = _mm512_permutex2var_epi8(third_[0], _mm512_loadu_si512(at + thirdAt_), third_[1]);
        const __mmask64 alien = _mm512_movepi8_mask(_mm512_or_si512(kinds, bytes));
        const __mmask64 candidates = _mm512_test_epi8_mask(_mm512_and_si512(kinds, second), third);
        return {alien, Is(bytes, '\n'), candidates};
    }

private:
    static __mmask64 Is(__m512i bytes, char c) noexcept { return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c)); }

    static __m512i Load(const std::array<char, 128>& table, std::size_t from) noexcept
    {
        return _mm512_load_si512(table.data() + from);
    }

    __m512i classes_[2], second_[2], third_[2];
    std::size_t secondAt_, thirdAt_;
};

Skipped SkipClean(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    const WideTables tables{RunFilter(runs)};
    return SkipCleanLinesWith(CleanSweep(tables), text, size, runs);
}

} // namespace

const Kernels kAvx512Kernels = {"avx512", FindEnds, DecodeBlocksAvx2, SkipClean};

} // namespace tervalia::simd

#include "SimdTargetEnd.h"
