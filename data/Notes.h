#pragma once
// Writing a note: the checks of what was typed, the note line the window appends, and
// the texts the window shows. Here, so that the window, the tool and the tests share them.

#include "RecordFormat.h"

#include <string>
#include <string_view>
#include <system_error>

namespace tervalia {

// The day-month entry as the date field gives it: five characters "dd.mm", blanks for
// the empty places. The first stage of its check: complete, five characters once trimmed.
bool EntryIsComplete(std::string_view entry);
// The second stage: the day before the first "." and the two characters after it as a
// month make a day of the calendar's year. Day or month texts that are no integers throw ConversionError.
bool EntryIsADate(std::string_view entry);

// What keeps a note from being written, in the order the checks run: no complete date,
// a text of blanks and line breaks only (codes below 33), a date that is no day of the
// year. The text may be Windows-1251 or UTF-8: only its bytes below 33 count as blank.
// Throws ConversionError, as EntryIsADate does, when the entry is complete and the text
// is not blank but the day or month text is no integer: like any failure no check
// catches, the window reports it in its error box.
enum class NoteProblem { None, NoDate, NoText, BadDate };
NoteProblem CheckNote(std::string_view entry, std::string_view text);

// The texts the window shows, in UTF-8.
std::string_view NoteProblemText(NoteProblem problem);
inline constexpr std::string_view kNoteWrittenText = "Заметка записана!";
inline constexpr std::string_view kNoteNotInCp1251Text =
    "Заметка не записана: в ней есть знаки, которых нет в кодировке Windows-1251!";
// "Заметка не записана: <why>!".
std::string NoteNotWrittenText(std::error_code error, std::string_view fileName);

// The note tag, the day-month entry as read from the date field (not trimmed), one blank and
// the note text as the field returns it: the page of the entry's day lists the note
// from that blank on.
std::string ComposeNoteLine(std::string_view entry, std::string_view text);

// Whether the first characters of an encoded line (CRs dropped; any number of them)
// are those of an encoded note line.
bool StartsAsNoteLine(std::string_view encodedHead);
// The length of the encoding of a text of `bytes` bytes.
constexpr std::size_t EncodedSize(std::size_t bytes) noexcept
{
    return (bytes + 2) / 3 * 4;
}
// Whether a last line without its terminator (CRs dropped) may be what is left of an
// append of a note line of at most `longest` characters that was cut short: it starts
// as a note line and is no longer than that one's encoding. Such a line was never
// reported written; the next append takes it away and no reader shows it.
bool MayBeTornNote(std::string_view encoded, std::size_t longest = record::kLongestNoteLine);
// The same for a line known only by its length and its first characters.
bool MayBeTornNote(std::size_t characters, std::string_view head, std::size_t longest = record::kLongestNoteLine);

} // namespace tervalia
