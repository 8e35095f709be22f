// The rules for the day-month entry and the note text, without a window: the table the
// window's go-to-date and note writing follow. The window tests keep a row of each
// outcome for what only the window shows (the message, the field emptied, the focus).

#include "Dates.h"
#include "Notes.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>

using namespace tervalia;

namespace {

// Checks the rules for a typed day-month entry and for a note, row by row, with plain strings in
// place of widgets. An entry is first tested for being complete and only then for being a date; a
// note adds the check of its text between those two. The last test fixes the form of the line that
// a note becomes in the data file.
enum class Entry { Incomplete, NoDate, Date, NoInteger };

struct EntryRow {
    std::string name;
    std::string entry;
    Entry outcome;
};

class EntryRules : public testing::TestWithParam<EntryRow> {};

TEST_P(EntryRules, CompleteThenADate)
{
    const EntryRow& row = GetParam();
    const bool complete = EntryIsComplete(row.entry);
    EXPECT_EQ(complete, row.outcome != Entry::Incomplete);
    if (!complete)
        return;
    // Such an entry passes as complete, so the failure shows only when its day is converted, as an
    // exception and not as false.
    if (row.outcome == Entry::NoInteger) {
        EXPECT_THROW(EntryIsADate(row.entry), ConversionError);
        return;
    }
    EXPECT_EQ(EntryIsADate(row.entry), row.outcome == Entry::Date);
}

// Where the blank stands decides the outcome. " 5.03" and "12.0 " are incomplete, "12. 5" counts
// as 12 May, and "1 .05" is complete but its day does not convert. 29.02 is no date because the
// calendar's year, 2010, is not a leap year.
INSTANTIATE_TEST_SUITE_P(Entries, EntryRules, testing::Values(
    EntryRow{"Empty", "  .  ", Entry::Incomplete},
    EntryRow{"BlankMonthEnd", "12.0 ", Entry::Incomplete},
    EntryRow{"BlankDayStart", " 5.03", Entry::Incomplete},
    EntryRow{"LeapDayOfAnotherYear", "29.02", Entry::NoDate},
    EntryRow{"February30", "30.02", Entry::NoDate},
    EntryRow{"April31", "31.04", Entry::NoDate},
    EntryRow{"June31", "31.06", Entry::NoDate},
    EntryRow{"September31", "31.09", Entry::NoDate},
    EntryRow{"November31", "31.11", Entry::NoDate},
    EntryRow{"DayZero", "00.05", Entry::NoDate},
    EntryRow{"Day32", "32.01", Entry::NoDate},
    EntryRow{"MonthZero", "15.00", Entry::NoDate},
    EntryRow{"Month13", "15.13", Entry::NoDate},
    EntryRow{"February28", "28.02", Entry::Date},
    EntryRow{"January31", "31.01", Entry::Date},
    EntryRow{"July31", "31.07", Entry::Date},
    EntryRow{"August31", "31.08", Entry::Date},
    EntryRow{"December31", "31.12", Entry::Date},
    EntryRow{"March8", "08.03", Entry::Date},
    EntryRow{"BlankBeforeTheMonth", "12. 5", Entry::Date},
    EntryRow{"BlankAfterTheDay", "1 .05", Entry::NoInteger}),
    testsupport::CaseName());

struct NoteRow {
    std::string name;
    std::string entry;
    std::string text;
    NoteProblem problem;
    std::string message;
};

class NoteRules : public testing::TestWithParam<NoteRow> {};

// CheckNote reports one problem, the first in the order entry, text, date. The message belongs to
// the problem alone, and None gives an empty one.
TEST_P(NoteRules, FirstProblemAndItsMessage)
{
    const NoteRow& row = GetParam();
    EXPECT_EQ(CheckNote(row.entry, row.text), row.problem);
    EXPECT_EQ(NoteProblemText(row.problem), row.message);
}

// Blanks, line breaks and control characters count as no text. The entry "1 .05" does not throw
// here, since the empty text is reported before the date is looked at.
INSTANTIATE_TEST_SUITE_P(Notes, NoteRules, testing::Values(
    NoteRow{"NoDate", "  .  ", "текст", NoteProblem::NoDate, "Не введёна дата заметки!"},
    NoteRow{"NoText", "08.03", " \r\n  ", NoteProblem::NoText, "Не введён текст заметки!"},
    NoteRow{"ControlCharactersAreNoText", "08.03", "\t\x01\x1f", NoteProblem::NoText, "Не введён текст заметки!"},
    NoteRow{"NoTextComesBeforeTheDateCheck", "1 .05", "", NoteProblem::NoText, "Не введён текст заметки!"},
    NoteRow{"BadDate", "31.04", "текст", NoteProblem::BadDate, "Неверно задана дата заметки!"},
    NoteRow{"Written", "08.03", "текст", NoteProblem::None, ""}),
    testsupport::CaseName());

// Like any failure no check catches, a day that is no integer goes to the error box.
TEST(NoteRules, ADayThatIsNoIntegerThrows)
{
    // With a complete entry and a real text both earlier checks pass, so the date check is reached
    // and its exception comes through.
    EXPECT_THROW(CheckNote("1 .05", "текст"), ConversionError);
}

TEST(NoteLine, TagEntryBlankText)
{
    // The line break inside the text is kept as typed, so one note may span several lines of the
    // file.
    EXPECT_EQ(ComposeNoteLine("08.03", "Купить\r\nцветы"), "*C08.03 Купить\r\nцветы");
}

} // namespace
