// The day page and the search as the data layer reads them from a file.

#include "DataErrors.h"
#include "LineReader.h"
#include "Scans.h"
#include "support/CaseName.h"
#include "support/DataFiles.h"
#include "support/ReaderHooks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tervalia;
using testsupport::Cp;
using testsupport::TempDir;
using testsupport::WriteDataFile;
using Lines = std::vector<std::string>;

namespace {

Lines CpLines(const Lines& utf8)
{
    Lines out;
    for (const auto& line : utf8)
        out.push_back(testsupport::Cp(line));
    return out;
}

class DayScan : public testing::Test {
protected:
    void SetUp() override { WriteDataFile(path, testsupport::FixtureLines("calendar.txt")); }
    TempDir dir;
    std::string path = dir.File("Dorvanta.dat");
};

TEST_F(DayScan, RoutesSectionsAndCollectsNotesAfterTheRecord)
{
    const DayPage page = ScanDay(path, "01", "01");
    EXPECT_TRUE(page.found && page.recordRead);
    EXPECT_EQ(page.celebrations, CpLines({"Новый год", "Новогодние каникулы"}));
    EXPECT_EQ(page.nameDays, CpLines({"Илья, Пётр"}));
    EXPECT_EQ(page.humour, CpLines({"— Что подарить программисту?", "— Клавиатуру без клавиши Caps Lock."}));
    EXPECT_EQ(page.technology, CpLines({"Ctrl+S сохраняет документ."}));
    ASSERT_TRUE(page.sun);
    EXPECT_EQ(page.sun->sunrise, "08:58");
    EXPECT_EQ(page.sun->sunset, "16:06");
    EXPECT_EQ(page.sun->length, "07:08");
    EXPECT_EQ(page.notes, CpLines({" Вторая заметка о Рождестве"}));
    EXPECT_FALSE(page.error);
}

TEST_F(DayScan, TheLastSunLineWinsAndEmptySectionsStayEmpty)
{
    const DayPage page = ScanDay(path, "06", "01");
    EXPECT_TRUE(page.nameDays.empty());
    EXPECT_EQ(page.humour, CpLines({"Шутка шестого января"}));
    ASSERT_TRUE(page.sun);
    EXPECT_EQ(page.sun->sunrise + page.sun->sunset + page.sun->length, "08:5716:1107:14");
}

TEST_F(DayScan, TagLineTextIsShownNowhere)
{
    const DayPage page = ScanDay(path, "07", "01");
    EXPECT_EQ(page.technology, CpLines({"Резервные копии делайте заранее."}));
    EXPECT_FALSE(page.sun);
}

TEST_F(DayScan, HeaderKeepsTheMonthFirstAndNotesTheDayFirst)
{
    const DayPage march8 = ScanDay(path, "08", "03");
    EXPECT_EQ(march8.celebrations, CpLines({"Международный женский день"}));
    EXPECT_EQ(march8.notes, CpLines({" Купить цветы"}));
    const DayPage august3 = ScanDay(path, "03", "08");
    EXPECT_EQ(august3.celebrations, CpLines({"Третье августа, Рождество котиков"}));
    EXPECT_EQ(august3.notes, CpLines({" Заметка на третье августа"}));
}

TEST_F(DayScan, AMissingDayOrFileIsNotFound)
{
    for (const auto& [file, day, month] : {std::tuple{path, "06", "03"}, std::tuple{path, " 5", "12"},
                                           std::tuple{dir.File("nothing.dat"), "01", "01"}}) {
        const DayPage page = ScanDay(file, day, month);
        EXPECT_FALSE(page.found);
        EXPECT_FALSE(page.error);
        EXPECT_TRUE(page.celebrations.empty() && page.notes.empty());
    }
}

TEST(DayScanFile, ALastRecordRunsToTheEndAndTakesInTheNotes)
{
    TempDir dir;
    WriteDataFile(dir.File("d"), {"*D12.31", "Канун", "*C31.12 Заметка"});
    const DayPage page = ScanDay(dir.File("d"), "31", "12");
    EXPECT_TRUE(page.recordRead);
    EXPECT_EQ(page.celebrations, CpLines({"Канун", "*C31.12 Заметка"}));
    EXPECT_TRUE(page.notes.empty());
}

TEST(DayScanFile, NotesKeepTheirInnerBreaksAndLoseTrailingOnes)
{
    TempDir dir;
    WriteDataFile(dir.File("d"), {"*D03.15", "*D00.00", "*C15.03 Сдать отчёт\r\nПозвонить в банк\r\n  ", "  *C15.03   x"});
    const DayPage page = ScanDay(dir.File("d"), "15", "03");
    EXPECT_EQ(page.notes, CpLines({" Сдать отчёт\r\nПозвонить в банк", "   x"}));
}

TEST(DayScanFile, ShortLinesGiveShortFields)
{
    TempDir dir;
    WriteDataFile(dir.File("d"), {"*D01.0", "*D01.01", "*H", "07:20 18:25", "*D00.00", "*C01.0", "*C01.01"});
    const DayPage page = ScanDay(dir.File("d"), "01", "01");
    ASSERT_TRUE(page.found && page.sun);
    EXPECT_EQ(page.sun->sunset, "18:25");
    EXPECT_EQ(page.sun->length, "");
    EXPECT_EQ(page.notes, Lines{""});
}

TEST(DayScanFile, ABadLineStopsTheReadingAndKeepsWhatCameBefore)
{
    TempDir dir;
    const std::string path = dir.File("d");
    WriteDataFile(path, {"*D01.01", "Новый год", "*A", "шутка"});
    testsupport::WriteBytes(path, testsupport::ReadBytes(path) + "Zm9\r\n" + EncodeLine("*T") + "\r\n");
    const DayPage page = ScanDay(path, "01", "01");
    EXPECT_TRUE(page.found);
    EXPECT_FALSE(page.recordRead);
    EXPECT_EQ(page.celebrations, CpLines({"Новый год"}));
    ASSERT_TRUE(page.error);
    EXPECT_EQ(page.error->line(), 5u);
    EXPECT_STREQ(page.error->what(), "Uneven size in DecodeToStream.");
}

// Lines longer than the reader's buffer: a header behind blanks, a tag line with a long
// title, a long content line, a long note of the day and one of another day, and a
// long bad line. The page is read as if they were short.
TEST(DayScanFile, LinesLongerThanTheReadersBufferReadAsShortOnes)
{
    const std::string blanks(300 * 1024, ' ');
    const std::string text(300 * 1024, 'x');
    TempDir dir;
    const std::string path = dir.File("d");
    const auto line = [](const std::string& logical) { return EncodeLine(logical) + "\r\n"; };
    const std::string bytes = line(blanks + "*D03.08 x") + line("*T" + text) + line("tip " + text + blanks) +
                              line("*D00.00") + line("*C09.03 " + text) + line(blanks + "*C08.03 " + text + blanks) +
                              line("*C08.03 short");
    testsupport::WriteBytes(path, bytes);
    const DayPage page = ScanDay(path, "08", "03");
    ASSERT_TRUE(page.found && page.recordRead && !page.error);
    EXPECT_EQ(page.technology, Lines{"tip " + text});
    EXPECT_EQ(page.notes, (Lines{" " + text, " short"}));

    testsupport::WriteBytes(path, bytes + EncodeLine(text) + "Q\r\n" + line("*C08.03 after"));
    const DayPage bad = ScanDay(path, "08", "03");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->line(), 8u);
    EXPECT_EQ(bad.notes, (Lines{" " + text, " short"}));
}

// The remains of a note still being appended (or whose writer was killed) at the end
// of the file: not shown and no error, decodable or not, at any buffer width; any other
// last line without terminator is read as usual.
struct Tail {
    const char* name;
    std::string tail;
    Lines notes;
    bool error;
};

class LastLine : public testing::TestWithParam<Tail> {};

TEST_P(LastLine, ANoteStillBeingWrittenIsNotThereYet)
{
    TempDir dir;
    const std::string path = dir.File("d");
    const auto line = [](const std::string& logical) { return EncodeLine(logical) + "\r\n"; };
    testsupport::WriteBytes(path, line("*D03.08 x") + line("*D00.00") + line("*C08.03 before") + GetParam().tail);
    for (const std::size_t width : {std::size_t{0}, std::size_t{8}}) {
        const testsupport::ReaderHooks hooks(width);
        const DayPage page = ScanDay(path, "08", "03");
        const SearchResult search = ScanSearch(path, "after", "2010");
        EXPECT_EQ(page.notes, GetParam().notes) << width;
        EXPECT_EQ(page.error.has_value(), GetParam().error) << width;
        EXPECT_EQ(search.error.has_value(), GetParam().error) << width;
        EXPECT_EQ(search.hit.has_value(), GetParam().notes.size() > 1) << width;
    }
}

const std::string kAfter = EncodeLine("*C08.03 after");

INSTANTIATE_TEST_SUITE_P(Tails, LastLine, testing::Values(
    Tail{"WholeNote", kAfter + "\r\n", {" before", " after"}, false},
    Tail{"NoteWithoutItsLineEnd", kAfter, {" before"}, false},
    Tail{"NoteCutShort", kAfter.substr(0, 11), {" before"}, false},
    Tail{"NoteCutBeforeItsLf", kAfter + "\r", {" before"}, false},
    Tail{"NoteCutBeforeEndMarks", kAfter.substr(0, 6) + "\x1a", {" before"}, false},
    Tail{"OtherLineCutShort", EncodeLine("after").substr(0, 6), {" before"}, true},
    Tail{"NoteLongerThanOursCutShort", EncodeLine("*C08.03 " + std::string(200, 'x')).substr(0, 201), {" before"}, true}),
    testsupport::CaseName());

// A line broken by runs of lone CRs reaches the scan in pieces shorter than a base64
// group when the reader's buffer is small; the groups must be put together across them.
// (Found by the fuzzer: such a piece once dropped the characters carried over to it.)
TEST(DayScanFile, LinesInPiecesShorterThanAGroupReadAsWhole)
{
    TempDir dir;
    const std::string path = dir.File("d");
    std::string bytes;
    for (const char* logical : {"*D03.08 x", "*T", "tip", "*D00.00", "*C08.03 note"}) {
        for (const char c : EncodeLine(logical))
            bytes += std::string(1, c) + std::string(9, '\r');
        bytes += "\r\n";
    }
    testsupport::WriteBytes(path, bytes);
    const testsupport::ReaderHooks hooks(8);
    const DayPage page = ScanDay(path, "08", "03");
    ASSERT_TRUE(page.found && page.recordRead && !page.error);
    EXPECT_EQ(page.technology, Lines{"tip"});
    EXPECT_EQ(page.notes, Lines{" note"});
}

struct Search {
    const char* name;
    std::string fragment;
    std::optional<std::pair<std::string, std::string>> hit; // day, month
};

class SearchScan : public testing::TestWithParam<Search> {};

TEST_P(SearchScan, FindsTheFirstDayInFileOrder)
{
    TempDir dir;
    WriteDataFile(dir.File("d"), testsupport::FixtureLines("calendar.txt"));
    const SearchResult result = ScanSearch(dir.File("d"), Cp(GetParam().fragment), "2010");
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.hit.has_value(), GetParam().hit.has_value());
    if (result.hit) {
        EXPECT_EQ(result.hit->day, GetParam().hit->first);
        EXPECT_EQ(result.hit->month, GetParam().hit->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, SearchScan, testing::Values(
    Search{"FirstOfSeveralDays", "Рождество", std::pair{"07", "01"}},
    Search{"NameDaySection", "Тарас", std::pair{"10", "03"}},
    Search{"HumourSection", "Caps Lock", std::pair{"01", "01"}},
    Search{"InnerBlanksMustMatch", "женский день", std::pair{"08", "03"}},
    Search{"CaseMatters", "новый год", std::nullopt},
    Search{"NotAcrossLines", "год Новогодние", std::nullopt},
    Search{"NotInHeaders", "03.08", std::nullopt},
    Search{"NotInTagLines", "Заголовок", std::nullopt},
    Search{"NotInTheSunSection", "18:25", std::nullopt},
    Search{"NotBeforeTheFirstHeader", "перед первым", std::nullopt},
    Search{"OnlyInANoteOpensTheNotesDay", "Купить цветы", std::pair{"08", "03"}},
    Search{"NoteTextFromItsNinthCharacter", "08.03 Купить", std::nullopt},
    Search{"Empty", "", std::nullopt}),
    testsupport::CaseName());

TEST(SearchScanFile, PassesOverNotesWithoutAValidDate)
{
    TempDir dir;
    WriteDataFile(dir.File("d"), {"*D00.00", "*C30.02 клад", "*C31.04 клад", "*Cab.05 клад", "*C12. 5 клад"});
    const SearchResult result = ScanSearch(dir.File("d"), Cp("клад"), "2010");
    ASSERT_TRUE(result.hit);
    EXPECT_EQ(result.hit->day, "12");
    EXPECT_EQ(result.hit->month, " 5");
    EXPECT_TRUE(result.hit->inNote);
}

TEST(SearchScanFile, ABadLineEndsTheSearch)
{
    TempDir dir;
    WriteDataFile(dir.File("d"), {"*D01.01", "Новый год"});
    testsupport::WriteBytes(dir.File("d"), testsupport::ReadBytes(dir.File("d")) + "abcde\r\n" +
                                               EncodeLine(Cp("клад")) + "\r\n");
    const SearchResult result = ScanSearch(dir.File("d"), Cp("клад"), "2010");
    EXPECT_FALSE(result.hit);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line(), 3u);
    EXPECT_TRUE(ScanSearch(dir.File("d"), "", "2010").error) << "an empty fragment still reads the whole file";
}

// Lines longer than the reader's buffer are searched in pieces as the reader skims them:
// what the search finds is what it would find in the line whole.
struct LongSearch {
    const char* name;
    std::string line;     // logical, Windows-1251 bytes
    std::string fragment; // Windows-1251 bytes
    bool found;
};

class SearchInALongLine : public testing::TestWithParam<LongSearch> {};

TEST_P(SearchInALongLine, FindsWhatTheWholeLineHolds)
{
    TempDir dir;
    const std::string path = dir.File("d");
    testsupport::WriteBytes(path, EncodeLine("*D03.08") + "\r\n" + EncodeLine(GetParam().line) + "\r\n");
    const testsupport::ReaderHooks hooks(4096);
    const SearchResult result = ScanSearch(path, GetParam().fragment, "2010");
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.hit.has_value(), GetParam().found);
    if (result.hit) {
        EXPECT_EQ(result.hit->day + "." + result.hit->month, "08.03");
    }
}

const std::string kLong(20000, 'x');
const std::string kTreasure = Cp("клад");

INSTANTIATE_TEST_SUITE_P(Lines, SearchInALongLine, testing::Values(
    LongSearch{"AtTheStart", kTreasure + kLong, kTreasure, true},
    LongSearch{"AtTheEnd", kLong + kTreasure, kTreasure, true},
    // Every place around the joins of the pieces the reader hands over.
    LongSearch{"AcrossJoins", [] {
        std::string line;
        for (std::size_t i = 0; i < 40; ++i)
            line += std::string(1000 + i, 'x') + kTreasure;
        return line; }(), kTreasure + std::string(1001, 'x') + kTreasure, true},
    LongSearch{"Nowhere", kLong, kTreasure, false},
    LongSearch{"InANote", "*C08.03 " + kLong + kTreasure, kTreasure, true},
    LongSearch{"NotInANotesDate", "*C08.03 " + kLong, "08.03", false},
    LongSearch{"NotInTheBlanksTrimmingTakes", kLong + "z   " + std::string(20000, ' '), "z ", false},
    LongSearch{"InBlanksBeforeMoreText", kLong + "z   " + std::string(20000, ' ') + "y", "z ", true},
    LongSearch{"NotInATagLine", "*T" + kLong + kTreasure, kTreasure, false}),
    testsupport::CaseName());

TEST(SearchScanFile, ALongLinesHitKeepsOnlyTheStartOfTheLine)
{
    TempDir dir;
    const std::string path = dir.File("d");
    const std::string line = std::string(1 << 20, 'x') + Cp("клад"); // longer than the reader's buffer
    testsupport::WriteBytes(path, EncodeLine("*D03.08") + "\r\n" + EncodeLine(line) + "\r\n");
    const SearchResult result = ScanSearch(path, Cp("клад"), "2010");
    ASSERT_TRUE(result.hit);
    EXPECT_TRUE(result.hit->lineCut);
    EXPECT_TRUE(line.starts_with(result.hit->line));
    EXPECT_LT(result.hit->line.size(), line.size());
}

// Another program cuts the file while a page or a search reads it: what was read stays,
// but the reading says that the file shrank, so no one takes the page for whole.
TEST(ScanFile, AFileCutWhileReadEndsWithTheShrinking)
{
    TempDir dir;
    const std::string path = dir.File("d");
    Lines lines = testsupport::FixtureLines("calendar.txt");
    for (int i = 0; i < 20000; ++i)
        lines.push_back("*C08.03 заметка номер " + std::to_string(i));
    WriteDataFile(path, lines);
    int fills = 0;
    const auto cutOnTheSecondFill = [&] {
        if (++fills == 2) {
            ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
        }
    };
    const testsupport::ReaderHooks hooks(64 * 1024, cutOnTheSecondFill);
    const DayPage page = ScanDay(path, "08", "03");
    fills = 0;
    WriteDataFile(path, lines);
    const SearchResult search = ScanSearch(path, Cp("нигде нет"), "2010");

    EXPECT_EQ(page.readError, make_error_code(DataErrc::FileShrank));
    EXPECT_LT(page.notes.size(), 20000u);
    EXPECT_FALSE(page.error);
    EXPECT_EQ(search.readError, make_error_code(DataErrc::FileShrank));
    EXPECT_FALSE(search.hit);
}

} // namespace
