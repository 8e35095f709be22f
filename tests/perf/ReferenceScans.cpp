#include "ReferenceScans.h"

#include "Dates.h"
#include "Notes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

using tervalia::Chars;
using tervalia::DayPage;
using tervalia::DecodeError;
using tervalia::SearchHit;
using tervalia::SearchResult;
using tervalia::SunTextsOf;
using tervalia::SunTexts;

namespace reference {
namespace {

enum class Section { None, Celebrations, NameDays, Humour, Technology, Sun };

// The physical lines of a file: up to each LF; every CR goes (the one before the LF
// belongs to the terminator, any other is dropped); 0x1A at the start of a line ends
// the file, and inside a line it ends the line and then the file.
class PhysicalLines {
public:
    explicit PhysicalLines(const std::string& path) : in_(path, std::ios::binary) {}

    bool AtEnd()
    {
        return ended_ || !in_ || in_.peek() == std::ifstream::traits_type::eof() || in_.peek() == 0x1A;
    }
    std::string Next()
    {
        std::string line;
        std::getline(in_, line);
        unterminated_ = in_.eof();
        if (const auto mark = line.find('\x1A'); mark != std::string::npos) {
            line.resize(mark);
            ended_ = unterminated_ = true;
        }
        std::erase(line, '\r');
        ++number_;
        return line;
    }
    std::size_t Number() const { return number_; }
    // The line given last ended at the end of the file or at an end mark.
    bool Unterminated() const { return unterminated_; }

private:
    std::ifstream in_;
    bool ended_ = false;
    bool unterminated_ = false;
    std::size_t number_ = 0;
};

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Group by group; a character outside the alphabet stands for 0.
std::string Decode(const std::string& line, std::size_t number)
{
    static const std::array<std::uint32_t, 256> values = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::size_t i = 0; i < kAlphabet.size(); ++i)
            table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint32_t>(i);
        return table;
    }();
    if (line.size() % 4 != 0)
        throw DecodeError(number);
    std::string text;
    text.reserve(line.size() / 4 * 3);
    for (std::size_t i = 0; i < line.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = v << 6 | values[static_cast<unsigned char>(line[i + k])];
        text += static_cast<char>(v >> 16);
        if (line[i + 2] != '=')
            text += static_cast<char>(v >> 8);
        if (line[i + 2] != '=' && line[i + 3] != '=')
            text += static_cast<char>(v);
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// Nothing for the remains of a note still being appended: the last line, unterminated.
std::optional<std::string> ReadDataLine(PhysicalLines& lines)
{
    const std::string line = lines.Next();
    if (lines.Unterminated() && tervalia::MayBeTornNote(line))
        return std::nullopt;
    return Trim(Decode(line, lines.Number()));
}

std::string_view Tag(std::string_view line)
{
    return Chars(line, 1, 2);
}

std::optional<Section> SectionOfTag(std::string_view line)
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

std::vector<std::string>* PaneOf(DayPage& page, Section section)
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

bool NoteDateIsValid(std::string_view day, std::string_view month, std::string_view year)
{
    try {
        tervalia::StrToDate(std::string(day) + "." + std::string(month) + "." + std::string(year));
        return true;
    } catch (const tervalia::ConversionError&) {
        return false;
    }
}

bool Holds(std::string_view line, std::string_view fragment)
{
    return !fragment.empty() && line.find(fragment) != std::string_view::npos;
}

} // namespace

DayPage ScanDay(const std::string& path, std::string_view day, std::string_view month)
{
    DayPage page;
    PhysicalLines lines(path);
    try {
        while (!page.found && !lines.AtEnd()) {
            const std::string line = ReadDataLine(lines).value_or("");
            page.found = Tag(line) == "*D" && Chars(line, 3, 2) == month && Chars(line, 6, 2) == day;
        }
        if (!page.found)
            return page;

        Section section = Section::Celebrations;
        while (!lines.AtEnd()) {
            const std::optional<std::string> read = ReadDataLine(lines);
            if (!read)
                break;
            const std::string& line = *read;
            if (Tag(line) == "*D")
                break;
            if (const auto tagged = SectionOfTag(line)) {
                section = *tagged;
            } else if (section == Section::Sun) {
                page.sun = SunTextsOf(line);
            } else {
                PaneOf(page, section)->push_back(line);
            }
        }
        page.recordRead = true;

        while (!lines.AtEnd()) {
            const std::string line = ReadDataLine(lines).value_or("");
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
    SearchResult result;
    PhysicalLines lines(path);
    Section section = Section::None;
    std::string day, month;
    try {
        while (!lines.AtEnd()) {
            const std::string line = ReadDataLine(lines).value_or("");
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

} // namespace reference
