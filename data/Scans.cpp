#include "Scans.h"

#include "DataFile.h"
#include "Dates.h"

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

bool Holds(std::string_view line, std::string_view fragment) noexcept
{
    return !fragment.empty() && line.find(fragment) != std::string_view::npos;
}

} // namespace

std::string_view Chars(std::string_view line, std::size_t first, std::size_t count) noexcept
{
    return first - 1 < line.size() ? line.substr(first - 1, count) : std::string_view();
}

DayPage ScanDay(const std::string& path, std::string_view day, std::string_view month)
{
    DayPage page;
    LineReader reader(path);
    try {
        while (!page.found && !reader.AtEnd()) {
            const std::string line = ReadDataLine(reader);
            page.found = Tag(line) == "*D" && Chars(line, 3, 2) == month && Chars(line, 6, 2) == day;
        }
        if (!page.found)
            return page;

        Section section = Section::Celebrations;
        while (!reader.AtEnd()) {
            const std::string line = ReadDataLine(reader);
            if (Tag(line) == "*D")
                break;
            if (const auto tagged = SectionOfTag(line)) {
                section = *tagged;
            } else if (section == Section::Sun) {
                page.sun = SunTexts{std::string(Chars(line, 1, 5)), std::string(Chars(line, 7, 5)),
                                    std::string(Chars(line, 13, 5))};
            } else {
                PaneOf(page, section)->push_back(line);
            }
        }
        page.recordRead = true;

        while (!reader.AtEnd()) {
            const std::string line = ReadDataLine(reader);
            if (Tag(line) == "*C" && Chars(line, 3, 2) == day && Chars(line, 6, 2) == month)
                page.notes.emplace_back(Chars(line, 8, std::string_view::npos));
        }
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
    Section section = Section::None;
    std::string day, month;
    try {
        while (!reader.AtEnd()) {
            const std::string line = ReadDataLine(reader);
            if (Tag(line) == "*C") {
                const std::string_view noteDay = Chars(line, 3, 2), noteMonth = Chars(line, 6, 2);
                if (Holds(Chars(line, 9, std::string_view::npos), fragment) &&
                    NoteDateIsValid(noteDay, noteMonth, year)) {
                    result.hit = SearchHit{std::string(noteDay), std::string(noteMonth), true, line};
                    break;
                }
                continue;
            }
            if (const auto tagged = SectionOfTag(line)) {
                section = *tagged;
                if (section == Section::Celebrations) {
                    day = Chars(line, 6, 2);
                    month = Chars(line, 3, 2);
                }
                continue;
            }
            if (section != Section::None && section != Section::Sun && Holds(line, fragment)) {
                result.hit = SearchHit{day, month, false, line};
                break;
            }
        }
    } catch (const DecodeError& error) {
        result.error = error;
    }
    return result;
}

} // namespace tervalia
