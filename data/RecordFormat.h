#pragma once
// What the calendar file is made of, in one place: its names, the base64 it is written
// in, the end mark, the tags that give the day records their sections, the note line
// and the year. The window, dorvanta, its check and the sun generator all take these
// from here; the vector kernels derive their tables from them.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tervalia::record {

// The calendar file, and the two files of its conversion: the plain source and the
// encoded output, all in the working folder. Arrays, so that they serve the system
// calls that want a terminated name as well as the code that joins them to a folder.
inline constexpr char kDataFileName[] = "Dorvanta.dat";
inline constexpr char kSourceFileName[] = "Dorvanta.txt";
inline constexpr char kOutputFileName[] = "Dorvanta.ddt";

// Every line of the file is the base64 of one Windows-1251 line, with this alphabet
// for the values 0 to 63 and "=" as its fill.
inline constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kFill = '=';

// A line that begins with this byte ends the file for every reader; no writer writes it.
inline constexpr char kEndMark = 0x1A;

// The calendar's one year: every date of the file and of the window is a day of it.
inline constexpr int kYear = 2010;
// The same as the four digits of a date text's characters 7-10.
inline constexpr std::array<char, 4> kYearDigits = [] {
    std::array<char, 4> digits{};
    for (int i = 3, year = kYear; i >= 0; --i, year /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + year % 10);
    return digits;
}();
inline constexpr std::string_view kYearText(kYearDigits.data(), kYearDigits.size());

// A day record opens with its header line "*Dmm.dd" (the month before the day); a last
// "*D" line that matches no date closes the last record. The lines right after the
// header are the celebrations; a tag line opens each other section.
inline constexpr std::string_view kHeaderTag = "*D";
inline constexpr std::string_view kNameDaysTag = "*I";
inline constexpr std::string_view kHumourTag = "*A";
inline constexpr std::string_view kTechnologyTag = "*T";
inline constexpr std::string_view kSunTag = "*H";
// A note line, "*Cdd.mm text" (the day before the month), after the day records.
inline constexpr std::string_view kNoteTag = "*C";
inline constexpr std::size_t kTagSize = 2;
// The end line: a header whose month and day match no date.
inline constexpr std::string_view kEndLine = "*D00.00";

// A line's tag: its first two characters, or fewer in a shorter line.
constexpr std::string_view TagOf(std::string_view line) noexcept
{
    return line.substr(0, kTagSize);
}

// The month and the day of a header line "*Dmm.dd", two digits each, whatever date they
// make; nothing for a line of another shape. What follows the day is not looked at.
struct HeaderDate {
    int month = 0;
    int day = 0;
};
constexpr std::optional<HeaderDate> HeaderDateOf(std::string_view line) noexcept
{
    const auto digit = [&](std::size_t at) { return line[at] >= '0' && line[at] <= '9'; };
    if (line.size() < 7 || TagOf(line) != kHeaderTag || line[4] != '.' || !digit(2) || !digit(3) || !digit(5) ||
        !digit(6))
        return std::nullopt;
    return HeaderDate{(line[2] - '0') * 10 + (line[3] - '0'), (line[5] - '0') * 10 + (line[6] - '0')};
}

// The sections of a day record, in the order the panes are listed; usable as indexes.
enum class Section { Celebrations, NameDays, Humour, Technology, Sun };
inline constexpr std::size_t kSectionCount = 5;

// The section a tag line of a day record opens ("*D" opens a record's celebrations),
// or nothing for any other line.
constexpr std::optional<Section> SectionOfTag(std::string_view line) noexcept
{
    const std::string_view tag = TagOf(line);
    if (tag == kHeaderTag)
        return Section::Celebrations;
    if (tag == kNameDaysTag)
        return Section::NameDays;
    if (tag == kHumourTag)
        return Section::Humour;
    if (tag == kTechnologyTag)
        return Section::Technology;
    if (tag == kSunTag)
        return Section::Sun;
    return std::nullopt;
}

// The note field takes this many characters, a line break counting two (CR LF).
inline constexpr std::size_t kNoteTextLimit = 128;
// The day-month entry of a note line: "dd.mm".
inline constexpr std::size_t kEntrySize = 5;
// The longest note line the window or the tool writes: the tag, the entry, a blank and
// the note text.
inline constexpr std::size_t kLongestNoteLine = kTagSize + kEntrySize + 1 + kNoteTextLimit;

} // namespace tervalia::record
