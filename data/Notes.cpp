/*
 * Checks a typed note, builds the line that stores it, and recognises what an interrupted append
 * leaves behind. CheckNote runs the two entry checks around the text check, and NoteProblemText
 * words its result. ComposeNoteLine does no checking of its own, so callers check first. Readers
 * pass an unterminated last line to MayBeTornNote, which relies on StartsAsNoteLine.
 */
#include "Notes.h"

#include "Codec.h"
#include "Dates.h"
#include "FileFailures.h"
#include "TextRules.h"

#include <algorithm>

namespace tervalia {

bool EntryIsComplete(std::string_view entry)
{
    return TrimControl(entry).size() >= record::kEntrySize;
}

bool EntryIsADate(std::string_view entry)
{
    // Without a "." the day text is empty and fails to convert, as in a foreign locale.
    const std::size_t dot = entry.find('.');
    const std::string_view dayText = dot == std::string_view::npos ? std::string_view() : entry.substr(0, dot);
    const std::string_view monthText = dot == std::string_view::npos ? std::string_view() : entry.substr(dot + 1, 2);
    const int day = StrToInt(dayText);
    const int month = StrToInt(monthText);
    return IsValidDate(record::kYear, month, day);
}

NoteProblem CheckNote(std::string_view entry, std::string_view text)
{
    if (!EntryIsComplete(entry))
        return NoteProblem::NoDate;
    // Empty text counts as blank too. Standing before the date check, this reports NoText even for
    // an entry whose conversion would throw.
    if (std::all_of(text.begin(), text.end(), IsBlankOrControl))
        return NoteProblem::NoText;
    if (!EntryIsADate(entry))
        return NoteProblem::BadDate;
    return NoteProblem::None;
}

std::string_view NoteProblemText(NoteProblem problem)
{
    switch (problem) {
    case NoteProblem::NoDate: return "Не введёна дата заметки!";
    case NoteProblem::NoText: return "Не введён текст заметки!";
    case NoteProblem::BadDate: return "Неверно задана дата заметки!";
    case NoteProblem::None: break;
    }
    return {};
}

std::string NoteNotWrittenText(std::error_code error, std::string_view fileName)
{
    return "Заметка не записана: " + DescribeFileFailure(error, fileName) + "!";
}

std::string ComposeNoteLine(std::string_view entry, std::string_view text)
{
    std::string line;
    // The 1 is the blank between entry and text.
    line.reserve(record::kNoteTag.size() + entry.size() + 1 + text.size());
    line.append(record::kNoteTag).append(entry).append(" ").append(text);
    return line;
}

bool StartsAsNoteLine(std::string_view encodedHead)
{
    constexpr std::string_view tag = record::kNoteTag;
    static const std::string encodedTag = EncodeLine(tag);
    // The tag fills the first two characters and part of the third; a third character
    // alone is closed with a fill character, which then drops its leftover bits.
    if (encodedHead.size() < encodedTag.size() - 1)
        return encodedTag.starts_with(encodedHead);
    // Four characters decode to three bytes, enough to hold the two-byte tag whatever follows it.
    std::string group(encodedHead.substr(0, 4));
    if (group.size() == 3)
        group += '=';
    return DecodeLine(group).starts_with(tag);
}

bool MayBeTornNote(std::size_t characters, std::string_view head, std::size_t longest)
{
    // An empty head passes StartsAsNoteLine, so a length of zero is ruled out here. With the
    // default 136-byte longest line the limit is (136 + 2) / 3 * 4 = 184 characters.
    return characters > 0 && characters <= EncodedSize(longest) && StartsAsNoteLine(head);
}

bool MayBeTornNote(std::string_view encoded, std::size_t longest)
{
    return MayBeTornNote(encoded.size(), encoded, longest);
}

} // namespace tervalia
