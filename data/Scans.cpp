#include "Scans.h"

#include "Dates.h"
#include "LineReader.h"
#include "Simd.h"

#include <algorithm>

namespace tervalia {
namespace {

enum class Section { None, Celebrations, NameDays, Humour, Technology, Sun };

std::string_view Tag(std::string_view line) noexcept
{
    return Chars(line, 1, 2);
}

// The section a tag line brings into force, or nothing for any other line.
std::optional<Section> SectionOfTag(std::string_view line) noexcept
{
    const std::string_view tag = Tag(line);
    if (tag == "*D")
        return Section::Celebrations;
    if (tag == "*I")
        return Section::NameDays;
    if (tag == "*A")
        return Section::Humour;
    if (tag == "*T")
        return Section::Technology;
    if (tag == "*H")
        return Section::Sun;
    return std::nullopt;
}

std::vector<std::string>* PaneOf(DayPage& page, Section section) noexcept
{
    switch (section) {
    case Section::Celebrations: return &page.celebrations;
    case Section::NameDays: return &page.nameDays;
    case Section::Humour: return &page.humour;
    case Section::Technology: return &page.technology;
    case Section::None:
    case Section::Sun: break;
    }
    return nullptr;
}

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

// Whether a line holds the fragment; an empty fragment is held by none.
bool Holds(std::string_view line, std::string_view fragment) noexcept
{
    if (fragment.size() >= 2 && simd::Enabled())
        return simd::Contains(line.data(), line.size(), fragment.data(), fragment.size());
    return !fragment.empty() && line.find(fragment) != std::string_view::npos;
}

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
    bool Matches(std::string_view line) const
    {
        if (filter_)
            return filter_->Matches(line);
        const Lead lead = DecodeLead(line);
        const std::string_view text = lead.Text();
        return Tag(text) == tag_ && Chars(text, 3, 2) == first_ && Chars(text, 6, 2) == second_;
    }

private:
    std::string_view tag_, first_, second_;
    std::optional<LeadFilter> filter_;
};

// The search through the logical lines in file order: the section in force, the day of
// the latest header, the hit.
class Seeker {
public:
    Seeker(std::string_view fragment, std::string_view year) : fragment_(fragment), year_(year) {}

    // True when the line is the hit, which is then in `hit`.
    bool Look(std::string_view line)
    {
        if (Tag(line) == "*C") {
            const std::string_view noteDay = Chars(line, 3, 2), noteMonth = Chars(line, 6, 2);
            if (Holds(Chars(line, 9, std::string_view::npos), fragment_) && NoteDateIsValid(noteDay, noteMonth, year_)) {
                hit = SearchHit{std::string(noteDay), std::string(noteMonth), true, std::string(line)};
                return true;
            }
            return false;
        }
        if (const auto tagged = SectionOfTag(line)) {
            section_ = *tagged;
            if (section_ == Section::Celebrations) {
                day_ = Chars(line, 6, 2);
                month_ = Chars(line, 3, 2);
            }
            return false;
        }
        if (section_ != Section::None && section_ != Section::Sun && Holds(line, fragment_)) {
            hit = SearchHit{day_, month_, false, std::string(line)};
            return true;
        }
        return false;
    }

    std::optional<SearchHit> hit;

private:
    std::string_view fragment_, year_;
    Section section_ = Section::None;
    std::string day_, month_;
};

} // namespace

std::string_view Chars(std::string_view line, std::size_t first, std::size_t count) noexcept
{
    return first - 1 < line.size() ? line.substr(first - 1, count) : std::string_view();
}

DayPage ScanDay(const std::string& path, std::string_view day, std::string_view month)
{
    // One pass, as the plain reading makes it, but only the lines the page shows are
    // decoded whole; every other line is checked for its length and decoded no further
    // than its lead, when at all.
    DayPage page;
    LineReader reader(path);
    Decoder decoder;
    const LeadOf header("*D", month, day), note("*C", day, month);
    try {
        reader.ReadLines([&](std::string_view line, std::size_t number) {
            page.found = header.Matches(Checked(line, number));
            return !page.found;
        });
        if (!page.found)
            return page;

        Section section = Section::Celebrations;
        reader.ReadLines([&](std::string_view raw, std::size_t number) {
            const std::string_view line = decoder.Text(Checked(raw, number));
            if (Tag(line) == "*D")
                return false;
            if (const auto tagged = SectionOfTag(line)) {
                section = *tagged;
            } else if (section == Section::Sun) {
                page.sun = SunTexts{std::string(Chars(line, 1, 5)), std::string(Chars(line, 7, 5)),
                                    std::string(Chars(line, 13, 5))};
            } else {
                PaneOf(page, section)->emplace_back(line);
            }
            return true;
        });
        page.recordRead = true;

        reader.ReadLines([&](std::string_view line, std::size_t number) {
            if (note.Matches(Checked(line, number)))
                page.notes.emplace_back(Chars(decoder.Text(line), 8, std::string_view::npos));
            return true;
        });
    } catch (const DecodeError& error) {
        page.error = error;
    }
    return page;
}

SearchResult ScanSearch(const std::string& path, std::string_view fragment, std::string_view year)
{
    // An empty fragment is found nowhere, yet the file is read to its end like any other.
    SearchResult result;
    LineReader reader(path);
    Decoder decoder;
    Seeker seeker(fragment, year);
    try {
        reader.ReadLines([&](std::string_view raw, std::size_t number) {
            return !seeker.Look(decoder.Text(Checked(raw, number)));
        });
    } catch (const DecodeError& error) {
        result.error = error;
    }
    result.hit = std::move(seeker.hit);
    return result;
}

} // namespace tervalia
