#pragma once
// Vector kernels for the hot loops of a pass over the data file: finding where lines
// end, decoding base64 and passing over the lines a search need not decode. Each
// instruction set has its own implementation in a file of its own (SimdPlain.cpp,
// SimdAvx2.cpp, SimdAvx512.cpp), all giving the same results; Simd.cpp lists them and
// picks the widest the processor runs. Every entry point works in every build.

#include "Codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tervalia::simd {

// How much of a run of whole lines a search may pass over without decoding them.
struct Skipped {
    std::size_t bytes = 0;
    std::size_t lines = 0;
};

// One implementation of the kernels: what the entry points below call.
struct Kernels {
    std::string_view name; // "plain", "avx2", "avx512": the values of TERVALIA_KERNELS
    std::size_t (*findLineEnds)(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept;
    std::size_t (*decodeBlocks)(const char* chars, std::size_t size, char* out) noexcept;
    Skipped (*skipCleanLines)(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept;
};

// The implementations this build has and the processor runs, the plain one first and
// the widest last.
std::span<const Kernels* const> Available() noexcept;
// The implementation a run of the program takes: the widest available, or the one the
// environment variable TERVALIA_KERNELS names (plain, avx2 or avx512) when it is
// available, so that a narrower one can be run and measured on a wider processor.
const Kernels& Chosen() noexcept;
// The same for a given value of TERVALIA_KERNELS (null when it is not set): the widest
// available when it names none of them, after a line on the standard error.
const Kernels& ChosenFor(const char* asked) noexcept;
// Switches the implementation, for tests and benchmarks that compare them.
void Use(const Kernels& kernels) noexcept;

namespace detail {
extern const Kernels* inUse;
}

// How many bytes past its end a buffer given to FindLineEnds or SkipCleanLines must be
// readable.
inline constexpr std::size_t kReadSlack = 128;

// Records in `ends` the offsets of the LFs of [data, data + size) that end ordinary
// lines: lines with no byte below 0x20 but for a CR right before their LF. Stops
// before the first line that is not ordinary (a lone CR, an end mark, any other
// control byte, a line whose LF is not in the buffer yet), when `ends` holds more
// than `capacity` - 64 entries, or at `size`. Returns the number recorded.
inline std::size_t FindLineEnds(const char* data, std::size_t size, std::uint32_t* ends, std::size_t capacity) noexcept
{
    return detail::inUse->findLineEnds(data, size, ends, capacity);
}

// Decodes the leading 32-character blocks of `chars` that hold only alphabet
// characters, 24 bytes each, storing 32 bytes for each block (so `out` needs 8 bytes
// of room beyond the decoded bytes). Returns the number of characters decoded; the
// rest ("=", characters outside the alphabet, a short tail) is left to the caller.
inline std::size_t DecodeBlocks(const char* chars, std::size_t size, char* out) noexcept
{
    return detail::inUse->decodeBlocks(chars, size, out);
}

// How much of a run of whole lines a search may pass over without decoding them: the
// bytes and the number of the lines before the first that is not clean. A clean line
// is made of alphabet characters and at most two "=" of final fill, is a multiple of
// four long, ends with LF or CR LF, holds none of `runs` (two characters or more each),
// and does not begin with a character that may open a blank or a tag other than a
// note's "*C" ("A" to "I", or a "K" not followed by "k" and one of "M" to "P"). So its
// decoding holds no fragment whose runs they are and sets no section. `text` begins a
// line and its last byte is an LF; kReadSlack bytes past it must be readable.
inline Skipped SkipCleanLines(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs) noexcept
{
    return detail::inUse->skipCleanLines(text, size, runs);
}

} // namespace tervalia::simd
