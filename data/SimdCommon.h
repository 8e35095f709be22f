#pragma once
// What every implementation of the kernels shares: the tables, derived from the one
// alphabet, and the sweeps, written once over a block of 64 bytes that each
// implementation loads its own way. Included by the implementation files only, and
// after an instruction-set pragma where they have one, so that the sweeps are compiled
// for it. Everything here has internal linkage: each file keeps its own copy, and the
// linker can never hand the plain implementation a copy built for a wider processor.

#include "RecordFormat.h"
#include "Simd.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tervalia::simd {
namespace {

using record::kBase64Alphabet;

constexpr bool InAlphabet(int byte) noexcept
{
    return byte >= 0 && byte < 256 && kBase64Alphabet.find(static_cast<char>(byte)) != std::string_view::npos;
}

// The bytes a clean line is made of: the alphabet, the fill and the line's end.
constexpr bool MakesCleanLines(int byte) noexcept
{
    return InAlphabet(byte) || byte == record::kFill || byte == '\r' || byte == '\n';
}

// The value of each alphabet character, and 0xFF for every other byte.
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}();

// Two nibble tables that tell a set of bytes below 0x80 with two byte shuffles: a byte
// is in the set when the class of its low nibble and that of its high nibble share no
// bit. High nibbles that allow the same low nibbles share a bit; a set may have eight
// kinds of them.
struct NibbleClasses {
    std::array<char, 16> low{}, high{};
};

template <class InSet>
constexpr NibbleClasses ClassesOf(InSet inSet)
{
    NibbleClasses classes;
    std::array<unsigned, 16> kinds{};
    std::size_t count = 0;
    for (int high = 0; high < 16; ++high) {
        unsigned allowed = 0; // low nibbles
        for (int low = 0; low < 16; ++low)
            allowed |= unsigned{high < 8 && inSet(high * 16 + low)} << low;
        std::size_t kind = 0;
        while (kind < count && kinds[kind] != allowed)
            ++kind;
        if (kind == count)
            kinds[count++] = allowed;
        if (kind >= 8)
            throw "more than eight kinds of high nibble"; // not a constant: the build stops
        const auto bit = static_cast<char>(1u << kind);
        classes.high[static_cast<std::size_t>(high)] = bit;
        for (int low = 0; low < 16; ++low)
            if (!(allowed >> low & 1u))
                classes.low[static_cast<std::size_t>(low)] = static_cast<char>(classes.low[static_cast<std::size_t>(low)] | bit);
    }
    return classes;
}

constexpr NibbleClasses kAlphabetClasses = ClassesOf(InAlphabet);
constexpr NibbleClasses kCleanClasses = ClassesOf(MakesCleanLines);

// What to add to an alphabet character to get its value, by its high nibble: the
// alphabet is made of runs that each share one. The last character ("/" in the
// standard alphabet) shares its nibble with another of a different offset, so it is
// looked up one place lower.
constexpr char kLastCharacter = kBase64Alphabet.back();
constexpr std::size_t OffsetPlace(unsigned char c) noexcept
{
    return std::size_t{c} / 16 - (c == static_cast<unsigned char>(kLastCharacter));
}
constexpr std::array<char, 16> kOffsets = [] {
    std::array<char, 16> offsets{};
    for (std::size_t value = 0; value < kBase64Alphabet.size(); ++value) {
        const auto c = static_cast<unsigned char>(kBase64Alphabet[value]);
        offsets[OffsetPlace(c)] = static_cast<char>(static_cast<int>(value) - c);
    }
    return offsets;
}();
static_assert([] {
    for (std::size_t value = 0; value < kBase64Alphabet.size(); ++value) {
        const auto c = static_cast<unsigned char>(kBase64Alphabet[value]);
        if (c + kOffsets[OffsetPlace(c)] != static_cast<int>(value))
            return false;
    }
    return true;
}(), "the alphabet's runs do not each share a high nibble");

// The alphabet's characters as ranges of bytes, for the plain implementation, which has
// no byte shuffle to look them up.
struct Range {
    char first, last;
};
constexpr std::size_t kAlphabetRangeCount = [] {
    std::size_t count = 0;
    for (int byte = 0; byte < 256; ++byte)
        count += InAlphabet(byte) && !InAlphabet(byte - 1);
    return count;
}();
constexpr std::array<Range, kAlphabetRangeCount> kAlphabetRanges = [] {
    std::array<Range, kAlphabetRangeCount> ranges{};
    std::size_t count = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (InAlphabet(byte) && !InAlphabet(byte - 1))
            ranges[count].first = static_cast<char>(byte);
        if (InAlphabet(byte) && !InAlphabet(byte + 1))
            ranges[count++].last = static_cast<char>(byte);
    }
    return ranges;
}();

// ---- Finding the ends of ordinary lines -------------------------------------------

// Where the LFs, the CRs and all control bytes (below 0x20, LFs and CRs among them)
// stand in a block of 64 bytes, one bit a byte. The three masks come straight from
// three compares: joining them in the vector unit would cost more.
struct LineBits {
    std::uint64_t lfs, crs, controls;
};

// Writes the positions of the LFs of the block at `at`. Lines are long, so a block
// seldom ends more than two: two are written unconditionally (a missing one as garbage
// that is not counted) and only the rest in a loop. The two are counted from a mask
// with its top bit set, which an LF there sets anyway: a mask never empty gives the
// compiler no case of its own to branch to, and whether a block ends a line at all
// is as likely as not.
inline void Write(std::uint64_t lfs, std::size_t at, std::uint32_t* ends, std::size_t& count) noexcept
{
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    const auto found = static_cast<std::size_t>(std::popcount(lfs));
    const auto base = static_cast<std::uint32_t>(at);
    std::uint32_t* out = ends + count;
    out[0] = base + static_cast<std::uint32_t>(std::countr_zero(lfs | kTop));
    lfs &= lfs - 1;
    out[1] = base + static_cast<std::uint32_t>(std::countr_zero(lfs | kTop));
    lfs &= lfs - 1;
    for (std::size_t i = 2; lfs != 0; ++i, lfs &= lfs - 1)
        out[i] = base + static_cast<std::uint32_t>(std::countr_zero(lfs));
    count += found;
}

// The control bytes of a block that stop the sweep: any but an LF, and a CR unless an
// LF follows it, which makes it the CR of a CR LF. So an ordinary line's bytes are
// all printable but for that CR, and an end mark always takes the byte-wise way.
// For bit 63 the next block decides: `nextFirst` is its first bit, moved to bit 63.
inline std::uint64_t Odd(LineBits block, std::uint64_t nextFirst) noexcept
{
    return (block.controls & ~block.lfs) & ~(block.crs & (block.lfs >> 1 | nextFirst));
}

// Records the LFs of one block that end ordinary lines; false when the sweep must stop
// there. `pending`: the last byte of the block before was a CR that waits for this
// block's first.
inline bool Record(LineBits block, std::size_t at, bool& pending, std::uint32_t* ends, std::size_t& count) noexcept
{
    if (pending && !(block.lfs & 1))
        return false; // the line that the byte before ends goes the byte-wise way
    const std::uint64_t odd = Odd(block, std::uint64_t{1} << 63);
    pending = (block.crs >> 63) != 0;
    Write(odd ? block.lfs & ((std::uint64_t{1} << std::countr_zero(odd)) - 1) : block.lfs, at, ends, count);
    return odd == 0;
}

// Two blocks at once while nothing is odd in either, the common case: one test for
// both. False, recording nothing, otherwise.
inline bool RecordPair(LineBits first, LineBits second, std::size_t at, bool& pending, std::uint32_t* ends,
                       std::size_t& count) noexcept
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
inline LineBits Cut(LineBits block, std::size_t rest) noexcept
{
    const std::uint64_t inside = (std::uint64_t{1} << rest) - 1;
    return {block.lfs & inside, block.crs & inside, block.controls & inside};
}

// FindLineEnds over blocks that `load` reads.
template <class Load>
inline std::size_t FindLineEndsWith(Load load, const char* data, std::size_t size, std::uint32_t* ends,
                                    std::size_t capacity) noexcept
{
    std::size_t count = 0, at = 0;
    bool pending = false;
    for (; at + 128 <= size && count + 128 <= capacity; at += 128)
        if (!RecordPair(load(data + at), load(data + at + 64), at, pending, ends, count))
            break;
    for (; at < size && count + 64 <= capacity; at += 64) {
        const LineBits block = size - at < 64 ? Cut(load(data + at), size - at) : load(data + at);
        if (!Record(block, at, pending, ends, count))
            break;
    }
    return count;
}

// ---- Passing over clean lines ------------------------------------------------------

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
    std::uint64_t candidates; // where a run may begin
};

// The runs as the narrower blocks compare them: each by its first character, which
// costs no load of its own, and the rarest of the others among its first kFilter.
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

// SkipCleanLines over blocks that `load` reads. Each block is loaded a step ahead, as
// the last places of one depend on the first of the next.
template <class Load>
inline Skipped SkipCleanLinesWith(Load load, const char* text, std::size_t size,
                                  const std::array<EncodedRun, 3>& runs) noexcept
{
    CleanLines lines(text, size, runs);
    CleanBits bits = load(text);
    std::size_t at = 0;
    for (; at + 64 < size; at += 64) {
        const CleanBits next = load(text + at + 64);
        if (!lines.Take(at, bits, next))
            return lines.Done();
        bits = next;
    }
    lines.Take(at, bits, CleanBits{});
    return lines.Done();
}

} // namespace
} // namespace tervalia::simd
