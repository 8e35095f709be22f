#pragma once
// The line codec of the data file: base64 with the standard alphabet and "=" fill,
// one physical line for one logical line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "TextRules.h" // a line's lead is that of its trimmed text

namespace tervalia {

inline constexpr std::string_view kUnevenSize = "Uneven size in DecodeToStream.";

// A physical line the decoder rejects. what() is the text the window shows;
// line() is the 1-based physical line when a file reader raised it, 0 otherwise.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(std::size_t line = 0);
    std::size_t line() const noexcept { return line_; }

private:
    std::size_t line_;
};

// Never fails and never breaks the line, however long the text.
std::string EncodeLine(std::string_view text);

// Every group of four is decoded by itself, so "=" may close any group and two
// encodings written one after the other decode to the two texts joined.
// Throws DecodeError when the length is not a multiple of four.
std::string DecodeLine(std::string_view line);

// Decodes groups of four from `line` (a whole number of groups) and appends the bytes.
// Characters outside the alphabet stand for 0, as does "=" in the first two places.
void AppendDecodedGroups(std::string_view groups, std::string& out);

// Room DecodeGroups may need beyond the bytes it delivers.
inline constexpr std::size_t kDecodeSlack = 8;
// The same into `out`, which must have room for three bytes a group plus kDecodeSlack;
// returns the number of bytes delivered. Takes the vector path where it runs.
std::size_t DecodeGroups(std::string_view groups, char* out) noexcept;

// A line handed over in pieces, as a reader skims a line too long to hold, decoded as
// it comes: the whole groups of each piece at once, the characters of a group that a
// piece cuts carried to the next. Memory follows the pieces, not the line.
class PieceDecoder {
public:
    // The bytes of the groups that `piece` completes; the view lives until the next call.
    std::string_view Feed(std::string_view piece);
    // Characters fed since the last Reset: the line decodes when they are a multiple of four.
    std::uint64_t Size() const noexcept { return size_; }
    void Reset() noexcept { size_ = carried_ = 0; }

private:
    std::uint64_t size_ = 0;
    char group_[4] = {};
    std::size_t carried_ = 0;
    std::string out_;
};

// The trimmed text of a line handed over in pieces: the decoded bytes from the first
// one that trimming keeps, of which the first `keep` are kept, and where trimming ends
// the text. What a reader needs of a line too long to hold.
class PieceText {
public:
    explicit PieceText(std::size_t keep) : keep_(keep) {}

    // The bytes of the text that `piece` completes (from the first kept one on, trailing
    // blanks included); the view lives until the next call.
    std::string_view Feed(std::string_view piece);
    // Characters fed since the last Reset: the line decodes when they are a multiple of four.
    std::uint64_t Size() const noexcept { return decoder_.Size(); }
    // Bytes of the text given by Feed so far, and one past its last byte that is no blank.
    std::uint64_t At() const noexcept { return at_; }
    std::uint64_t End() const noexcept { return end_; }
    // The trimmed text as far as it was kept; Cut(): it goes on beyond.
    std::string_view Text() const noexcept { return std::string_view(kept_).substr(0, Cut() ? keep_ : end_); }
    bool Cut() const noexcept { return end_ > keep_; }
    void Reset();

private:
    std::size_t keep_;
    PieceDecoder decoder_;
    bool started_ = false;
    std::uint64_t at_ = 0;
    std::uint64_t end_ = 0;
    std::string kept_;
};

// The encoding of a text handed over in pieces: the characters of its whole groups of
// three bytes as they come, the last group with its fill at the end.
class PieceEncoder {
public:
    // The characters of the groups that `piece` completes.
    std::string Feed(std::string_view piece);
    // The characters of the last, short group; ready for the next text.
    std::string Finish();

private:
    std::string carried_; // at most two bytes
};

// The first characters of a line's decoded and trimmed text: as many as the tag and the
// day and month fields take.
inline constexpr std::size_t kLeadSize = 7;
struct Lead {
    char bytes[8]; // kLeadSize and one to spare, so that it is filled in one store
    std::size_t size; // fewer than kLeadSize only when the trimmed text is shorter
    std::string_view Text() const noexcept { return {bytes, size}; }
};
// Decodes only the groups that make the lead, usually the first three; `line` must be a
// whole number of groups. Equals the first kLeadSize characters of
// TrimControl(DecodeLine(line)).
Lead DecodeLead(std::string_view line) noexcept;

// A quick look at the encoded characters of a line for one lead of the shape of header
// and note lines: two tag characters, two field characters, any separator, two more
// field characters. The characters that stand for those bytes alone are compared, so
// most other lines are passed over undecoded; a line whose text may begin with blanks,
// or whose first groups are closed early by "=", is left to DecodeLead.
class LeadFilter {
public:
    // `lead`: kLeadSize characters; the fifth is not looked at.
    explicit LeadFilter(std::string_view lead) noexcept;
    // False only when DecodeLead(line) cannot begin with the lead (the separator
    // aside); `line` must be a whole number of groups.
    bool MayMatch(std::string_view line) const noexcept
    {
        if (!usable_)
            return true;
        if (line.size() < 12) // three groups at least make seven bytes
            return false;
        const char* p = line.data();
        std::uint64_t chars;
        std::memcpy(&chars, p, sizeof chars);
        // One branch for the three tests: most lines fail them all.
        return kMayStartBlank[static_cast<unsigned char>(p[0])] | HasFillInFirstGroups(chars) |
               (((chars & mask_) == key_) & (p[8] == ninth_));
    }
    // Whether DecodeLead(line) is the lead, the separator aside.
    bool Matches(std::string_view line) const noexcept { return MayMatch(line) && IsTheLead(DecodeLead(line)); }
    // Whether a decoded lead is the lead, the separator aside.
    bool IsTheLead(const Lead& lead) const noexcept
    {
        std::uint64_t bytes;
        std::memcpy(&bytes, lead.bytes, sizeof bytes);
        return lead.size == kLeadSize && (bytes & kLeadMask) == lead_;
    }

private:
    // First characters whose group may begin with a blank or control byte, which
    // trimming removes: those that stand for 0 to 8 ("A" to "I"), and every character
    // outside the alphabet, "=" included, since they decode like "A".
    static constexpr std::array<std::uint8_t, 256> kMayStartBlank = [] {
        std::array<std::uint8_t, 256> table{};
        table.fill(1);
        const auto notBlank = [&](char from, char to) {
            for (char c = from; c <= to; ++c)
                table[static_cast<unsigned char>(c)] = 0;
        };
        notBlank('J', 'Z');
        notBlank('a', 'z');
        notBlank('0', '9');
        notBlank('+', '+');
        notBlank('/', '/');
        return table;
    }();

    // "=" as the third or fourth character of the first two groups (a borrow may add a
    // false alarm, never hide one).
    static bool HasFillInFirstGroups(std::uint64_t chars) noexcept
    {
        const std::uint64_t x = chars ^ 0x3D3D3D3D3D3D3D3Du;
        return ((x - 0x0101010101010101u) & ~x & 0x8080000080800000u) != 0;
    }

    // Bytes 1-4, 6 and 7 of a lead, in memory order.
    static constexpr std::uint64_t kLeadMask = 0x00FFFF00FFFFFFFFu;

    std::uint64_t lead_ = 0; // the lead's bytes under kLeadMask
    std::uint64_t key_ = 0;  // characters 1-5 and 8, in memory order
    std::uint64_t mask_ = 0; // their bytes
    char ninth_ = 0;
    // A character outside the alphabet decodes like "A", so a lead that needs an "A"
    // cannot be told by the characters.
    bool usable_ = true;
};

// The characters that stand for a fragment's bytes in a line of base64 where its first
// byte falls in one place of a group of three: those made of the fragment's bits alone,
// and the characters that may stand just before and after them, where the fragment fixes
// some of their bits (empty when it fixes none there).
struct EncodedRun {
    std::string chars;
    std::string before, after;
};
// One run for each place. A line of alphabet characters and final "=" fill only whose
// decoding holds the fragment holds one of the runs, with a character of its `before`
// and its `after` around it. Empty runs for a fragment of fewer than two bytes, which
// fixes no character in one of the places.
std::array<EncodedRun, 3> EncodedRuns(std::string_view fragment);

} // namespace tervalia
