#include "Simd.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TERVALIA_NO_VECTOR_KERNELS)
#define TERVALIA_AVX2 1
#include <immintrin.h>
#endif

namespace tervalia::simd {
namespace {

Width ProcessorWidth() noexcept
{
#ifdef TERVALIA_AVX2
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("popcnt"))
        return Width::None;
#ifdef TERVALIA_NO_AVX512_KERNELS
    return Width::Avx2;
#else
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")
               ? Width::Avx512
               : Width::Avx2;
#endif
#else
    return Width::None;
#endif
}

} // namespace

// Set before main; a static initialiser elsewhere that runs first sees None and takes
// the plain paths, which give the same results.
Width detail::width = ProcessorWidth();

Width Widest() noexcept
{
    static const Width widest = ProcessorWidth();
    return widest;
}

void Use(Width width) noexcept
{
    detail::width = std::min(width, Widest());
}

namespace {

// The first byte below 0x20 in [begin, end), or end, eight bytes a word: the lowest
// flagged byte of a word is always a true one.
const char* FirstControlByWords(const char* begin, const char* end) noexcept
{
    constexpr std::uint64_t kEach = 0x0101010101010101, kTop = 0x8080808080808080;
    const char* at = begin;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if (const std::uint64_t below = (word - 0x20 * kEach) & ~word & kTop)
            return at + std::countr_zero(below) / 8;
    }
    while (at != end && static_cast<unsigned char>(*at) >= 0x20)
        ++at;
    return at;
}

#if defined(__SSE2__)
inline std::uint32_t ControlBits(const char* at) noexcept
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes)));
}

// The same, 64 bytes at a time: SSE2 is part of every x86-64, so it needs no choice
// at run time.
const char* FirstControl(const char* begin, const char* end) noexcept
{
    const char* at = begin;
    for (; end - at >= 64; at += 64) {
        const std::uint64_t controls = std::uint64_t{ControlBits(at)} | std::uint64_t{ControlBits(at + 16)} << 16 |
                                       std::uint64_t{ControlBits(at + 32)} << 32 | std::uint64_t{ControlBits(at + 48)} << 48;
        if (controls != 0)
            return at + std::countr_zero(controls);
    }
    return FirstControlByWords(at, end);
}
#else
const char* FirstControl(const char* begin, const char* end) noexcept
{
    return FirstControlByWords(begin, end);
}
#endif

// FindLineEnds without the vector kernels: a line at a time, to its first control byte.
std::size_t FindLineEndsByLines(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    const char* at = data;
    const char* end = data + size;
    std::size_t count = 0;
    while (count + 64 <= capacity) {
        const char* control = FirstControl(at, end);
        if (control == end)
            break;
        if (*control == '\r' && end - control >= 2 && control[1] == '\n')
            ++control;
        else if (*control != '\n')
            break; // the line that holds it goes the byte-wise way
        ends[count++] = static_cast<std::uint32_t>(control - data);
        at = control + 1;
    }
    return count;
}

// "A" to "I" begin the bytes up to 0x23, blanks among them; "K" begins 0x28 to 0x2B,
// "*" among them, and "K", "k" and one of "M" to "P" begin "*C", a note.
// An empty line opens with its CR or LF, which opens nothing.
inline bool MayOpenBlankOrTag(const char* line) noexcept
{
    const auto first = static_cast<unsigned char>(line[0]);
    return (first - unsigned{'A'} <= 'I' - 'A') |
           ((first == 'K') & !((line[1] == 'k') & (static_cast<unsigned char>(line[2] - 'M') <= 'P' - 'M')));
}

// The characters of the alphabet from the most to the least frequent in the encoding of
// Russian text: the high bits of the Cyrillic letters make a few characters very common,
// so a run is told best by its rarest ones.
constexpr std::string_view kByFrequency = "7gDOu846I/vP5+LewylCfkjMiX3zroltxsTHKSAqQU9N0EpnbchmY12BRJdZWVFGa";

// One block of 64 bytes as the search sees it, one bit a byte.
struct CleanBits {
    std::uint64_t odd;        // no byte of a clean line
    std::uint64_t lfs, crs, fills;
    std::uint64_t candidates; // where the characters that tell a run stand
};

// The runs as the blocks compare them: each first by its first character, which costs
// no load of its own, and the rarest of the others among its first kFilter.
struct RunFilter {
    static constexpr std::size_t kFilter = 32;
    explicit RunFilter(const std::array<EncodedRun, 3>& runs) noexcept
    {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string_view chars = std::string_view(runs[i].chars).substr(0, kFilter);
            otherAt[i] = 1;
            for (std::size_t at = 2; at < chars.size(); ++at)
                if (kByFrequency.find(chars[at]) > kByFrequency.find(chars[otherAt[i]]))
                    otherAt[i] = at;
            first[i] = chars[0];
            other[i] = chars[otherAt[i]];
        }
    }
    char first[3], other[3];
    std::size_t otherAt[3];
};

// The lines of a SkipCleanLines call as the blocks come.
class CleanLines {
public:
    CleanLines(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
        : text_(text), size_(size), runs_(runs)
    {
    }

    // False once a line that ends in the block at `at` is not clean. The next block's
    // bits decide for the last places of this one; past the run, nothing counts.
    bool Take(std::size_t at, const CleanBits& bits, const CleanBits& next) noexcept
    {
        // The middle of a line, most often: nothing in it to look at.
        if ((bits.lfs | bits.crs | bits.fills | bits.odd | bits.candidates) == 0) {
            crBefore_ = 0;
            return true;
        }
        const std::uint64_t ends = bits.lfs | bits.crs, nextEnds = next.lfs | next.crs;
        const std::uint64_t loneCrs = bits.crs & ~(bits.lfs >> 1 | next.lfs << 63);
        // "=" is fill when the line ends after it or after one more "=".
        const std::uint64_t endAfter = ends >> 1 | nextEnds << 63, endAfterTwo = ends >> 2 | nextEnds << 62;
        const std::uint64_t fillAfter = bits.fills >> 1 | next.fills << 63;
        const std::uint64_t innerFills = bits.fills & ~(endAfter | (fillAfter & endAfterTwo));
        const std::uint64_t inside = size_ - at >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (size_ - at)) - 1;
        std::uint64_t odd = bits.odd | loneCrs | innerFills;
        if (bits.candidates != 0)
            odd |= Runs(at, bits.candidates & inside);
        odd &= inside;
        std::uint64_t lfs = bits.lfs & inside;
        if (oddBefore_ && lfs != 0)
            return false; // the line that ends here held something in a block before
        // Bit i: a CR stands right before byte i.
        const std::uint64_t crBefore = bits.crs << 1 | crBefore_;
        crBefore_ = bits.crs >> 63;
        for (; lfs != 0; lfs &= lfs - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(lfs));
            const std::size_t lf = at + bit, start = start_;
            const std::uint64_t upToLf = (std::uint64_t{2} << bit) - 1; // all for bit 63
            const std::size_t size = lf - (crBefore >> bit & 1) - start;
            if (((odd & upToLf) != 0) | ((size & 3) != 0) | MayOpenBlankOrTag(text_ + start))
                return false;
            odd &= ~upToLf;
            start_ = lf + 1;
            ++lines_;
        }
        oddBefore_ |= odd != 0; // the line goes on into the next block
        return true;
    }

    Skipped Done() const noexcept { return {start_, lines_}; }

private:
    // Where one of the runs stands whole, with characters around it that fit its edges,
    // among the candidates. Compared without a call, which would make the sweep keep its
    // vectors in memory.
    std::uint64_t Runs(std::size_t at, std::uint64_t candidates) const noexcept
    {
        std::uint64_t found = 0;
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(candidates));
            for (const EncodedRun& run : runs_) {
                const std::size_t size = run.chars.size();
                std::size_t same = 0;
                if (place + size <= size_)
                    while (same < size && text_[place + same] == run.chars[same])
                        ++same;
                // The characters around stand in the same line when the run is the
                // fragment's: the line's first character is at place 0 or after an LF.
                if (same == size && Fits(run.before, place > 0 ? text_[place - 1] : '\n') &&
                    Fits(run.after, place + size < size_ ? text_[place + size] : '\n'))
                    found |= std::uint64_t{1} << (place - at);
            }
        }
        return found;
    }

    static bool Fits(std::string_view edge, char c) noexcept
    {
        if (edge.empty())
            return true;
        for (const char allowed : edge)
            if (c == allowed)
                return true;
        return false;
    }

    const char* text_;
    std::size_t size_;
    const std::array<EncodedRun, 3>& runs_;
    std::size_t start_ = 0; // of the line being read
    std::size_t lines_ = 0;
    bool oddBefore_ = false; // in the line being read, in an earlier block
    std::uint64_t crBefore_ = 0; // a CR ends the block before
};

#if defined(__SSE2__)
// SkipCleanLines without the vector kernels, 16 bytes at a time with SSE2, which every
// x86-64 has: the alphabet told by ranges, as there is no byte shuffle to look it up.
inline __m128i InRange(__m128i bytes, char low, char high) noexcept
{
    // Shifted so that the range starts at the lowest signed byte: one signed compare.
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(-128 - low)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + (high - low) + 1)));
}

inline void CleanQuarter(const char* at, const RunFilter& filter, std::uint64_t (&bits)[5], unsigned shift) noexcept
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i lfs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), crs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
    const __m128i fills = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('='));
    const __m128i clean = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(InRange(bytes, 'A', 'Z'), InRange(bytes, 'a', 'z')), InRange(bytes, '0', '9')),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))),
                     _mm_or_si128(_mm_or_si128(lfs, crs), fills)));
    __m128i candidates = _mm_setzero_si128();
    for (std::size_t i = 0; i < 3; ++i) {
        const __m128i later = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + filter.otherAt[i]));
        candidates = _mm_or_si128(candidates, _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(filter.first[i])),
                                                           _mm_cmpeq_epi8(later, _mm_set1_epi8(filter.other[i]))));
    }
    const auto mask = [&](__m128i m) { return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(m))} << shift; };
    bits[0] |= mask(_mm_cmpeq_epi8(clean, _mm_setzero_si128()));
    bits[1] |= mask(lfs);
    bits[2] |= mask(crs);
    bits[3] |= mask(fills);
    bits[4] |= mask(candidates);
}

inline CleanBits CleanBlockSse2(const char* at, const RunFilter& filter) noexcept
{
    std::uint64_t bits[5] = {};
    for (unsigned quarter = 0; quarter < 4; ++quarter)
        CleanQuarter(at + 16 * quarter, filter, bits, 16 * quarter);
    return {bits[0], bits[1], bits[2], bits[3], bits[4]};
}

Skipped SkipCleanLinesSse2(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    const RunFilter filter(runs);
    CleanLines lines(text, size, runs);
    CleanBits bits = CleanBlockSse2(text, filter);
    std::size_t at = 0;
    for (; at + 64 < size; at += 64) {
        const CleanBits next = CleanBlockSse2(text + at + 64, filter);
        if (!lines.Take(at, bits, next))
            return lines.Done();
        bits = next;
    }
    lines.Take(at, bits, CleanBits{});
    return lines.Done();
}
#endif

} // namespace

#ifdef TERVALIA_AVX2

namespace {

#define TERVALIA_AVX2_TARGET __attribute__((target("avx2,bmi,popcnt")))
#define TERVALIA_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx2,bmi,popcnt")))

// Where the LFs, the CRs and the other control bytes (below 0x20) stand in a block of
// 64 bytes, one bit a byte.
struct Block {
    std::uint64_t lfs, crs, others;
};

// Writes the positions of the LFs of the block at `at`. Lines are long, so a block
// seldom ends more than two: two are written unconditionally (a missing one as garbage
// that is not counted) and only the rest in a loop.
TERVALIA_AVX2_TARGET inline void Write(std::uint64_t lfs, std::size_t at, std::uint32_t* ends, std::size_t& count) noexcept
{
    const auto found = static_cast<std::size_t>(__builtin_popcountll(lfs));
    const auto base = static_cast<std::uint32_t>(at);
    std::uint32_t* out = ends + count;
    out[0] = base + static_cast<std::uint32_t>(_tzcnt_u64(lfs));
    lfs &= lfs - 1;
    out[1] = base + static_cast<std::uint32_t>(_tzcnt_u64(lfs));
    lfs &= lfs - 1;
    for (std::size_t i = 2; lfs != 0; ++i, lfs &= lfs - 1)
        out[i] = base + static_cast<std::uint32_t>(_tzcnt_u64(lfs));
    count += found;
}

// The control bytes of a block that stop the sweep: any but an LF, and a CR unless an
// LF follows it, which makes it the CR of a CR LF. So an ordinary line's bytes are
// all printable but for that CR, and an end mark always takes the byte-wise way.
// For bit 63 the next block decides: `nextFirst` is its first bit, moved to bit 63.
inline std::uint64_t Odd(Block block, std::uint64_t nextFirst) noexcept
{
    return block.others | (block.crs & ~(block.lfs >> 1 | nextFirst));
}

// Records the LFs of one block that end ordinary lines; false when the sweep must stop
// there. `pending`: the last byte of the block before was a control byte that waits
// for this block's first.
TERVALIA_AVX2_TARGET inline bool Record(Block block, std::size_t at, bool& pending, std::uint32_t* ends,
                                        std::size_t& count) noexcept
{
    if (pending && !(block.lfs & 1))
        return false; // the line that the byte before ends goes the byte-wise way
    const std::uint64_t odd = Odd(block, std::uint64_t{1} << 63);
    pending = (block.crs >> 63) != 0;
    Write(odd ? block.lfs & ((std::uint64_t{1} << _tzcnt_u64(odd)) - 1) : block.lfs, at, ends, count);
    return odd == 0;
}

// Two blocks at once while nothing is odd in either, the common case: one test for
// both. False, recording nothing, otherwise.
TERVALIA_AVX2_TARGET inline bool RecordPair(Block first, Block second, std::size_t at, bool& pending,
                                            std::uint32_t* ends, std::size_t& count) noexcept
{
    if (Odd(first, second.lfs << 63) | Odd(second, std::uint64_t{1} << 63) | (pending && !(first.lfs & 1)))
        return false;
    pending = (second.crs >> 63) != 0;
    Write(first.lfs, at, ends, count);
    Write(second.lfs, at + 64, ends, count);
    return true;
}

// The last, partial block without its bits past the bytes read. A CR at its very end
// then has no LF after it and stops the sweep: its LF is not read yet.
inline Block Cut(Block block, std::size_t rest) noexcept
{
    const std::uint64_t inside = (std::uint64_t{1} << rest) - 1;
    return {block.lfs & inside, block.crs & inside, block.others & inside};
}

TERVALIA_AVX2_TARGET inline std::uint64_t Bits(__m256i low, __m256i high) noexcept
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32 |
           static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
}

TERVALIA_AVX2_TARGET inline __m256i Controls(__m256i bytes) noexcept
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(0x1F)), bytes);
}

TERVALIA_AVX2_TARGET inline Block Masks(__m256i low, __m256i high) noexcept
{
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    const std::uint64_t lfs = Bits(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf));
    const std::uint64_t crs = Bits(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr));
    return {lfs, crs, Bits(Controls(low), Controls(high)) & ~(lfs | crs)};
}

TERVALIA_AVX2_TARGET inline Block Load(const char* at) noexcept
{
    return Masks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
}

TERVALIA_AVX512_TARGET inline Block LoadWide(const char* at) noexcept
{
    const __m512i bytes = _mm512_loadu_si512(at);
    const std::uint64_t lfs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
    const std::uint64_t crs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
    return {lfs, crs, _mm512_cmplt_epu8_mask(bytes, _mm512_set1_epi8(0x20)) & ~(lfs | crs)};
}

TERVALIA_AVX2_TARGET std::size_t FindLineEndsAvx2(const char* data, std::size_t size, std::uint32_t* ends,
                                                  std::size_t capacity) noexcept
{
    std::size_t count = 0, at = 0;
    bool pending = false;
    for (; at + 128 <= size && count + 128 <= capacity; at += 128) {
        if (!RecordPair(Load(data + at), Load(data + at + 64), at, pending, ends, count))
            break;
    }
    for (; at < size && count + 64 <= capacity; at += 64) {
        const Block block = size - at < 64 ? Cut(Load(data + at), size - at) : Load(data + at);
        if (!Record(block, at, pending, ends, count))
            break;
    }
    return count;
}

TERVALIA_AVX512_TARGET std::size_t FindLineEndsAvx512(const char* data, std::size_t size, std::uint32_t* ends,
                                                      std::size_t capacity) noexcept
{
    std::size_t count = 0, at = 0;
    bool pending = false;
    for (; at + 128 <= size && count + 128 <= capacity; at += 128) {
        if (!RecordPair(LoadWide(data + at), LoadWide(data + at + 64), at, pending, ends, count))
            break;
    }
    for (; at < size && count + 64 <= capacity; at += 64) {
        const Block block = size - at < 64 ? Cut(LoadWide(data + at), size - at) : LoadWide(data + at);
        if (!Record(block, at, pending, ends, count))
            break;
    }
    return count;
}

} // namespace

std::size_t FindLineEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    switch (detail::width) {
    case Width::Avx512: return FindLineEndsAvx512(data, size, ends, capacity);
    case Width::Avx2: return FindLineEndsAvx2(data, size, ends, capacity);
    case Width::None: break;
    }
    return FindLineEndsByLines(data, size, ends, capacity);
}

namespace {

// Decodes 32 characters to 24 bytes, storing 32; false, storing nothing, when one of
// them is outside the alphabet ("=" included).
TERVALIA_AVX2_TARGET inline bool DecodeBlock(__m256i in, char* out) noexcept
{
    // Character classes by high and low nibble: a character is in the alphabet when
    // its two class bytes share no bit.
    const __m256i classLow = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                              0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                              0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i classHigh = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character to get its value, by high nibble ("/" has its own).
    const __m256i shift = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                           -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                          9, 8, 14, 13, 12, -1, -1, -1, -1);
    // 0x2F keeps bit 7 clear, so every byte indexes the tables.
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(in, 4), slash);
    const __m256i low = _mm256_and_si256(in, slash);
    if (!_mm256_testz_si256(_mm256_shuffle_epi8(classLow, low), _mm256_shuffle_epi8(classHigh, high)))
        return false;
    const __m256i values = _mm256_add_epi8(in, _mm256_shuffle_epi8(shift, _mm256_add_epi8(_mm256_cmpeq_epi8(in, slash), high)));
    // Four 6-bit values to 24 bits in each 32-bit lane, then the lanes' three bytes in
    // order, packed to 24 bytes.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, pack), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    return true;
}

} // namespace

TERVALIA_AVX2_TARGET std::size_t DecodeBlocks(const char* chars, std::size_t size, char* out) noexcept
{
    std::size_t done = 0;
    for (; done + 32 <= size; done += 32, out += 24)
        if (!DecodeBlock(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + done)), out))
            break;
    return done;
}

namespace {

// The places among the 32 from `at` where the needle's first and last bytes stand.
TERVALIA_AVX2_TARGET inline std::uint32_t Candidates(const char* text, std::size_t at, std::size_t length, __m256i first,
                                                     __m256i last) noexcept
{
    const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
    const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + length - 1));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, last))));
}

TERVALIA_AVX2_TARGET inline bool AnyMatches(const char* text, std::size_t at, std::uint32_t candidates,
                                            const char* needle, std::size_t length) noexcept
{
    for (; candidates != 0; candidates &= candidates - 1)
        if (std::memcmp(text + at + _tzcnt_u32(candidates) + 1, needle + 1, length - 2) == 0)
            return true;
    return false;
}

} // namespace

TERVALIA_AVX2_TARGET bool Contains(const char* text, std::size_t size, const char* needle, std::size_t length) noexcept
{
    if (size < length)
        return false;
    const std::size_t places = size - length + 1; // where the needle may begin
    if (places < 32) {
        for (std::size_t at = 0; at < places; ++at)
            if (text[at] == needle[0] && text[at + length - 1] == needle[length - 1] &&
                std::memcmp(text + at + 1, needle + 1, length - 2) == 0)
                return true;
        return false;
    }
    const __m256i first = _mm256_set1_epi8(needle[0]), last = _mm256_set1_epi8(needle[length - 1]);
    std::size_t at = 0;
    for (; at + 32 <= places; at += 32)
        if (AnyMatches(text, at, Candidates(text, at, length, first, last), needle, length))
            return true;
    // The last places, in a window that overlaps the one before.
    at = places - 32;
    return AnyMatches(text, at, Candidates(text, at, length, first, last), needle, length);
}

namespace {

// Two nibble tables that tell the bytes a clean line is made of (the alphabet, "=", CR
// and LF) as DecodeBlock's tell the alphabet: a byte is one of them when the class
// of its low nibble and that of its high nibble share no bit. High nibbles that allow
// the same low nibbles share a bit; there are six kinds.
struct NibbleClasses {
    std::array<char, 16> low{}, high{};
};

constexpr bool MakesCleanLines(int byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '+' ||
           byte == '/' || byte == '=' || byte == '\r' || byte == '\n';
}

constexpr NibbleClasses CleanClasses()
{
    NibbleClasses classes;
    std::array<unsigned, 8> kinds{};
    std::size_t count = 0;
    for (int high = 0; high < 16; ++high) {
        unsigned allowed = 0; // low nibbles
        for (int low = 0; low < 16; ++low)
            allowed |= unsigned{MakesCleanLines(high * 16 + low)} << low;
        std::size_t kind = 0;
        while (kind < count && kinds[kind] != allowed)
            ++kind;
        if (kind == count)
            kinds[count++] = allowed;
        const auto bit = static_cast<char>(1u << kind);
        classes.high[static_cast<std::size_t>(high)] = bit;
        for (int low = 0; low < 16; ++low)
            if (!(allowed >> low & 1u))
                classes.low[static_cast<std::size_t>(low)] = static_cast<char>(classes.low[static_cast<std::size_t>(low)] | bit);
    }
    return classes;
}

constexpr NibbleClasses kClean = CleanClasses();

// The tables in both 16-byte lanes, since the shuffles look up within lanes.
constexpr std::array<char, 32> InEachLane(const std::array<char, 16>& table)
{
    std::array<char, 32> lanes{};
    for (std::size_t i = 0; i < lanes.size(); ++i)
        lanes[i] = table[i % 16];
    return lanes;
}

constexpr std::array<char, 32> kCleanLowLanes = InEachLane(kClean.low), kCleanHighLanes = InEachLane(kClean.high);

TERVALIA_AVX2_TARGET inline void CleanHalf(const char* at, const RunFilter& filter, const __m256i (&first)[3],
                                           const __m256i (&other)[3], std::uint32_t (&bits)[5]) noexcept
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kCleanLowLanes.data()));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kCleanHighLanes.data()));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
                                             _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi32(bytes, 4), nibble)));
    // A byte where a run may begin differs from none of the run's two characters.
    __m256i miss = _mm256_set1_epi8(-1);
    for (std::size_t i = 0; i < 3; ++i) {
        const __m256i later = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + filter.otherAt[i]));
        miss = _mm256_min_epu8(miss, _mm256_or_si256(_mm256_xor_si256(bytes, first[i]), _mm256_xor_si256(later, other[i])));
    }
    const __m256i zero = _mm256_setzero_si256();
    bits[0] = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, zero)));
    bits[1] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
    bits[2] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))));
    bits[3] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('='))));
    bits[4] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(miss, zero)));
}

TERVALIA_AVX2_TARGET inline CleanBits CleanBlock(const char* at, const RunFilter& filter, const __m256i (&first)[3],
                                                 const __m256i (&other)[3]) noexcept
{
    std::uint32_t low[5], high[5];
    CleanHalf(at, filter, first, other, low);
    CleanHalf(at + 32, filter, first, other, high);
    const auto join = [&](int i) { return std::uint64_t{high[i]} << 32 | low[i]; };
    return {join(0), join(1), join(2), join(3), join(4)};
}

// The wide sweep looks each byte up in a table of 128 (the top bit of a byte, which the
// lookup ignores, makes it odd by itself): 0x80 for a byte of no clean line, and for a
// run's first character that run's bit. A second table gives each run's bit to its
// character at `at`, looked up `at` bytes on: a run may begin where the two share a bit.
struct WideTables {
    static constexpr char kOdd = static_cast<char>(0x80);
    static constexpr std::size_t kFurthest = 16; // bytes on, at most, for the second lookup
    explicit WideTables(const std::array<EncodedRun, 3>& runs) noexcept
    {
        for (std::size_t byte = 0; byte < 128; ++byte)
            classes[byte] = MakesCleanLines(static_cast<int>(byte)) ? 0 : kOdd;
        at = kFurthest;
        for (const EncodedRun& run : runs)
            at = std::min(at, run.chars.size() - 1);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto bit = static_cast<char>(1u << i);
            auto& first = classes[static_cast<unsigned char>(runs[i].chars[0]) & 0x7F];
            first = static_cast<char>(first | bit);
            auto& later = further[static_cast<unsigned char>(runs[i].chars[at]) & 0x7F];
            later = static_cast<char>(later | bit);
        }
    }
    alignas(64) std::array<char, 128> classes{}, further{};
    std::size_t at;
};

TERVALIA_AVX512_TARGET inline CleanBits CleanBlockWide(const char* at, std::size_t furtherAt, const __m512i (&classes)[2],
                                                       const __m512i (&further)[2]) noexcept
{
    const __m512i bytes = _mm512_loadu_si512(at);
    const __m512i kinds = _mm512_permutex2var_epi8(classes[0], bytes, classes[1]);
    const __m512i later = _mm512_permutex2var_epi8(further[0], _mm512_loadu_si512(at + furtherAt), further[1]);
    return {_mm512_movepi8_mask(_mm512_or_si512(kinds, bytes)),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('=')),
            _mm512_test_epi8_mask(kinds, later)};
}

TERVALIA_AVX2_TARGET Skipped SkipCleanLinesAvx2(const char* text, std::size_t size,
                                                const std::array<EncodedRun, 3>& runs) noexcept
{
    const RunFilter filter(runs);
    const __m256i first[3] = {_mm256_set1_epi8(filter.first[0]), _mm256_set1_epi8(filter.first[1]),
                              _mm256_set1_epi8(filter.first[2])};
    const __m256i other[3] = {_mm256_set1_epi8(filter.other[0]), _mm256_set1_epi8(filter.other[1]),
                              _mm256_set1_epi8(filter.other[2])};
    CleanLines lines(text, size, runs);
    CleanBits bits = CleanBlock(text, filter, first, other);
    std::size_t at = 0;
    for (; at + 64 < size; at += 64) {
        const CleanBits next = CleanBlock(text + at + 64, filter, first, other);
        if (!lines.Take(at, bits, next))
            return lines.Done();
        bits = next;
    }
    lines.Take(at, bits, CleanBits{});
    return lines.Done();
}

TERVALIA_AVX512_TARGET Skipped SkipCleanLinesAvx512(const char* text, std::size_t size,
                                                    const std::array<EncodedRun, 3>& runs) noexcept
{
    const WideTables tables(runs);
    const __m512i classes[2] = {_mm512_load_si512(tables.classes.data()), _mm512_load_si512(tables.classes.data() + 64)};
    const __m512i further[2] = {_mm512_load_si512(tables.further.data()), _mm512_load_si512(tables.further.data() + 64)};
    CleanLines lines(text, size, runs);
    CleanBits bits = CleanBlockWide(text, tables.at, classes, further);
    std::size_t at = 0;
    for (; at + 64 < size; at += 64) {
        const CleanBits next = CleanBlockWide(text + at + 64, tables.at, classes, further);
        if (!lines.Take(at, bits, next))
            return lines.Done();
        bits = next;
    }
    lines.Take(at, bits, CleanBits{});
    return lines.Done();
}

} // namespace

Skipped SkipCleanLines(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    switch (detail::width) {
    case Width::Avx512: return SkipCleanLinesAvx512(text, size, runs);
    case Width::Avx2: return SkipCleanLinesAvx2(text, size, runs);
    case Width::None: break;
    }
    return SkipCleanLinesSse2(text, size, runs);
}

#else

#if defined(__SSE2__)
Skipped SkipCleanLines(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    return SkipCleanLinesSse2(text, size, runs);
}
#else
Skipped SkipCleanLines(const char*, std::size_t, const std::array<EncodedRun, 3>&) noexcept
{
    return {};
}
#endif

bool Contains(const char*, std::size_t, const char*, std::size_t) noexcept
{
    return false;
}

std::size_t FindLineEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    return FindLineEndsByLines(data, size, ends, capacity);
}

std::size_t DecodeBlocks(const char*, std::size_t, char*) noexcept
{
    return 0;
}

#endif

} // namespace tervalia::simd
