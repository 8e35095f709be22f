#include "Scans.h"

#include "Dates.h"
#include "FileFailures.h"
#include "FileLock.h"
#include "LineReader.h"
#include "Notes.h"
#include "RecordFormat.h"
#include "Simd.h"
#include "Windows1251.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

namespace tervalia {
namespace {

using record::Section;
using record::SectionOfTag;
using record::TagOf;

// A text section's pane and what the limits left out of it.
std::pair<std::vector<std::string>*, LeftOut*> PaneOf(DayPage& page, Section section) noexcept
{
    switch (section) {
    case Section::Celebrations: return {&page.celebrations, &page.celebrationsLeftOut};
    case Section::NameDays: return {&page.nameDays, &page.nameDaysLeftOut};
    case Section::Humour: return {&page.humour, &page.humourLeftOut};
    case Section::Technology: return {&page.technology, &page.technologyLeftOut};
    case Section::Sun: break;
    }
    return {nullptr, nullptr};
}

// Adds lines to a page's panes within the limits, counting what they leave out. Once a
// pane has left something out, every later line of it is left out too.
class PaneFill {
public:
    explicit PaneFill(PaneLimits limits) : limits_(limits) {}

    // `dropped`: bytes of the line that were not even read into `line`.
    void Add(std::vector<std::string>& pane, LeftOut& leftOut, std::string_view line, std::uint64_t dropped = 0)
    {
        if (limits_.lines == kNoLimit && limits_.bytes == kNoLimit) {
            pane.emplace_back(line);
            return;
        }
        std::size_t& used = used_[&pane];
        if (leftOut.Any() || pane.size() >= limits_.lines || used >= limits_.bytes) {
            ++leftOut.lines;
            return;
        }
        const std::size_t kept = std::min(line.size(), limits_.bytes - used);
        pane.emplace_back(line.substr(0, kept));
        used += kept;
        leftOut.bytes += line.size() - kept + dropped;
    }

private:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
    PaneLimits limits_;
    std::map<const std::vector<std::string>*, std::size_t> used_; // bytes kept in each pane
};

// The date a note line belongs to is valid in the page's year.
bool NoteDateIsValid(std::string_view day, std::string_view month, std::string_view year)
{
    try {
        StrToDate(std::string(day) + "." + std::string(month) + "." + std::string(year));
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// How often a byte stands in Russian text, roughly: the blank and the common lowercase
// letters of Windows-1251 weigh most, everything else nothing.
constexpr std::array<std::uint8_t, 256> kWeights = [] {
    std::array<std::uint8_t, 256> weights{};
    // о е а и н т с р в л к м д п у я ы ь г з б ч й х ж ш
    constexpr std::uint8_t kLetters[][2] = {
        {0xEE, 90}, {0xE5, 72}, {0xE0, 62}, {0xE8, 62}, {0xED, 55}, {0xF2, 53}, {0xF1, 45}, {0xF0, 40}, {0xE2, 38},
        {0xEB, 35}, {0xEA, 28}, {0xEC, 26}, {0xE4, 25}, {0xEF, 24}, {0xF3, 21}, {0xFF, 18}, {0xFB, 16}, {0xFC, 15},
        {0xE3, 14}, {0xE7, 14}, {0xE1, 13}, {0xF7, 12}, {0xE9, 10}, {0xF5, 9}, {0xE6, 8}, {0xF8, 7}};
    for (const auto& [letter, weight] : kLetters)
        weights[letter] = weight;
    weights[' '] = 120;
    return weights;
}();

// The fragment a search looks for in decoded lines: the C library's memchr finds the
// fragment's rarest byte, which seldom stands in a line, and only there is the rest
// compared. It beats a vector kernel of ours keyed on the first and last bytes.
class Fragment {
public:
    explicit Fragment(std::string_view text) : text_(text)
    {
        for (std::size_t i = 1; i < text.size(); ++i)
            if (kWeights[static_cast<unsigned char>(text[i])] < kWeights[static_cast<unsigned char>(text[rare_])])
                rare_ = i;
    }

    // Whether a line holds the fragment; an empty fragment is held by none.
    bool HeldBy(std::string_view line) const noexcept
    {
        if (text_.empty() || line.size() < text_.size())
            return false;
        const char* last = line.data() + line.size() - (text_.size() - rare_); // the rare byte's last place
        for (const char* at = line.data() + rare_; at <= last; ++at) {
            at = static_cast<const char*>(std::memchr(at, text_[rare_], static_cast<std::size_t>(last - at) + 1));
            if (!at)
                return false;
            if (std::memcmp(at - rare_, text_.data(), text_.size()) == 0)
                return true;
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t rare_ = 0;
};

[[noreturn, gnu::noinline]] void Refuse(std::size_t number)
{
    throw DecodeError(number);
}

// A physical line refused as the decoder refuses it: before any of it is used.
inline std::string_view Checked(std::string_view line, std::size_t number)
{
    if (line.size() % 4 != 0)
        Refuse(number);
    return line;
}

// Decodes lines into one buffer that only grows, so a pass allocates nothing per line.
class Decoder {
public:
    // The decoded and trimmed text; lives until the next call.
    std::string_view Text(std::string_view line)
    {
        const std::size_t room = line.size() / 4 * 3 + kDecodeSlack;
        if (buffer_.size() < room)
            buffer_.resize(std::max(room, 2 * buffer_.size()));
        return TrimControl({buffer_.data(), DecodeGroups(line, buffer_.data())});
    }

private:
    std::string buffer_;
};

// The first characters of a skimmed line, enough to tell a note line by.
class EncodedHead {
public:
    void Feed(std::string_view piece)
    {
        if (chars_.size() < kChars)
            chars_.append(piece.substr(0, kChars - chars_.size()));
    }
    std::string_view Chars() const noexcept { return chars_; }
    void Reset() { chars_.clear(); }

private:
    static constexpr std::size_t kChars = 4;
    std::string chars_;
};

// A line too long for the reader's buffer, taken piece by piece as the reader skims
// it: its size, its lead as DecodeLead gives it, and its decoded text for as long as
// `wanted` says, from the lead so far, that the text may be needed. So a line the page
// does not show costs no memory however long it is.
class LongLine {
public:
    // `wanted` empty: the text is never needed. Of a text needed, `keep` bytes at most
    // are kept, and the rest only counted.
    explicit LongLine(std::function<bool(const Lead&)> wanted = {},
                      std::size_t keep = std::numeric_limits<std::size_t>::max())
        : wanted_(std::move(wanted)), keep_(keep)
    {
    }

    void Feed(std::string_view piece)
    {
        size_ += piece.size();
        head_.Feed(piece);
        if (decided_ && !collecting_)
            return; // only the size matters now
        std::string_view bytes = decoder_.Feed(piece);
        for (; !decided_ && !bytes.empty(); bytes.remove_prefix(1))
            Take(bytes.front());
        if (collecting_)
            Collect(bytes);
    }

    // Whether a line was fed since the last Reset.
    bool Fed() const noexcept { return size_ > 0; }
    std::size_t Size() const noexcept { return size_; }
    std::string_view Head() const noexcept { return head_.Chars(); }
    // Bytes of the text needed that were not kept.
    std::uint64_t Dropped() const noexcept { return dropped_; }
    Lead TheLead() const noexcept
    {
        Lead lead = lead_;
        if (!decided_) // the text ends within the lead or after blanks only
            while (lead.size > 0 && Blank(lead.bytes[lead.size - 1]))
                --lead.size;
        return lead;
    }
    // The decoded and trimmed text when it was kept, else the lead; lives until Reset.
    std::string_view Text() noexcept
    {
        if (collecting_)
            return TrimControl(text_);
        finalLead_ = TheLead();
        return finalLead_.Text();
    }
    // Ready for the next line.
    void Reset()
    {
        size_ = 0;
        head_.Reset();
        decoder_.Reset();
        lead_ = Lead{};
        started_ = decided_ = false;
        collecting_ = static_cast<bool>(wanted_);
        text_ = std::string();
        dropped_ = 0;
    }

private:
    static bool Blank(char c) noexcept { return static_cast<unsigned char>(c) <= 0x20; }

    // Byte by byte as DecodeLead takes them: blanks in front are passed over, and a
    // lead that ends in blanks is decided by the next byte that is none.
    void Take(char c)
    {
        if (!started_ && Blank(c))
            return;
        started_ = true;
        if (collecting_)
            Collect({&c, 1});
        if (decided_)
            return;
        if (lead_.size == kLeadSize) {
            decided_ = !Blank(c);
            return;
        }
        lead_.bytes[lead_.size++] = c;
        decided_ = lead_.size == kLeadSize && !Blank(c);
        if (collecting_ && !wanted_(lead_)) {
            collecting_ = false;
            text_ = std::string();
        }
    }

    void Collect(std::string_view bytes)
    {
        const std::size_t room = keep_ - std::min(keep_, text_.size());
        text_.append(bytes.substr(0, room));
        dropped_ += bytes.size() - std::min(room, bytes.size());
    }

    std::function<bool(const Lead&)> wanted_;
    std::size_t keep_;
    std::uint64_t dropped_ = 0;
    std::size_t size_ = 0;
    EncodedHead head_;
    PieceDecoder decoder_;
    Lead lead_{};
    Lead finalLead_{};
    bool started_ = false;
    bool decided_ = false;
    bool collecting_ = static_cast<bool>(wanted_);
    std::string text_;
};

// The day's header or note lines, told by their first characters: for the fields of a
// date text by the filter on the encoded ones and then the decoded lead, for any other
// fields by the lead alone.
class LeadOf {
public:
    LeadOf(std::string_view tag, std::string_view first, std::string_view second)
        : tag_(tag), first_(first), second_(second)
    {
        // The filter knows fields of two characters, the only ones a date text gives.
        if (first.size() == 2 && second.size() == 2)
            filter_.emplace(std::string(tag) + std::string(first) + "." + std::string(second));
    }
    // False only when the line cannot be this one (a whole number of groups, or not:
    // Matches refuses those); most lines are passed over so, undecoded.
    bool MayMatch(std::string_view line) const noexcept { return !filter_ || filter_->MayMatch(line); }
    bool Matches(std::string_view line) const
    {
        if (filter_)
            return filter_->Matches(line);
        return IsTheLead(DecodeLead(line));
    }
    bool IsTheLead(const Lead& lead) const
    {
        if (filter_)
            return filter_->IsTheLead(lead);
        const std::string_view text = lead.Text();
        return TagOf(text) == tag_ && Chars(text, 3, 2) == first_ && Chars(text, 6, 2) == second_;
    }
    // Whether a lead still growing may become this one.
    bool MayBecome(const Lead& lead) const { return !filter_ || lead.size < kLeadSize || filter_->IsTheLead(lead); }

private:
    std::string_view tag_, first_, second_;
    std::optional<LeadFilter> filter_;
};

// A line too long for the reader's buffer, searched piece by piece as the reader skims
// it: the fragment is looked for across the pieces' joins, and of the text only its
// start is kept. Positions count from the text's first byte that trimming keeps.
class PieceSearch {
public:
    explicit PieceSearch(std::string_view fragment) : fragment_(fragment) {}

    void Feed(std::string_view piece)
    {
        head_.Feed(piece);
        const std::uint64_t at = text_.At();
        const std::string_view text = text_.Feed(piece);
        if (!fragment_.empty() && firstFrom8_ == kNone)
            Look(text, at);
    }

    // Whether a line was fed since the last Reset.
    bool Fed() const noexcept { return text_.Size() > 0; }
    std::uint64_t Size() const noexcept { return text_.Size(); }
    std::string_view Head() const noexcept { return head_.Chars(); }
    // The first characters of the trimmed text, as many as a lead takes.
    std::string_view Lead() const noexcept { return Chars(text_.Text(), 1, kLeadSize); }
    // Whether the trimmed text holds the fragment from its position `from` on: 0, or 8
    // for a note's text.
    bool HoldsFrom(std::size_t from) const noexcept { return (from == 0 ? first_ : firstFrom8_) <= text_.End(); }
    const PieceText& Text() const noexcept { return text_; }

    void Reset()
    {
        head_.Reset();
        text_.Reset();
        first_ = firstFrom8_ = kNone;
        joint_.clear();
    }

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    // Records where the first occurrences end that start anywhere and from position 8
    // on (a note's text); `text` follows the `at` bytes seen so far.
    void Look(std::string_view text, std::uint64_t at)
    {
        const std::size_t keep = fragment_.size() - 1;
        // Across the join with the bytes before: the last `keep` of them and as many after.
        const std::size_t before = joint_.size();
        joint_.append(text.substr(0, keep));
        Find(joint_, at - before);
        Find(text, at);
        if (text.size() >= keep)
            joint_.assign(text.substr(text.size() - keep));
        else
            joint_.erase(0, joint_.size() - std::min(joint_.size(), keep));
    }

    void Find(std::string_view text, std::uint64_t offset)
    {
        for (std::size_t at = text.find(fragment_); at != std::string_view::npos; at = text.find(fragment_, at + 1)) {
            const std::uint64_t start = offset + at, end = start + fragment_.size();
            first_ = std::min(first_, end);
            if (start >= 8) {
                firstFrom8_ = std::min(firstFrom8_, end);
                return;
            }
        }
    }

    std::string_view fragment_;
    EncodedHead head_;
    PieceText text_{kHitLineKept};
    std::uint64_t first_ = kNone, firstFrom8_ = kNone;
    std::string joint_; // the last bytes before the next piece, fewer than the fragment
};

// The search through the logical lines in file order: the section in force, the day of
// the latest header, the hit.
class Seeker {
public:
    Seeker(std::string_view fragment, std::string_view year) : fragment_(fragment), year_(year) {}

    // True when the line is the hit, which is then in `hit`.
    bool Look(std::string_view line)
    {
        return Take(
            line, [&](std::size_t from) { return fragment_.HeldBy(Chars(line, from + 1, std::string_view::npos)); },
            [&] {
                // A hit line is kept to the same length however it was read.
                return SearchHit{{}, {}, false, std::string(line.substr(0, kHitLineKept)), line.size() > kHitLineKept};
            });
    }
    bool Look(const PieceSearch& line)
    {
        return Take(
            line.Lead(), [&](std::size_t from) { return line.HoldsFrom(from); },
            [&] { return SearchHit{{}, {}, false, std::string(line.Text().Text()), line.Text().Cut()}; });
    }

    std::optional<SearchHit> hit;

private:
    // `lead`: the line's first characters, enough for its tag and fields;
    // `holdsFrom(n)`: whether its text from the 0-based position n holds the fragment.
    template <class HoldsFrom, class Hit>
    bool Take(std::string_view lead, HoldsFrom&& holdsFrom, Hit&& makeHit)
    {
        if (TagOf(lead) == record::kNoteTag) {
            const std::string_view noteDay = Chars(lead, 3, 2), noteMonth = Chars(lead, 6, 2);
            if (holdsFrom(8) && NoteDateIsValid(noteDay, noteMonth, year_)) {
                hit = makeHit();
                hit->day = noteDay;
                hit->month = noteMonth;
                hit->inNote = true;
                return true;
            }
            return false;
        }
        if (const auto tagged = SectionOfTag(lead)) {
            section_ = *tagged;
            if (section_ == Section::Celebrations) {
                day_ = Chars(lead, 6, 2);
                month_ = Chars(lead, 3, 2);
            }
            return false;
        }
        if (section_ && *section_ != Section::Sun && holdsFrom(0)) {
            hit = makeHit();
            hit->day = day_;
            hit->month = month_;
            return true;
        }
        return false;
    }

    Fragment fragment_;
    std::string_view year_;
    std::optional<Section> section_; // none before the first header
    std::string day_, month_;
};

// Waits, as an appender does, for another program's append to end, so that no note
// is read half written. A file held longer is read all the same: a page or a search is
// never refused, and what it may then meet at the end, a note still being written, it
// passes over (IsTornNote).
void WaitForAppenders(const LineReader& reader)
{
    if (reader.Descriptor() >= 0)
        (void)LockFile(reader.Descriptor(), LockMode::Shared, std::chrono::steady_clock::now() + kLockWait);
}

// The remains of a note whose append is still going on or was cut short: the next
// append takes them away, and until then no reader shows them. `line` is the line as
// read, or the line skimmed when it was too long to hold.
template <class Skimmed>
bool IsTornNote(const LineReader& reader, std::string_view line, const Skimmed& skimmed)
{
    if (!reader.LastLineUnterminated())
        return false;
    if (!skimmed.Fed())
        return MayBeTornNote(line);
    return MayBeTornNote(skimmed.Size(), skimmed.Head());
}

// Adds the reader's failure to a page or a search: what was read from a file that
// shrank is not whole, and a bad line where the file was cut is no line of the file.
template <class Result>
void NoteReadError(Result& result, const LineReader& reader)
{
    result.readError = reader.ReadError();
    if (result.readError)
        result.error.reset();
}

} // namespace

ReadFailure::ReadFailure(std::error_code error, std::string_view fileName)
    : std::runtime_error(
          [&] {
              const std::string text = "Не удалось дочитать файл: " + DescribeFileFailure(error, fileName) + "!";
              return windows1251::FromUtf8(text).value_or(text);
          }())
{
}

void ThrowStop(const ScanStop& stop, std::string_view fileName)
{
    if (stop.readError)
        throw ReadFailure(stop.readError, fileName);
    if (stop.error)
        throw *stop.error;
}

DayPage ScanDay(const std::string& path, std::string_view day, std::string_view month, PaneLimits limits)
{
    LineReader reader(path);
    WaitForAppenders(reader);
    DayPage page = ScanDay(reader, day, month, limits);
    page.openError = reader.OpenError();
    return page;
}

DayPage ScanDay(LineReader& reader, std::string_view day, std::string_view month, PaneLimits limits)
{
    // One pass, as the plain reading makes it, but only the lines the page shows are
    // decoded whole; every other line is checked for its length and decoded no further
    // than its lead, when at all.
    DayPage page;
    Decoder decoder;
    PaneFill fill(limits);
    const LeadOf header(record::kHeaderTag, month, day), note(record::kNoteTag, day, month);
    // Lines too long for the reader's buffer are skimmed: of a header the page needs
    // the lead, of a tag line the tag, of a note of another day nothing.
    const auto skimInto = [&](LongLine& longLine) {
        longLine.Reset();
        reader.SkimLongLines([&longLine](std::string_view piece) { longLine.Feed(piece); });
    };
    // A skimmed line is taken once; false when the line was not skimmed.
    const auto skimmed = [](LongLine& longLine, std::size_t number) {
        if (!longLine.Fed())
            return false;
        if (longLine.Size() % 4 != 0)
            Refuse(number);
        return true;
    };
    try {
        LongLine headerLine;
        skimInto(headerLine);
        reader.ReadLines([&](std::string_view line, std::size_t number) {
            if (IsTornNote(reader, line, headerLine))
                return false;
            if (skimmed(headerLine, number)) {
                page.found = header.IsTheLead(headerLine.TheLead());
                headerLine.Reset();
            } else {
                page.found = header.Matches(Checked(line, number));
            }
            return !page.found;
        });
        if (!page.found) {
            NoteReadError(page, reader);
            return page;
        }

        Section section = Section::Celebrations;
        LongLine recordLine([](const Lead& lead) { return !SectionOfTag(lead.Text()); }, limits.bytes);
        skimInto(recordLine);
        reader.ReadLines([&](std::string_view raw, std::size_t number) {
            if (IsTornNote(reader, raw, recordLine)) {
                recordLine.Reset();
                return true;
            }
            std::string_view line;
            std::uint64_t dropped = 0;
            if (skimmed(recordLine, number)) {
                line = recordLine.Text();
                dropped = recordLine.Dropped();
            } else {
                line = decoder.Text(Checked(raw, number));
            }
            // `line` may view the skimmed line's text: reset it only once `line` is used.
            if (TagOf(line) == record::kHeaderTag) {
                recordLine.Reset();
                return false;
            }
            if (const auto tagged = SectionOfTag(line)) {
                section = *tagged;
            } else if (section == Section::Sun) {
                page.sun = SunTextsOf(line);
            } else {
                const auto [pane, leftOut] = PaneOf(page, section);
                fill.Add(*pane, *leftOut, line, dropped);
            }
            recordLine.Reset();
            return true;
        });
        page.recordRead = true;

        LongLine noteLine([&note](const Lead& lead) { return note.MayBecome(lead); }, limits.bytes);
        skimInto(noteLine);
        const auto lookAtNote = [&](std::string_view line, std::size_t number) {
            if (IsTornNote(reader, line, noteLine)) {
                noteLine.Reset();
                return true;
            }
            if (skimmed(noteLine, number)) {
                if (note.IsTheLead(noteLine.TheLead()))
                    fill.Add(page.notes, page.notesLeftOut, Chars(noteLine.Text(), 8, std::string_view::npos),
                             noteLine.Dropped());
                noteLine.Reset();
            } else if (note.Matches(Checked(line, number))) {
                fill.Add(page.notes, page.notesLeftOut, Chars(decoder.Text(line), 8, std::string_view::npos));
            }
            return true;
        };
        // Nearly every line of the file passes here: a whole one of whole groups whose
        // first characters rule the day's notes out needs no call, and everything else
        // takes the full look above.
        reader.ReadLines([&](std::string_view line, std::size_t number) {
            if (!reader.LastLineUnterminated() && !noteLine.Fed() && line.size() % 4 == 0 && !note.MayMatch(line))
                return true;
            return lookAtNote(line, number);
        });
    } catch (const DecodeError& error) {
        page.error = error;
    }
    NoteReadError(page, reader);
    return page;
}

SearchResult ScanSearch(const std::string& path, std::string_view fragment, std::string_view year)
{
    LineReader reader(path);
    WaitForAppenders(reader);
    SearchResult result = ScanSearch(reader, fragment, year);
    result.openError = reader.OpenError();
    return result;
}

SearchResult ScanSearch(LineReader& reader, std::string_view fragment, std::string_view year)
{
    // An empty fragment is found nowhere, yet the file is read to its end like any other.
    SearchResult result;
    Decoder decoder;
    Seeker seeker(fragment, year);
    PieceSearch longLine(fragment);
    reader.SkimLongLines([&longLine](std::string_view piece) { longLine.Feed(piece); });
    const auto look = [&](std::string_view raw, std::size_t number) {
        if (IsTornNote(reader, raw, longLine)) {
            longLine.Reset();
            return true;
        }
        if (!longLine.Fed())
            return !seeker.Look(decoder.Text(Checked(raw, number)));
        if (longLine.Size() % 4 != 0)
            Refuse(number);
        const bool found = seeker.Look(longLine);
        longLine.Reset();
        return !found;
    };
    // The clean lines that cannot hold the fragment are passed over in their encoded form;
    // a fragment too short to have runs is looked for line by line.
    const std::array<EncodedRun, 3> runs = EncodedRuns(fragment);
    try {
        if (!runs[0].chars.empty())
            reader.ReadLinesSkipping(
                [&runs](const char* text, std::size_t size) { return simd::SkipCleanLines(text, size, runs); }, look);
        else
            reader.ReadLines(look);
    } catch (const DecodeError& error) {
        result.error = error;
    }
    result.hit = std::move(seeker.hit);
    if (!result.hit)
        NoteReadError(result, reader);
    return result;
}

} // namespace tervalia
