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

// The nibble tables of a byte in the search's sweep: its kind, as kInsideClasses, and in
// each of the three bits below whether it may be the first character of a run.
struct FirstTables {
    explicit FirstTables(const RunFilter& filter) noexcept : low(kInsideClasses.low), high(kInsideClasses.high)
    {
        for (std::size_t i = 0; i < 3; ++i) {
            const auto first = static_cast<unsigned char>(filter.first[i]);
            low[first & 0x0Fu] = static_cast<char>(low[first & 0x0Fu] | 1 << i);
            high[first >> 4] = static_cast<char>(high[first >> 4] | 1 << i);
        }
    }
    std::array<char, 16> low, high;
};

// The blocks of the search's sweep, with the tables kept in registers: the filter's
// places are looked up by the low nibbles of their bytes.
class CleanSweep {
public:
    explicit CleanSweep(const RunFilter& filter) noexcept : at_(filter.at)
    {
        const FirstTables first(filter);
        firstLow_ = InBothLanes(first.low);
        firstHigh_ = InBothLanes(first.high);
        for (std::size_t k = 0; k < RunFilter::kPlaces; ++k)
            later_[k] = InBothLanes(filter.lowNibbles[k]);
    }

    SweepBits operator()(const char* at) const noexcept
    {
        const Bytes32 low = Half(at), high = Half(at + 32);
        const auto mask = [](__m256i m) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(m)); };
        const auto join = [&](__m256i lowBits, __m256i highBits) { return std::uint64_t{mask(highBits)} << 32 | mask(lowBits); };
        // Candidates are seldom: their bits are told only where there are any.
        const __m256i runs = _mm256_or_si256(low.runs, high.runs);
        const __m256i some = _mm256_set1_epi8(0x7F);
        const std::uint64_t candidates =
            _mm256_testz_si256(runs, runs) ? 0 : join(_mm256_adds_epu8(low.runs, some), _mm256_adds_epu8(high.runs, some));
        return {~join(low.passed, high.passed), join(low.lfs, high.lfs), candidates};
    }

private:
    struct Bytes32 {
        __m256i passed, lfs, runs;
    };

    // The 32 bytes at `at`: where they are not alien and where LFs, by their top bits, and
    // the runs' bits.
    Bytes32 Half(const char* at) const noexcept
    {
        const __m256i bytes = Load32(at);
        // A shuffle gives nothing for a byte with its top bit set: no such byte has a
        // kind or is a run's character, so the low nibble needs no mask.
        const __m256i kinds = _mm256_and_si256(_mm256_shuffle_epi8(firstLow_, bytes),
                                               _mm256_shuffle_epi8(firstHigh_, _mm256_and_si256(_mm256_srli_epi32(bytes, 4), _mm256_set1_epi8(0x0F))));
        __m256i runs = kinds;
        for (std::size_t k = 0; k < RunFilter::kPlaces; ++k)
            runs = _mm256_and_si256(runs, _mm256_shuffle_epi8(later_[k], Load32(at + at_[k])));
        // A byte that is not alien has a kind (bits 3 to 7, the LF's the top one), and no
        // other byte has a bit at all (a run's first character is an alphabet
        // character), so adding 0x7F saturates past 0x7F exactly where a byte is not
        // alien; the lookups ANDed keep run bits only.
        return {_mm256_adds_epu8(kinds, _mm256_set1_epi8(0x7F)), kinds, runs};
    }

    __m256i firstLow_, firstHigh_;
    __m256i later_[RunFilter::kPlaces];
    std::array<std::size_t, RunFilter::kPlaces> at_;
};

Skipped SkipClean(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    return SkipCleanLinesWith(CleanSweep(RunFilter(runs)), TakeLinesAvx2, text, size, runs);
}

// The first characters that may open something, as a nibble lookup.
constexpr NibbleClasses kMayOpenClasses = ClassesOf([](int byte) { return kMayOpen[static_cast<std::size_t>(byte)]; }, Marked::kInside);

__m256i Words(int value) noexcept
{
    return _mm256_set1_epi32(value);
}

} // namespace

// Eight lines at a time: the four bytes from the third before each LF, and the four from
// each line's first, are gathered, and the eight are looked at at once as
// AliensOfCleanLine looks at one. A group that holds a line that is not clean, and the
// lines after the last group, take the plain way, which tells where it stops.
std::size_t TakeLinesAvx2(const char* text, std::size_t from, const std::uint16_t* ends, std::size_t count,
                          std::size_t start, std::size_t& held) noexcept
{
    std::size_t line = 0;
    // The offsets are a gather's, and the first LF has three bytes of the text before it
    // (a shorter line after it holds the LF before it among its last three, which is no
    // clean end).
    if (count >= 8 && from + ends[0] >= 3 && from + ends[count - 1] < 0x7FFFFFFF) {
        const __m256i nibble = _mm256_set1_epi8(0x0F), none = _mm256_setzero_si256(), one = Words(1);
        const __m256i alphabetLow = InBothLanes(kAlphabetClasses.low), alphabetHigh = InBothLanes(kAlphabetClasses.high);
        const __m256i openLow = InBothLanes(kMayOpenClasses.low), openHigh = InBothLanes(kMayOpenClasses.high);
        const auto lookUp = [nibble](__m256i low, __m256i high, __m256i bytes) {
            return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
                                    _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi32(bytes, 4), nibble)));
        };
        const auto gather = [text](__m256i offsets) {
            return _mm256_i32gather_epi32(reinterpret_cast<const int*>(text), offsets, 1);
        };
        for (; line + 8 <= count; line += 8) {
            const __m256i lfs = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + line))),
                                                 Words(static_cast<int>(from)));
            // Each line begins after the LF of the one before it.
            const __m256i before = _mm256_permutevar8x32_epi32(lfs, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
            const __m256i starts = _mm256_blend_epi32(_mm256_add_epi32(before, one), Words(static_cast<int>(start)), 1);
            const __m256i tails = gather(_mm256_sub_epi32(lfs, Words(3))), heads = gather(starts);
            // The kinds of the three bytes before each LF, and their key (the LF, the
            // fourth byte, weighs nothing).
            const __m256i characters = _mm256_cmpeq_epi8(lookUp(alphabetLow, alphabetHigh, tails), none);
            const __m256i fills = _mm256_cmpeq_epi8(tails, _mm256_set1_epi8(record::kFill));
            const __m256i crs = _mm256_cmpeq_epi8(tails, _mm256_set1_epi8('\r'));
            const __m256i kinds = _mm256_or_si256(_mm256_and_si256(characters, _mm256_set1_epi8(kCharacter)),
                                                  _mm256_or_si256(_mm256_and_si256(fills, _mm256_set1_epi8(kFillByte)),
                                                                  _mm256_and_si256(crs, _mm256_set1_epi8(kCrByte))));
            const __m256i keys = _mm256_madd_epi16(_mm256_maddubs_epi16(kinds, Words(16 | 4 << 8 | 1 << 16)), _mm256_set1_epi16(1));
            // A clean line's end: the key's bit in kCleanEnds, looked up in the half of it
            // that holds it.
            const __m256i half = _mm256_blendv_epi8(Words(static_cast<int>(kCleanEnds & 0xFFFFFFFF)),
                                                    Words(static_cast<int>(kCleanEnds >> 32)), _mm256_cmpgt_epi32(keys, Words(31)));
            const __m256i endsClean = _mm256_and_si256(_mm256_srlv_epi32(half, _mm256_and_si256(keys, Words(31))), one);
            // Whole groups long, the CR before the LF not counted.
            const __m256i sizes = _mm256_sub_epi32(_mm256_sub_epi32(lfs, starts), _mm256_and_si256(_mm256_srli_epi32(crs, 16), one));
            const __m256i whole = _mm256_cmpeq_epi32(_mm256_and_si256(sizes, Words(3)), none);
            // Opening nothing: a first byte that may open something does not when the second
            // and third make the tag of a note (less the least they may be: nothing in the
            // second, less than four in the third).
            static_assert(kNoteThirdLast - kNoteThird == 3, "a note's third character is one of four");
            const __m256i mayOpen = _mm256_and_si256(lookUp(openLow, openHigh, heads), Words(0xFF));
            const __m256i note = _mm256_cmpeq_epi32(
                _mm256_and_si256(_mm256_sub_epi32(_mm256_srli_epi32(heads, 8), Words(kNoteSecond | kNoteThird << 8)), Words(0xFCFF)),
                none);
            const __m256i opens = _mm256_andnot_si256(note, _mm256_cmpgt_epi32(mayOpen, none));
            const __m256i clean = _mm256_andnot_si256(opens, _mm256_and_si256(_mm256_cmpeq_epi32(endsClean, one), whole));
            if (_mm256_movemask_ps(_mm256_castsi256_ps(clean)) != 0xFF)
                break;
            // The ends' alien bytes: their three bytes but the alphabet characters.
            const auto inAlphabet = static_cast<std::uint32_t>(_mm256_movemask_epi8(characters)) & 0x77777777u;
            held += 24 - static_cast<std::size_t>(std::popcount(inAlphabet));
            start = from + ends[line + 7] + 1;
        }
    }
    return line + TakeLines(text, from, ends + line, count - line, start, held);
}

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
