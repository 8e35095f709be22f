#pragma once
// What every implementation of the kernels shares: the tables, derived from the one
// alphabet, and the sweeps, written once over a block of 64 bytes that each
// implementation loads its own way. Included by the implementation files only, and
// after an instruction-set pragma where they have one, so that the sweeps are compiled
// for it. Everything here has internal linkage: each file keeps its own copy, and the
// linker can never hand the plain implementation a copy built for a wider processor.

#include "RecordFormat.h"
#include "Simd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The bytes the search's sweep passes over wherever they stand: the alphabet and the LF
// (see SweepBits).
constexpr bool MakesInsides(int byte) noexcept
{
    return InAlphabet(byte) || byte == '\n';
}

// The value of each alphabet character, and 0xFF for every other byte.
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}();

// Two nibble tables that tell a set of bytes below 0x80 with two byte shuffles. High
// nibbles that allow the same low nibbles are of one kind, which has a bit of its own in
// their table. Marked `kOutside`, a low nibble's table holds the bits of the kinds that
// do not allow it, and a byte is in the set when its two entries share no bit; marked
// `kInside`, it holds those of the kinds that allow it, and a byte is in the set when
// they share one (a kind that allows nothing needs no bit then). The bits begin at
// `first`; there may be `bits` of them.
struct NibbleClasses {
    std::array<char, 16> low{}, high{};
};
enum class Marked { kOutside, kInside };

template <class InSet>
constexpr NibbleClasses ClassesOf(InSet inSet, Marked marked = Marked::kOutside, unsigned first = 0, unsigned bits = 8)
{
    NibbleClasses classes;
    std::array<unsigned, 16> kinds{};
    std::size_t count = 0;
    for (int high = 0; high < 16; ++high) {
        unsigned allowed = 0; // low nibbles
        for (int low = 0; low < 16; ++low)
            allowed |= unsigned{high < 8 && inSet(high * 16 + low)} << low;
        if (marked == Marked::kInside && allowed == 0)
            continue;
        std::size_t kind = 0;
        while (kind < count && kinds[kind] != allowed)
            ++kind;
        if (kind == count)
            kinds[count++] = allowed;
        if (kind >= bits)
            throw "more kinds of high nibble than bits"; // not a constant: the build stops
        const auto bit = static_cast<char>(1u << (first + kind));
        classes.high[static_cast<std::size_t>(high)] = bit;
        for (int low = 0; low < 16; ++low)
            if ((allowed >> low & 1u) == (marked == Marked::kInside))
                classes.low[static_cast<std::size_t>(low)] = static_cast<char>(classes.low[static_cast<std::size_t>(low)] | bit);
    }
    return classes;
}

constexpr NibbleClasses kAlphabetClasses = ClassesOf(InAlphabet);
// The bytes the search's sweep passes over wherever they stand: the alphabet's in bits 3
// to 6, and the LF, alone of its high nibble, in bit 7, the bit a byte shows in a mask
// of the bytes. The sweep keeps the three bits below for the runs.
constexpr NibbleClasses kInsideClasses = [] {
    NibbleClasses classes = ClassesOf(InAlphabet, Marked::kInside, 3, 4);
    if (classes.high['\n' >> 4] != 0)
        throw "the LF shares its high nibble with the alphabet"; // not a constant: the build stops
    classes.low['\n' & 0x0F] = static_cast<char>(classes.low['\n' & 0x0F] | 0x80);
    classes.high['\n' >> 4] = static_cast<char>(0x80);
    return classes;
}();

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

// The bits set in `x`, without a call: for a processor with no instruction for it,
// std::popcount calls the compiler's library, and a call in a sweep makes it keep its
// vectors in memory. Where the kernel's target has the instruction, the compiler makes
// this that one instruction.
inline std::uint64_t CountOnes(std::uint64_t x) noexcept
{
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return (x * 0x0101010101010101) >> 56;
}

// ---- Finding the ends of ordinary lines -------------------------------------------

// Where the LFs, the CRs and all control bytes (below 0x20, LFs and CRs among them)
// stand in a block of 64 bytes, one bit a byte. The three masks come straight from
// three compares: joining them in the vector unit would cost more.
struct LineBits {
    std::uint64_t lfs, crs, controls;
};

// Writes the positions of the LFs of the block at `at`. Lines are long, so a block
// seldom ends more than two: two are written unconditionally (a missing one as garbage
// that is not counted) and only the rest in a loop. The first is counted from the mask
// with its top bit set, which an LF there sets anyway: a mask never empty gives the
// compiler no case of its own to branch to, and whether a block ends a line at all
// is as likely as not.
template <class End>
inline void Write(std::uint64_t lfs, std::size_t at, End* ends, std::size_t& count) noexcept
{
    const auto found = static_cast<std::size_t>(CountOnes(lfs));
    const auto end = [at](std::uint64_t bits) { return static_cast<End>(at + static_cast<std::size_t>(std::countr_zero(bits))); };
    End* out = ends + count;
    std::uint64_t bits = lfs | std::uint64_t{1} << 63;
    out[0] = end(bits);
    bits &= bits - 1;
    out[1] = end(bits);
    for (std::size_t i = 2; i < found; ++i) {
        bits &= bits - 1;
        out[i] = end(bits);
    }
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
constexpr std::array<bool, 256> kMayOpen = [] {
    std::array<bool, 256> first{};
    for (char c = 'A'; c <= 'I'; ++c)
        first[static_cast<unsigned char>(c)] = true;
    first['K'] = true;
    return first;
}();
constexpr char kNoteSecond = 'k', kNoteThird = 'M', kNoteThirdLast = 'P';
inline bool MayOpenBlankOrTag(const char* line) noexcept
{
    const bool note = (line[1] == kNoteSecond) &
                      (static_cast<unsigned char>(line[2] - kNoteThird) <= kNoteThirdLast - kNoteThird);
    return kMayOpen[static_cast<unsigned char>(line[0])] & !note;
}

// The characters of the alphabet from the most to the least frequent in the encoding of
// Russian text: the high bits of the Cyrillic letters make a few characters very common,
// so a run is told best by its rarest ones.
constexpr std::string_view kByFrequency = "7gDOu846I/vP5+LewylCfkjMiX3zroltxsTHKSAqQU9N0EpnbchmY12BRJdZWVFGa";
// How rare the low nibble of each byte is among the alphabet's characters: the place in
// that list of the most frequent character that shares it, the list's size when none
// does. A table, since the sweeps rank the runs' characters at every call.
constexpr std::array<std::uint8_t, 256> kLowNibbleRarity = [] {
    std::array<std::uint8_t, 256> rarity{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        std::size_t place = 0;
        while (place < kByFrequency.size() && ((static_cast<unsigned char>(kByFrequency[place]) ^ byte) & 0x0F) != 0)
            ++place;
        rarity[byte] = static_cast<std::uint8_t>(place);
    }
    return rarity;
}();

// One block of 64 bytes as the search's sweep sees it, one bit a byte, as each kernel
// tells it. Inside a clean line stand alphabet characters only; its fill and the CR of
// its CR LF come in its last three bytes, which the sweep looks at a line at a time. So
// of a byte the sweep needs to know only whether it is alien, which it counts (the ends
// of the lines must hold them all), whether it ends a line, and whether a run may begin
// there, which bytes past the block may tell.
struct SweepBits {
    std::uint64_t alien; // neither an alphabet character nor an LF
    std::uint64_t lfs;
    std::uint64_t candidates; // where a run may begin
};

// Whether no clean line holds the byte at `at` where it stands: a byte of no clean line
// anywhere, a CR that no LF follows, or "=" that is not fill, which the line's end
// follows, at once or after one more "=".
constexpr bool OddByte(const char* at) noexcept
{
    const auto end = [](char c) { return c == '\r' || c == '\n'; };
    return !MakesCleanLines(static_cast<unsigned char>(at[0])) || (at[0] == '\r' && at[1] != '\n') ||
           (at[0] == record::kFill && !(end(at[1]) || (at[1] == record::kFill && end(at[2]))));
}

// The three bytes before a line's LF, each of one of four kinds, two bits a byte.
enum TailByte : std::uint8_t { kOtherByte, kCharacter, kFillByte, kCrByte };
constexpr std::array<std::uint8_t, 256> kTailBytes = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int byte = 0; byte < 256; ++byte)
        kinds[static_cast<std::size_t>(byte)] = InAlphabet(byte)          ? kCharacter
                                                : byte == record::kFill ? kFillByte
                                                : byte == '\r'          ? kCrByte
                                                                        : kOtherByte;
    return kinds;
}();
// What the three bytes before a line's LF make of its end, by their key: the kinds of
// the last one, of the one before it (times 4) and of the one before that (times 16).
// For the end of a clean line, the alien bytes it holds; kNotClean for any other.
constexpr unsigned kNotClean = 0x80;
constexpr std::array<std::uint8_t, 64> kLineEnds = [] {
    constexpr char kOfKind[] = {'#', 'Q', record::kFill, '\r'}; // in the order of TailByte
    std::array<std::uint8_t, 64> ends{};
    for (unsigned key = 0; key < 64; ++key) {
        const char tail[] = {kOfKind[key >> 4], kOfKind[key >> 2 & 3], kOfKind[key & 3], '\n', '\n'};
        const bool clean = !OddByte(tail) && !OddByte(tail + 1) && !OddByte(tail + 2);
        const unsigned aliens = unsigned{tail[0] != 'Q'} + unsigned{tail[1] != 'Q'} + unsigned{tail[2] != 'Q'};
        ends[key] = static_cast<std::uint8_t>(clean ? aliens : kNotClean);
    }
    return ends;
}();

// The keys of the ends of clean lines, a bit each.
constexpr std::uint64_t kCleanEnds = [] {
    std::uint64_t keys = 0;
    for (unsigned key = 0; key < 64; ++key)
        keys |= std::uint64_t{kLineEnds[key] != kNotClean} << key;
    return keys;
}();

// How many alien bytes the end of the line from `start` to its LF at `lf` holds, when
// the line is clean as far as its end, its size and its first characters tell: the
// three bytes before the LF end it as a clean line may end, it is whole groups long and
// it opens nothing. kNotClean otherwise, and for a line shorter than four bytes, which
// is left to the careful look.
inline unsigned AliensOfCleanLine(const char* text, std::size_t start, std::size_t lf) noexcept
{
    if (lf - start < 4)
        return kNotClean;
    const auto kind = [text](std::size_t at) { return unsigned{kTailBytes[static_cast<unsigned char>(text[at])]}; };
    const unsigned last = kind(lf - 1), end = kLineEnds[last | kind(lf - 2) << 2 | kind(lf - 3) << 4];
    const std::size_t size = lf - start - (last == kCrByte);
    return (((size & 3) != 0) | MayOpenBlankOrTag(text + start)) ? kNotClean : end;
}

// The runs as the sweeps compare them: by their first character, which costs no load
// of its own, and by their characters at a few more places, the same for the three runs:
// those where the runs' characters are rarest by their low nibbles, which are all the
// AVX2 sweep looks at there (a byte shuffle of one table a place), the further of two as
// rare. Characters at several places seldom stand so in text that does not hold the
// fragment, even where it holds its words.
struct RunFilter {
    static constexpr std::size_t kFurthest = 32; // bytes on, at most
    static constexpr std::size_t kPlaces = 4;
    explicit RunFilter(const std::array<EncodedRun, 3>& runs) noexcept
    {
        std::size_t last = kFurthest;
        for (const EncodedRun& run : runs)
            last = std::min(last, run.chars.size() - 1);
        std::array<int, kFurthest + 1> rarity{};
        rarity.fill(-1); // place 0 is the first character's, and a place taken is taken
        for (std::size_t place = 1; place <= last; ++place) {
            rarity[place] = 255;
            for (const EncodedRun& run : runs)
                rarity[place] = std::min(rarity[place], int{kLowNibbleRarity[static_cast<unsigned char>(run.chars[place])]});
        }
        // A run shorter than kPlaces + 1 characters has a place more than once.
        for (std::size_t& chosen : at) {
            chosen = last;
            for (std::size_t place = last; place >= 1; --place)
                if (rarity[place] > rarity[chosen])
                    chosen = place;
            rarity[chosen] = -1;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            first[i] = runs[i].chars[0];
            for (std::size_t k = 0; k < kPlaces; ++k) {
                chars[k][i] = runs[i].chars[at[k]];
                char& bits = lowNibbles[k][static_cast<unsigned char>(chars[k][i]) & 0x0Fu];
                bits = static_cast<char>(bits | 1 << i);
            }
        }
    }
    char first[3];
    std::array<std::size_t, kPlaces> at;             // the places, in bytes on
    std::array<std::array<char, 3>, kPlaces> chars; // the runs' characters there
    // For each place, the bit of each run whose character there has that low nibble: the
    // table the wide sweeps look a place's byte up in.
    std::array<std::array<char, 16>, kPlaces> lowNibbles{};
};
static_assert(RunFilter::kFurthest + 64 + 32 <= kReadSlack, "a sweep reads its filter's characters past the bytes given");

// The bits of a block at `at` that lie before `size`.
inline std::uint64_t Inside(std::size_t at, std::size_t size) noexcept
{
    return size - at >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (size - at)) - 1;
}

// Where one of the runs stands whole among the `candidates` of the block at `at`, with
// characters around it that fit its edges.
[[gnu::noinline]] inline std::uint64_t RunsAmong(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs,
                                                 std::size_t at, std::uint64_t candidates) noexcept
{
    const auto fits = [](std::string_view edge, char c) { return edge.empty() || edge.find(c) != std::string_view::npos; };
    std::uint64_t found = 0;
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(candidates));
        for (const EncodedRun& run : runs) {
            const std::string_view chars = run.chars;
            // The characters around stand in the same line when the run is the
            // fragment's: the line's first character is at place 0 or after an LF.
            if (place + chars.size() <= size && text[place] == chars[0] &&
                std::string_view(text + place, chars.size()) == chars &&
                fits(run.before, place > 0 ? text[place - 1] : '\n') &&
                fits(run.after, place + chars.size() < size ? text[place + chars.size()] : '\n'))
                found |= std::uint64_t{1} << (place - at);
        }
    }
    return found;
}

// What the careful look needs of a block, one bit a byte.
struct LookBits {
    std::uint64_t odd; // see OddByte
    std::uint64_t lfs, crs, candidates;
};

// The bits of the block at `at` that the careful look needs, those of `keep` only, told
// from the kernel's bits and, for the few bytes that may be odd, the alien ones, from
// the bytes.
inline LookBits Closely(const SweepBits& bits, const char* text, std::size_t at, std::uint64_t keep) noexcept
{
    LookBits look{0, bits.lfs & keep, 0, bits.candidates & keep};
    for (std::uint64_t alien = bits.alien & keep; alien != 0; alien &= alien - 1) {
        const auto bit = static_cast<unsigned>(std::countr_zero(alien));
        const char* byte = text + at + bit;
        look.crs |= std::uint64_t{*byte == '\r'} << bit;
        look.odd |= std::uint64_t{OddByte(byte)} << bit;
    }
    return look;
}

// The lines of a SkipCleanLines call a line at a time, for the blocks where the sweep
// below finds something to look at.
class CleanLines {
public:
    // `start`: where the line being read began, in the first block taken.
    CleanLines(const char* text, std::size_t size, const std::array<EncodedRun, 3>& runs, std::size_t start,
               std::size_t lines) noexcept
        : text_(text), size_(size), runs_(runs), start_(start), lines_(lines)
    {
    }

    // False once a line that ends in the block at `at` is not clean.
    bool Take(std::size_t at, const LookBits& bits) noexcept
    {
        std::uint64_t odd = bits.odd;
        if (bits.candidates != 0)
            odd |= RunsAmong(text_, size_, runs_, at, bits.candidates);
        std::uint64_t lfs = bits.lfs;
        if (oddBefore_ && lfs != 0)
            return false; // the line that ends here held something in a block before
        // Bit i: a CR stands right before byte i.
        const std::uint64_t crBefore = bits.crs << 1 | std::uint64_t{crBefore_};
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

    // Whether only this look can tell whether the line being read is clean: it holds
    // something already, opens with a byte that may open something, or ends with the
    // CR that ends the block.
    bool Suspect() const noexcept
    {
        return oddBefore_ || crBefore_ || (start_ < size_ && MayOpenBlankOrTag(text_ + start_));
    }
    std::size_t Start() const noexcept { return start_; }
    std::size_t Lines() const noexcept { return lines_; }

private:
    const char* text_;
    std::size_t size_;
    const std::array<EncodedRun, 3>& runs_;
    std::size_t start_; // of the line being read
    std::size_t lines_;
    bool crBefore_ = false;
    bool oddBefore_ = false; // in the line being read, in an earlier block
};

// Where the sweep below stands between two blocks: `at`, the next one; `start`, where
// the line open there began; `aliens`, the alien bytes of that line so far.
struct Sweep {
    std::size_t at = 0, start = 0, lines = 0, aliens = 0;
};

// The alien bytes from `from` to the block at `end`.
template <class Load>
std::size_t AliensIn(const Load& load, const char* text, std::size_t from, std::size_t end) noexcept
{
    std::size_t aliens = 0;
    std::uint64_t keep = ~((std::uint64_t{1} << (from & 63)) - 1);
    for (std::size_t at = from & ~std::size_t{63}; at < end; at += 64, keep = ~std::uint64_t{0})
        aliens += static_cast<std::size_t>(CountOnes(load(text + at).alien & keep));
    return aliens;
}

// A stretch of the sweep takes its blocks before it looks at the lines that end in them
// and at the candidates they hold. It takes a few at first, twice as many after each
// stretch it took whole, up to the most: a file of short records stops it often, a file
// of long notes seldom.
constexpr std::size_t kFewestBlocks = 4, kMostBlocks = 64;
// What a stretch notes of its blocks, as offsets from its start.
struct Stretch {
    std::array<std::uint16_t, kMostBlocks * 64 + 2> ends; // of its lines (Write stores two in any case)
    std::array<std::uint16_t, kMostBlocks> candidatesAt;  // its blocks with candidates
    std::array<std::uint64_t, kMostBlocks> candidates;
};
static_assert(kMostBlocks * 64 <= 0xFFFF);

// How many of the `count` lines that end at `ends` (offsets from `from`), the first of
// them beginning at `start`, are clean one after the other as AliensOfCleanLine tells;
// adds the alien bytes their ends hold to `held`.
inline std::size_t TakeLines(const char* text, std::size_t from, const std::uint16_t* ends, std::size_t count,
                             std::size_t start, std::size_t& held) noexcept
{
    std::size_t line = 0;
    for (; line < count; ++line) {
        const std::size_t lf = from + ends[line];
        const unsigned aliens = AliensOfCleanLine(text, start, lf);
        if (aliens == kNotClean)
            break;
        held += aliens;
        start = lf + 1;
    }
    return line;
}
using LinesTaker = std::size_t (*)(const char*, std::size_t, const std::uint16_t*, std::size_t, std::size_t,
                                   std::size_t&) noexcept;

// Takes the whole blocks from `sweep.at` to `end`: first the blocks, noting where their
// lines end, their candidates and how many alien bytes they hold; then the candidates,
// up to the first that holds a run; then the lines before it, as far as each is clean.
// Its alien bytes must be those the ends of the lines taken hold. True when it took
// them all. Otherwise the sweep stands after the last line taken, and `troubled` is the
// block that the careful look must take in.
template <class Load>
inline bool TakeStretch(const Load& load, LinesTaker takeLines, const char* text, std::size_t size,
                        const std::array<EncodedRun, 3>& runs, Sweep& sweep, std::size_t end, std::size_t& troubled,
                        Stretch& stretch) noexcept
{
    std::size_t count = 0, candidates = 0, aliens = 0;
    const std::size_t from = sweep.at, bytes = end - from;
    const char* const first = text + from;
    // No call in this loop, and no branch but on a candidate, which the filter keeps
    // seldom: the vector constants stay in registers, and an alien byte, as seldom as it
    // is, costs no turn the processor might not foresee.
    for (std::size_t taken = 0; taken < bytes; taken += 64) {
        const SweepBits bits = load(first + taken);
        aliens += static_cast<std::size_t>(CountOnes(bits.alien));
        Write(bits.lfs, taken, stretch.ends.data(), count);
        if (bits.candidates != 0) {
            stretch.candidatesAt[candidates] = static_cast<std::uint16_t>(taken);
            stretch.candidates[candidates++] = bits.candidates;
        }
    }
    troubled = end;
    const std::size_t ended = count;
    for (std::size_t i = 0; i < candidates; ++i) {
        if (RunsAmong(text, size, runs, from + stretch.candidatesAt[i], stretch.candidates[i]) != 0) {
            troubled = from + stretch.candidatesAt[i];
            count = static_cast<std::size_t>(
                std::lower_bound(stretch.ends.begin(), stretch.ends.begin() + count, stretch.candidatesAt[i]) -
                stretch.ends.begin());
            break;
        }
    }
    std::size_t held = 0;
    const std::size_t line = takeLines(text, from, stretch.ends.data(), count, sweep.start, held);
    const std::size_t start = line > 0 ? from + stretch.ends[line - 1] + 1 : sweep.start;
    if (line < count)
        troubled = (from + stretch.ends[line]) & ~std::size_t{63};
    // The alien bytes of the line open now, and so those of the lines taken.
    const std::size_t open = line == 0 ? sweep.aliens + aliens : AliensIn(load, text, start, end);
    if (sweep.aliens + aliens - open != held) {
        troubled = end - 64; // one of the lines holds an alien byte where it may not: all are looked at
        return false;
    }
    sweep = {.at = end, .start = start, .lines = sweep.lines + line, .aliens = open};
    return line == ended && troubled == end;
}

// Takes the blocks from the one where the line at `sweep.start` began a line at a time,
// up to `troubled` and on as long as the line being read is suspect; false when it
// stops the sweep before the first line that is not clean. Loads the blocks again, so
// that the sweep keeps no bits for it.
template <class Load>
[[gnu::noinline]] bool TakeCarefully(const Load& load, const char* text, std::size_t size,
                                     const std::array<EncodedRun, 3>& runs, Sweep& sweep, std::size_t troubled) noexcept
{
    std::size_t at = sweep.start & ~std::size_t{63};
    CleanLines lines(text, size, runs, sweep.start, sweep.lines);
    // The bits before the line's start are those of lines taken already.
    std::uint64_t keep = ~((std::uint64_t{1} << (sweep.start - at)) - 1);
    for (;; at += 64, keep = ~std::uint64_t{0}) {
        if (!lines.Take(at, Closely(load(text + at), text, at, keep & Inside(at, size)))) {
            sweep = {.at = at, .start = lines.Start(), .lines = lines.Lines()};
            return false;
        }
        if (at + 64 >= size || (at >= troubled && !lines.Suspect()))
            break;
    }
    at += 64;
    sweep = {.at = at, .start = lines.Start(), .lines = lines.Lines(), .aliens = AliensIn(load, text, lines.Start(), at)};
    return true;
}

// SkipCleanLines over blocks that `load` reads.
//
// Nearly every block is taken in a stretch of its own kind: its bytes are alphabet
// characters and LFs, but for the alien bytes that the ends of its lines account for,
// and no candidate in it holds a run; and every line that ends in it ends clean, as
// the three bytes before its LF, its size and its first characters tell. Anything else
// (a tag, a run, an alien byte elsewhere, a short line, the last block) is taken a line
// at a time, and the sweep stops exactly before the first line that is not clean.
template <class Load>
inline Skipped SkipCleanLinesWith(Load load, LinesTaker takeLines, const char* text, std::size_t size,
                                  const std::array<EncodedRun, 3>& runs) noexcept
{
    Sweep sweep;
    Stretch stretch;
    const std::size_t whole = size & ~std::size_t{63}; // the end of the blocks wholly before `size`
    std::size_t blocks = kFewestBlocks;
    while (sweep.start < size) {
        std::size_t troubled = whole; // the last block, once the whole ones are taken
        if (sweep.at < whole) {
            if (TakeStretch(load, takeLines, text, size, runs, sweep, std::min(whole, sweep.at + 64 * blocks), troubled,
                            stretch)) {
                blocks = std::min(2 * blocks, kMostBlocks);
                continue;
            }
            blocks = kFewestBlocks;
        }
        if (!TakeCarefully(load, text, size, runs, sweep, troubled))
            break;
    }
    return {sweep.start, sweep.lines};
}

} // namespace
} // namespace tervalia::simd
