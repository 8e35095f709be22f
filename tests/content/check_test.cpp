// dorvanta check: each small fault in an otherwise clean year is found, alone, on its line.

#include "support/CaseName.h"
#include "support/DataFiles.h"
#include "support/Run.h"

#include "Dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using testsupport::RunIn;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

namespace {

const std::string kTool = DORVANTA_PATH;
constexpr long kRecordLines = 10;

// A clean year: ten lines a day, so the record of the k-th day (from 0) begins on
// line 10k + 1; then the end line and one note.
Lines CleanYear()
{
    Lines lines;
    for (tervalia::Date date{2010, 1, 1}; date.year == 2010; date = tervalia::AddDays(date, 1)) {
        const std::string text = tervalia::DateToStr(date);
        lines.insert(lines.end(), {"*D" + text.substr(3, 2) + "." + text.substr(0, 2), "Праздник", "*I", "Иван, Мария", "*A",
                                   "Шутка дня", "*T", "Совет дня", "*H", "08:00 17:00 09:00"});
    }
    lines.insert(lines.end(), {"*D00.00", "*C01.01 Купить ёлку"});
    return lines;
}

// The first line of the record of `header` ("*D03.15").
Lines::iterator RecordOf(Lines& lines, const std::string& header)
{
    return std::find(lines.begin(), lines.end(), header);
}

struct Fault {
    const char* name;
    std::function<void(Lines&)> make;
    std::string finding; // the one line the check prints before its summary; empty when clean
    int status;
};

class DorvantaCheck : public testing::TestWithParam<Fault> {};

TEST_P(DorvantaCheck, FindsTheOneFault)
{
    TempDir dir;
    Lines lines = CleanYear();
    GetParam().make(lines);
    testsupport::WriteDataFile(dir.File("f.dat"), lines);

    const auto ran = RunIn(dir, kTool + " check f.dat");
    EXPECT_EQ(ran.status, GetParam().status) << ran.out << ran.err;
    const std::string summary = GetParam().status ? "f.dat: 1 problem, 0 warnings\n" : "f.dat: 0 problems, 1 warning\n";
    EXPECT_EQ(ran.out, GetParam().finding.empty() ? "f.dat: clean: no problems, no warnings\n"
                                                  : GetParam().finding + "\n" + summary);
    EXPECT_EQ(ran.err, "");
}

void Nothing(Lines&) {}

INSTANTIATE_TEST_SUITE_P(Faults, DorvantaCheck, testing::Values(
    Fault{"CleanYear", Nothing, "", 0},
    Fault{"SunLengthOffByOneMinute", [](Lines& l) { l[9] = "08:00 17:00 09:01"; }, "", 0},
    Fault{"NameDaysThatJustFit",
          [](Lines& l) { l[13] = "Иван, Пётр, Павел, Андрей, Фёдор, Николай, Алексей, Михаил, Сергей, Дмитрий, Георгий, "
                                 "Александр, Константин"; },
          "", 0},
    Fault{"TextBeforeTheFirstRecord", [](Lines& l) { l.insert(l.begin(), "Календарь на 2010 год"); }, "", 0},
    Fault{"MissingDay",
          [](Lines& l) { const auto at = RecordOf(l, "*D03.15"); l.erase(at, at + kRecordLines); },
          "f.dat: no day record for 15.03", 1},
    Fault{"MissingMonth",
          [](Lines& l) { l.erase(l.begin() + 31 * kRecordLines, l.begin() + 59 * kRecordLines); },
          "f.dat: no day records for 01.02 to 28.02", 1},
    Fault{"SecondRecordOfADay",
          [](Lines& l) { l.insert(l.end() - 2, l.begin(), l.begin() + kRecordLines); },
          "f.dat:3651: 01.01: a second day record; the window shows the one on line 1", 1},
    Fault{"HeaderWithText", [](Lines& l) { l[0] = "*D01.01 Новый год"; },
          "f.dat:1: 01.01: header line \"*D01.01 Новый год\" has text after its date that no one reads", 1},
    Fault{"DateOutsideTheYear",
          [](Lines& l) {
              Lines extra(l.begin(), l.begin() + kRecordLines);
              extra[0] = "*D02.30";
              l.insert(l.end() - 2, extra.begin(), extra.end());
          },
          "f.dat:3651: header line \"*D02.30\" is not *DMM.DD with a date of 2010", 1},
    Fault{"EmptyCelebrations", [](Lines& l) { l[11] = ""; }, "f.dat:11: 02.01: the celebrations section is empty", 1},
    Fault{"EmptyHumour", [](Lines& l) { l[15] = " "; }, "f.dat:15: 02.01: the humour section is empty", 1},
    Fault{"MissingTechnology", [](Lines& l) { l.erase(l.begin() + 16, l.begin() + 18); },
          "f.dat:11: 02.01: the technology section is missing", 1},
    Fault{"NoSunLine", [](Lines& l) { l.erase(l.begin() + 19); }, "f.dat:11: 02.01: no sun line", 1},
    Fault{"TwoSunLines", [](Lines& l) { l.insert(l.begin() + 19, "08:00 17:00 09:00"); },
          "f.dat:21: 02.01: a second sun line; the page shows the last one", 1},
    Fault{"SunLineOfAnotherShape", [](Lines& l) { l[19] = "8:00 17:00 09:00"; },
          "f.dat:20: 02.01: sun line \"8:00 17:00 09:00\" is not \"hh:mm hh:mm hh:mm\"", 1},
    Fault{"SunTimeThatIsNoTime", [](Lines& l) { l[19] = "08:00 17:60 09:60"; },
          "f.dat:20: 02.01: sun line \"08:00 17:60 09:60\" holds a time that is no time of day", 1},
    Fault{"DayLengthThatDoesNotAddUp", [](Lines& l) { l[19] = "08:00 17:00 09:02"; },
          "f.dat:20: 02.01: sun line \"08:00 17:00 09:02\": the day length is not sunset minus sunrise", 1},
    Fault{"NoteTagInsideARecord", [](Lines& l) { l[13] = "*C02.01 Не заметка"; },
          "f.dat:14: 02.01: a content line begins with the note tag *C: \"*C02.01 Не заметка\"", 1},
    Fault{"TextAfterASectionTag", [](Lines& l) { l[14] = "*A Юмор"; },
          "f.dat:15: 02.01: the text after the tag *A is shown nowhere", 1},
    Fault{"NoEndLine", [](Lines& l) { l.erase(l.end() - 2, l.end()); }, "f.dat: no end line *D00.00 after the day records", 1},
    Fault{"TextAfterTheEndLine", [](Lines& l) { l.push_back("Забытая строка"); },
          "f.dat:3653: after the end line only note lines may stand, not \"Забытая строка\"", 1},
    Fault{"CelebrationsTooLongForThePane",
          [](Lines& l) { l.insert(l.begin() + 11, 6, "Очень длинное название праздника"); },
          "f.dat:12: warning: 02.01: the celebrations text takes about 13 pane lines and may not fit its pane "
          "(5 lines of 28 characters)",
          0},
    Fault{"NameDaysTooLongForThePane",
          [](Lines& l) { l[13] = "Иван, Пётр, Павел, Андрей, Фёдор, Николай, Алексей, Михаил, Сергей, Дмитрий, Георгий, "
                                 "Александр, Константин, Владимир, Василий"; },
          "f.dat:14: warning: 02.01: the name-day text takes about 6 pane lines and may not fit its pane "
          "(5 lines of 28 characters)",
          0}),
    testsupport::CaseName());

TEST(DorvantaCheckFile, StopsAtALineThatDoesNotDecode)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("f.dat"), CleanYear());
    testsupport::WriteBytes(dir.File("f.dat"), testsupport::ReadBytes(dir.File("f.dat")) + "QUJD=\r\n");
    const auto ran = RunIn(dir, kTool + " check f.dat");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "f.dat:3653: Uneven size in DecodeToStream.\n");
}

struct Call {
    const char* name;
    std::string args;
    int status;
    std::string inErr;
};

class DorvantaCheckCall : public testing::TestWithParam<Call> {};

TEST_P(DorvantaCheckCall, ExitsWithAMessage)
{
    TempDir dir;
    const auto ran = RunIn(dir, kTool + " " + GetParam().args);
    EXPECT_EQ(ran.status, GetParam().status);
    EXPECT_NE(ran.err.find(GetParam().inErr), std::string::npos) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(Calls, DorvantaCheckCall, testing::Values(
    Call{"NoFile", "check", 2, "check: takes one file (see dorvanta check --help)"},
    Call{"TwoFiles", "check a.dat b.dat", 2, "check: takes one file"},
    Call{"MissingFile", "check nothing.dat", 1, "dorvanta: nothing.dat: No such file or directory"}),
    testsupport::CaseName());

} // namespace
