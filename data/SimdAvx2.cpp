// The kernels for processors with AVX2 (and BMI and POPCNT, which all of them have),
// 32 bytes at a time. The chooser takes them only where the processor has them.

#include "RecordFormat.h"
#include "SimdKernels.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Everything from here on is built for AVX2; the library headers above are not, so no
// copy of theirs that the plain kernels might share needs more than the baseline.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,popcnt")
#endif

#include "SimdCommon.h"

namespace tervalia::simd {
namespace {

__m256i Load32(const void* at) noexcept
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// A 16-byte table in both lanes, since the shuffles look up within lanes.
__m256i InBothLanes(const std::array<char, 16>& table) noexcept
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

std::uint64_t Bits(__m256i low, __m256i high) noexcept
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32 |
           static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
}

__m256i Controls(__m256i bytes) noexcept
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(0x1F)), bytes);
}

LineBits LoadLines(const char* at) noexcept
{
    const __m256i low = Load32(at), high = Load32(at + 32);
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    const std::uint64_t lfs = Bits(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf));
    const std::uint64_t crs = Bits(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr));
    return {lfs, crs, Bits(Controls(low), Controls(high))};
}

std::size_t FindEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    return FindLineEndsWith(LoadLines, data, size, ends, capacity);
}

// Decodes 32 characters to 24 bytes, storing 32; false, storing nothing, when one of
// them is outside the alphabet ("=" included).
bool DecodeBlock(__m256i in, char* out, __m256i classLow, __m256i classHigh, __m256i offsets) noexcept
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(in, 4), nibble);
    if (!_mm256_testz_si256(_mm256_shuffle_epi8(classLow, _mm256_and_si256(in, nibble)),
                            _mm256_shuffle_epi8(classHigh, high)))
        return false;
    const __m256i last = _mm256_cmpeq_epi8(in, _mm256_set1_epi8(kLastCharacter)); // looked up one place lower
    const __m256i values = _mm256_add_epi8(in, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(last, high)));
    // Four 6-bit values to 24 bits in each 32-bit lane, then the lanes' three bytes in
    // order, packed to 24 bytes.
    const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                          9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, pack), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    return true;
}

// The nibble tables of the search's sweep. Those of a byte tell its kind, as
// kInsideClasses, and in each of the three bits below whether it may be the first
// character of a run. Those of the bytes at the filter's places tell in the same bit
// whether they may be the run's characters there.
struct NibbleTables {
    struct Pair {
        std::array<char, 16> low{}, high{};
        void Mark(char c, std::size_t run) noexcept
        {
            const auto byte = static_cast<unsigned char>(c);
            low[byte & 0x0Fu] = static_cast<char>(low[byte & 0x0Fu] | 1 << run);
            high[byte >> 4] = static_cast<char>(high[byte >> 4] | 1 << run);
        }
    };
    explicit NibbleTables(const RunFilter& filter) noexcept
        : first{kInsideClasses.low, kInsideClasses.high}, secondAt(filter.secondAt), thirdAt(filter.thirdAt)
    {
        for (std::size_t i = 0; i < 3; ++i) {
            first.Mark(filter.first[i], i);
            second.Mark(filter.second[i], i);
            third.Mark(filter.third[i], i);
        }
    }
    Pair first, second, third;
    std::size_t secondAt, thirdAt;
};

// The blocks of the search's sweep, with the tables kept in registers.
class CleanSweep {
public:
    explicit CleanSweep(const NibbleTables& tables) noexcept
        : first_(tables.first), second_(tables.second), third_(tables.third), secondAt_(tables.secondAt),
          thirdAt_(tables.thirdAt)
    {
    }

    SweepBits operator()(const char* at) const noexcept
    {
        std::uint32_t low[3], high[3];
        Half(at, low);
        Half(at + 32, high);
        const auto join = [&](int i) { return std::uint64_t{high[i]} << 32 | low[i]; };
        return {~join(0), join(1), join(2)};
    }

private:
    // The bits of 32 bytes, those of the alien ones inverted.
    void Half(const char* at, std::uint32_t (&bits)[3]) const noexcept
    {
        const __m256i bytes = Load32(at), kinds = first_.Of(bytes);
        const __m256i later = _mm256_and_si256(second_.Of(Load32(at + secondAt_)), third_.Of(Load32(at + thirdAt_)));
        // A byte that is not alien has a kind (bits 3 to 7), and no other byte has a bit
        // at all (a run's first character is an alphabet character), so adding 0x7F
        // saturates past 0x7F exactly where a byte is not alien; the three lookups ANDed
        // keep run bits only, and the same sum saturates where a run may begin.
        const __m256i some = _mm256_set1_epi8(0x7F);
        const auto mask = [](__m256i m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m)); };
        bits[0] = mask(_mm256_adds_epu8(kinds, some));
        bits[1] = mask(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
        bits[2] = mask(_mm256_adds_epu8(_mm256_and_si256(kinds, later), some));
    }

    // A pair of nibble tables in registers.
    struct Lookup {
        explicit Lookup(const NibbleTables::Pair& pair) noexcept : low(InBothLanes(pair.low)), high(InBothLanes(pair.high)) {}
        // The two tables' bits of each byte, ANDed.
        __m256i Of(__m256i bytes) const noexcept
        {
            const __m256i nibble = _mm256_set1_epi8(0x0F);
            // A shuffle gives nothing for a byte with its top bit set: no such byte has
            // a kind or is a run's character, so the low nibble needs no mask.
            return _mm256_and_si256(_mm256_shuffle_epi8(low, bytes),
                                    _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi32(bytes, 4), nibble)));
        }
        __m256i low, high;
    };

    Lookup first_, second_, third_;
    std::size_t secondAt_, thirdAt_;
};

Skipped SkipClean(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    return SkipCleanLinesWith(CleanSweep(NibbleTables(RunFilter(runs))), text, size, runs);
}

} // namespace

std::size_t DecodeBlocksAvx2(const char* chars, std::size_t size, char* out) noexcept
{
    const __m256i classLow = InBothLanes(kAlphabetClasses.low), classHigh = InBothLanes(kAlphabetClasses.high);
    const __m256i offsets = InBothLanes(kOffsets);
    std::size_t done = 0;
    for (; done + 32 <= size; done += 32, out += 24)
        if (!DecodeBlock(Load32(chars + done), out, classLow, classHigh, offsets))
            break;
    return done;
}

const Kernels kAvx2Kernels = {"avx2", FindEnds, DecodeBlocksAvx2, SkipClean};

} // namespace tervalia::simd

#include "SimdTargetEnd.h"
