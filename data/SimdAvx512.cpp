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
// first character that run's bit. At each of the filter's places, its table of low
// nibbles, in every lane since the shuffle looks up within lanes, gives each run's bit
// to the bytes that share its character's there: a run may begin where all share a bit.
struct WideTables {
    static constexpr char kAlien = static_cast<char>(0x80);
    explicit WideTables(const RunFilter& filter) noexcept : at(filter.at)
    {
        for (std::size_t byte = 0; byte < 128; ++byte)
            classes[byte] = MakesInsides(static_cast<int>(byte)) ? 0 : kAlien;
        for (std::size_t i = 0; i < 3; ++i) {
            char& first = classes[static_cast<unsigned char>(filter.first[i]) & 0x7F];
            first = static_cast<char>(first | 1 << i);
        }
        for (std::size_t k = 0; k < RunFilter::kPlaces; ++k)
            for (std::size_t lane = 0; lane < 64; lane += 16)
                std::copy(filter.lowNibbles[k].begin(), filter.lowNibbles[k].end(), later[k].begin() + lane);
    }
    alignas(64) std::array<char, 128> classes{};
    alignas(64) std::array<std::array<char, 64>, RunFilter::kPlaces> later;
    std::array<std::size_t, RunFilter::kPlaces> at;
};

// The blocks of the search's sweep, with the tables kept in registers.
class CleanSweep {
public:
    explicit CleanSweep(const WideTables& tables) noexcept
        : classes_{Load(tables.classes, 0), Load(tables.classes, 64)}, at_(tables.at)
    {
        for (std::size_t k = 0; k < RunFilter::kPlaces; ++k)
            later_[k] = _mm512_load_si512(tables.later[k].data());
    }

    SweepBits operator()(const char* at) const noexcept
    {
        const __m512i bytes = _mm512_loadu_si512(at);
        const __m512i kinds = _mm512_permutex2var_epi8(classes_[0], bytes, classes_[1]);
        __m512i runs = kinds;
        for (std::size_t k = 0; k < RunFilter::kPlaces; ++k)
            runs = _mm512_and_si512(runs, _mm512_shuffle_epi8(later_[k], _mm512_loadu_si512(at + at_[k])));
        const __mmask64 alien = _mm512_movepi8_mask(_mm512_or_si512(kinds, bytes));
        const __mmask64 candidates = _mm512_test_epi8_mask(runs, _mm512_set1_epi8(0x07));
        return {alien, Is(bytes, '\n'), candidates};
    }

private:
    static __mmask64 Is(__m512i bytes, char c) noexcept { return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c)); }

    static __m512i Load(const std::array<char, 128>& table, std::size_t from) noexcept
    {
        return _mm512_load_si512(table.data() + from);
    }

    __m512i classes_[2];
    __m512i later_[RunFilter::kPlaces];
    std::array<std::size_t, RunFilter::kPlaces> at_;
};

Skipped SkipClean(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    const WideTables tables{RunFilter(runs)};
    return SkipCleanLinesWith(CleanSweep(tables), TakeLinesAvx2, text, size, runs);
}

} // namespace

const Kernels kAvx512Kernels = {"avx512", FindEnds, DecodeBlocksAvx2, SkipClean};

} // namespace tervalia::simd

#include "SimdTargetEnd.h"
