#pragma once
// Vector kernels for the hot loops of a pass over the data file: finding where lines
// end, decoding base64, looking for a fragment and passing over the lines a search
// need not decode. They run where the processor has AVX2, the line ends and the
// search's pass with AVX-512 (and VBMI) where it has that (chosen at run time);
// elsewhere, or when turned off, the callers take their plain paths, which give the
// same results.

#include "Codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tervalia::simd {

enum class Width { None, Avx2, Avx512 };

namespace detail {
extern Width width;
}

// The widest kernels the processor runs.
Width Widest() noexcept;
// Which kernels run: the widest by default. Benchmarks and tests narrow it to measure
// and check the narrower ones and the plain paths on the same machine; a width beyond
// Widest() is narrowed to it.
void Use(Width width) noexcept;
// Whether the vector kernels run at all.
inline bool Enabled() noexcept
{
    return detail::width != Width::None;
}

// Whether SkipCleanLines can pass over lines: at every width on x86-64, whose SSE2 serves
// where the vector kernels do not run.
inline bool SkipsCleanLines() noexcept
{
#if defined(__SSE2__)
    return true;
#else
    return Enabled();
#endif
}

// How many bytes past its end a buffer given to FindLineEnds or SkipCleanLines must be
// readable.
inline constexpr std::size_t kReadSlack = 128;

// Records in `ends` the offsets of the LFs of [data, data + size) that end ordinary
// lines: lines with no byte below 0x20 but for a CR right before their LF. Stops
// before the first line that is not ordinary (a lone CR, an end mark, any other
// control byte, a line whose LF is not in the buffer yet), when `ends` holds more
// than `capacity` - 64 entries, or at `size`. Returns the number recorded. Without
// the vector kernels it goes a line at a time.
std::size_t FindLineEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept;

// Decodes the leading 32-character blocks of `chars` that hold only alphabet
// characters, 24 bytes each, storing 32 bytes for each block (so `out` needs 8 bytes
// of room beyond the decoded bytes). Returns the number of characters decoded; the
// rest ("=", characters outside the alphabet, a short tail) is left to the caller.
// Needs Enabled().
std::size_t DecodeBlocks(const char* chars, std::size_t size, char* out) noexcept;

// Whether `needle` (two bytes or more) occurs in [text, text + size): the places where
// its first and last bytes stand at the right distance are found 32 at a time and only
// they are compared further. Reads no byte outside the text. Needs Enabled().
bool Contains(const char* text, std::size_t size, const char* needle, std::size_t length) noexcept;

// How much of a run of whole lines a search may pass over without decoding them: the
// bytes and the number of the lines before the first that is not clean. A clean line
// is made of alphabet characters and at most two "=" of final fill, is a multiple of
// four long, ends with LF or CR LF, holds none of `runs` (two characters or more each),
// and does not begin with a character that may open a blank or a tag other than a
// note's "*C" ("A" to "I", or a "K" not followed by "k" and one of "M" to "P"). So its
// decoding holds no fragment whose runs they are and sets no section. `text` begins a
// line and its last byte is an LF; kReadSlack bytes past it must be readable. Needs
// SkipsCleanLines().
struct Skipped {
    std::size_t bytes = 0;
    std::size_t lines = 0;
};
Skipped SkipCleanLines(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept;

} // namespace tervalia::simd
