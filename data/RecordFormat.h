#pragma once
// What the calendar file is made of, in one place: its names, the base64 it is written
// in, the end mark, the tags that give the day records their sections, the note line
// and the year. The window, dorvanta, its check and the sun generator all take these
// from here; the vector kernels derive their tables from them.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tervalia::record {

// The calendar file, and the two files of its conversion: the plain source and the
// encoded output, all in the working folder.
inline constexpr std::string_view kDataFileName = "Dorvanta.dat";
inline constexpr std::string_view kSourceFileName = "Dorvanta.txt";
inline constexpr std::string_view kOutputFileName = "Dorvanta.ddt";

// Every line of the file is the base64 of one Windows-1251 line, with this alphabet
// for the values 0 to 63 and "=" as its fill.
inline constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kFill = '=';

// A line that begins with this byte ends the file for every reader; no writer writes it.
inline constexpr char kEndMark = 0x1A;

// The calendar's one year: every date of the file and of the window is a day of it.
inline constexpr int kYear = 2010;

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

enum class Section { None, Celebrations, NameDays, Humour, Technology, Sun };

// The section a tag line of a day record opens ("*D" opens a record's celebrations),
// or nothing for any other line.
constexpr std::optional<Section> SectionOfTag(std::string_view line) noexcept
{
    const std::string_view tag = line.substr(0, kTagSize);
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
