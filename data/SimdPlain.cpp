// The kernels for every processor: with SSE2, which every x86-64 has, sixteen bytes
// at a time; elsewhere a byte at a time. The same sweeps as the wider ones.

#include "SimdCommon.h"
#include "SimdKernels.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tervalia::simd {
namespace {

// The decoder stores a group's bytes as one word.
static_assert(std::endian::native == std::endian::little);

// The filter's places a plain sweep compares, the first ones: each costs it a compare
// for each run, where a wider sweep looks all up at once.
constexpr std::size_t kComparedPlaces = 2;

#if defined(__SSE2__)
std::uint64_t Bits(__m128i mask, unsigned shift) noexcept
{
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))} << shift;
}

__m128i Load16(const char* at) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

LineBits LoadLines(const char* at) noexcept
{
    LineBits block{0, 0, 0};
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const __m128i bytes = Load16(at + 16 * quarter);
        const __m128i lfs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), crs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
        const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
        block.lfs |= Bits(lfs, 16 * quarter);
        block.crs |= Bits(crs, 16 * quarter);
        block.controls |= Bits(controls, 16 * quarter);
    }
    return block;
}

__m128i Is(__m128i bytes, char c) noexcept
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

// Whether the bytes are between `low` and `high`: shifted so that the range starts at
// the lowest signed byte, one signed compare.
__m128i InRange(__m128i bytes, char low, char high) noexcept
{
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(-128 - low)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + (high - low) + 1)));
}

SweepBits LoadSweep(const char* at, const RunFilter& filter) noexcept
{
    SweepBits block{0, 0, 0};
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const char* from = at + 16 * quarter;
        const __m128i bytes = Load16(from), lfs = Is(bytes, '\n');
        __m128i inside = lfs;
        for (const Range range : kAlphabetRanges)
            inside = _mm_or_si128(inside, InRange(bytes, range.first, range.last));
        __m128i later[kComparedPlaces], candidates = _mm_setzero_si128();
        for (std::size_t k = 0; k < kComparedPlaces; ++k)
            later[k] = Load16(from + filter.at[k]);
        for (std::size_t i = 0; i < 3; ++i) {
            __m128i run = Is(bytes, filter.first[i]);
            for (std::size_t k = 0; k < kComparedPlaces; ++k)
                run = _mm_and_si128(run, Is(later[k], filter.chars[k][i]));
            candidates = _mm_or_si128(candidates, run);
        }
        const unsigned shift = 16 * quarter;
        block.alien |= Bits(_mm_cmpeq_epi8(inside, _mm_setzero_si128()), shift);
        block.lfs |= Bits(lfs, shift);
        block.candidates |= Bits(candidates, shift);
    }
    return block;
}
#else
LineBits LoadLines(const char* at) noexcept
{
    LineBits block{0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        block.lfs |= std::uint64_t{byte == '\n'} << i;
        block.crs |= std::uint64_t{byte == '\r'} << i;
        block.controls |= std::uint64_t{byte < 0x20} << i;
    }
    return block;
}

SweepBits LoadSweep(const char* at, const RunFilter& filter) noexcept
{
    SweepBits block{0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        bool candidate = false;
        for (std::size_t run = 0; run < 3; ++run) {
            bool all = at[i] == filter.first[run];
            for (std::size_t k = 0; k < kComparedPlaces; ++k)
                all = all && at[i + filter.at[k]] == filter.chars[k][run];
            candidate |= all;
        }
        block.alien |= std::uint64_t{!MakesInsides(static_cast<unsigned char>(at[i]))} << i;
        block.lfs |= std::uint64_t{at[i] == '\n'} << i;
        block.candidates |= std::uint64_t{candidate} << i;
    }
    return block;
}
#endif

std::size_t FindEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    return FindLineEndsWith(LoadLines, data, size, ends, capacity);
}

// Eight groups of four characters at a time, all in the alphabet or none decoded.
std::size_t Decode(const char* chars, std::size_t size, char* out) noexcept
{
    std::size_t done = 0;
    for (; done + 32 <= size; done += 32, out += 24) {
        std::uint32_t groups[8], bad = 0;
        for (std::size_t g = 0; g < 8; ++g) {
            const auto* group = reinterpret_cast<const unsigned char*>(chars + done + 4 * g);
            const std::uint32_t a = kValues[group[0]], b = kValues[group[1]], c = kValues[group[2]], d = kValues[group[3]];
            bad |= a | b | c | d;
            groups[g] = a << 18 | b << 12 | c << 6 | d;
        }
        if (bad > 63)
            break;
        for (std::size_t g = 0; g < 8; ++g) {
            // The three bytes in memory order and one to spare, which the next group overwrites.
            const std::uint32_t bytes = __builtin_bswap32(groups[g] << 8);
            std::memcpy(out + 3 * g, &bytes, sizeof bytes);
        }
    }
    return done;
}

Skipped SkipClean(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    const RunFilter filter(runs);
    return SkipCleanLinesWith([&filter](const char* at) { return LoadSweep(at, filter); }, TakeLines, text, size, runs);
}

} // namespace

const Kernels kPlainKernels = {"plain", FindEnds, Decode, SkipClean};

} // namespace tervalia::simd
