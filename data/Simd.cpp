#include "Simd.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? Width::Avx512 : Width::Avx2;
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

#ifdef TERVALIA_AVX2

namespace {

#define TERVALIA_AVX2_TARGET __attribute__((target("avx2,bmi,popcnt")))
#define TERVALIA_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx2,bmi,popcnt")))

// Where the LFs and the control bytes (below 0x20, LF among them) stand in a block
// of 64 bytes, one bit a byte.
struct Block {
    std::uint64_t lfs, controls;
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

// The control bytes of a block that stop the sweep: any but an LF, unless an LF follows
// it, which makes it the CR of a CR LF (IndexedLine sees to the rare other byte there).
// For bit 63 the next block decides: `nextFirst` is its first bit, moved to bit 63.
inline std::uint64_t Odd(Block block, std::uint64_t nextFirst) noexcept
{
    return block.controls & ~block.lfs & ~(block.lfs >> 1 | nextFirst);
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
    pending = ((block.controls & ~block.lfs) >> 63) != 0;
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
    pending = ((second.controls & ~second.lfs) >> 63) != 0;
    Write(first.lfs, at, ends, count);
    Write(second.lfs, at + 64, ends, count);
    return true;
}

// The last, partial block without its bits past the bytes read. A CR at its very end
// then has no LF after it and stops the sweep: its LF is not read yet.
inline Block Cut(Block block, std::size_t rest) noexcept
{
    const std::uint64_t inside = (std::uint64_t{1} << rest) - 1;
    return {block.lfs & inside, block.controls & inside};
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
    const __m256i lf = _mm256_set1_epi8('\n');
    return {Bits(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf)), Bits(Controls(low), Controls(high))};
}

TERVALIA_AVX2_TARGET inline Block Load(const char* at) noexcept
{
    return Masks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
}

TERVALIA_AVX512_TARGET inline Block LoadWide(const char* at) noexcept
{
    const __m512i bytes = _mm512_loadu_si512(at);
    return {_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')), _mm512_cmplt_epu8_mask(bytes, _mm512_set1_epi8(0x20))};
}

TERVALIA_AVX2_TARGET std::size_t FindLineEndsAvx2(const char* data, std::size_t size, std::uint32_t* ends,
                                                  std::size_t capacity) noexcept
{
    std::size_t count = 0, at = 0;
    bool pending = false;
    for (; at + 128 <= size && count + 128 <= capacity; at += 128)
        if (!RecordPair(Load(data + at), Load(data + at + 64), at, pending, ends, count))
            break;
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
    for (; at + 128 <= size && count + 128 <= capacity; at += 128)
        if (!RecordPair(LoadWide(data + at), LoadWide(data + at + 64), at, pending, ends, count))
            break;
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
    return detail::width == Width::Avx512 ? FindLineEndsAvx512(data, size, ends, capacity) : FindLineEndsAvx2(data, size, ends, capacity);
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

#else

bool Contains(const char*, std::size_t, const char*, std::size_t) noexcept
{
    return false;
}

std::size_t FindLineEnds(const char*, std::size_t, std::uint32_t*, std::size_t) noexcept
{
    return 0;
}

std::size_t DecodeBlocks(const char*, std::size_t, char*) noexcept
{
    return 0;
}

#endif

} // namespace tervalia::simd
