// The dorvanta tool as its users run it.

#include "support/DataFiles.h"
#include "support/Run.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

using testsupport::RunIn;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The path goes into shell command lines without quotes, so it must hold no blanks or characters
// special to the shell.
const std::string kTool = DORVANTA_PATH;

// Written apart from the program's codec, bit by bit, to check it against.
std::string ReferenceEncode(const std::string& bytes)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Holds one character, 0 or 1, for each bit, highest bit of each byte first. "foo" gives 24 of
    // them, four groups of six, and so "Zm9v".
    std::string bits;
    for (const char c : bytes)
        for (int i = 7; i >= 0; --i)
            bits += (static_cast<unsigned char>(c) >> i) & 1 ? '1' : '0';
    // One byte gives 8 bits, filled with zeros to 12, so two letters come out and the last loop
    // adds two = to reach four. Empty input passes all loops untouched and gives an empty string.
    while (bits.size() % 6)
        bits += '0';
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 6)
        out += alphabet[std::stoul(bits.substr(i, 6), nullptr, 2)];
    while (out.size() % 4)
        out += '=';
    return out;
}

std::string ExpectedOutputLine(std::string bytes)
{
    // The cast matters where char is signed: Cyrillic bytes from 0x80 up would be negative, count
    // as at most 0x20 and be trimmed away. Trimming comes before escaping, so a CR or LF at either
    // end disappears, while one inside the line is shown as \r or \n.
    while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) <= 0x20)
        bytes.pop_back();
    while (!bytes.empty() && static_cast<unsigned char>(bytes.front()) <= 0x20)
        bytes.erase(0, 1);
    std::string escaped;
    // Works on the bytes, before decoding: CR, LF and the backslash have the same values in
    // Windows-1251 as in ASCII. Other control bytes, NUL included, are passed on unchanged.
    for (const char c : bytes)
        escaped += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(QByteArray::fromStdString(escaped));
    return text.toStdString() + "\n";
}

TEST(DorvantaDecode, AgreesWithAnIndependentDecoder)
{
    // The fixed seed and plain remainders give the same file on each run and platform, since the
    // standard fixes the sequence of mt19937 but not the results of its distributions.
    std::mt19937 random(2010);
    std::string file, expected;
    for (int i = 0; i < 500; ++i) {
        std::string line(random() % 90, '\0');
        for (auto& c : line)
            c = static_cast<char>(random() % 256);
        // Sometimes two encodings in one line: the fill then stands inside it.
        std::string second;
        // One z encodes as "eg==" and two as "eno=", and the decoder has to go on past fill left
        // by the first encoding. In the other rounds second is empty and adds nothing.
        if (i % 7 == 0)
            second = std::string(1 + random() % 2, 'z');
        // Odd rounds end in CRLF and even ones in LF; the expected output has a plain LF for both.
        file += ReferenceEncode(line) + ReferenceEncode(second) + (i % 2 ? "\r\n" : "\n");
        expected += ExpectedOutputLine(line + second);
    }
    TempDir dir;
    WriteBytes(dir.File("Dorvanta.dat"), file);
    const auto ran = RunIn(dir, kTool + " decode Dorvanta.dat");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, expected);
}

TEST(DorvantaDecode, StopsAtTheBadLineAfterTheLinesBeforeIt)
{
    TempDir dir;
    // The second line is two encodings, "ab" and "a", which decode to "aba". The third has three
    // characters, no whole group of four, so the good line after it must not be printed.
    WriteBytes(dir.File("d.dat"), "Zm9v\r\nYWI=YQ==\r\nYQ=\r\nZm9v\r\n");
    const auto ran = RunIn(dir, kTool + " decode d.dat");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "foo\naba\n");
    EXPECT_EQ(ran.err, "d.dat:3: Uneven size in DecodeToStream.\n");
}

TEST(Dorvanta, ConvertThenDecodeGivesEachLineTrimmed)
{
    TempDir dir;
    WriteBytes(dir.File("Dorvanta.txt"), "  *D01.01\r\n\xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4 \r\n\r\na\\b\n");
    // Without arguments convert reads Dorvanta.txt and writes Dorvanta.ddt. Its source is in
    // Windows-1251 here, while encode reads UTF-8 unless told otherwise. An empty line stays a
    // line of its own, and the single backslash comes back doubled because decode escapes it.
    ASSERT_EQ(RunIn(dir, kTool + " convert").status, 0);
    const auto ran = RunIn(dir, kTool + " decode Dorvanta.ddt");
    EXPECT_EQ(ran.out, "*D01.01\nНовый год\n\na\\\\b\n");
}

TEST(DorvantaEncode, NamesTheLineOfACharacterWithoutAForm)
{
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "Запись\nстрелка → сюда\n");
    WriteBytes(dir.File("out.dat"), "keep me");
    const auto ran = RunIn(dir, kTool + " encode in.txt out.dat");
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("in.txt:2:"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("U+2192"), std::string::npos) << ran.err;
    EXPECT_EQ(testsupport::ReadBytes(dir.File("out.dat")), "keep me") << "a failed run leaves the target alone";
}

TEST(DorvantaEncode, Utf8AndWindows1251GiveTheSameLines)
{
    TempDir dir;
    WriteBytes(dir.File("utf8.txt"), "Новый год\r\n\n");
    WriteBytes(dir.File("cp.txt"), "\xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4\n\n");
    ASSERT_EQ(RunIn(dir, kTool + " encode utf8.txt a.dat").status, 0);
    const auto fromStdin = RunIn(dir, kTool + " encode --cp1251 < cp.txt");
    // "Новый год" is nine bytes in Windows-1251, so it fills twelve letters without any =. The
    // empty line is kept as a bare CRLF, and the output has CRLF whether the source line ended in
    // CRLF or LF.
    EXPECT_EQ(testsupport::ReadBytes(dir.File("a.dat")), "ze7i++kg4+7k\r\n\r\n");
    EXPECT_EQ(fromStdin.out, "ze7i++kg4+7k\r\n\r\n");
}

TEST(DorvantaShow, PrintsThePageInSectionOrder)
{
    TempDir dir;
    auto lines = testsupport::FixtureLines("calendar.txt");
    // One stored line with a real line break and a backslash in it. The page shows them as \r\n
    // and \\, so each printed line remains one entry. The blank after "note" and the tab is the
    // one that follows the day in the stored line.
    lines.push_back("*C01.01 две\r\nстроки\\");
    testsupport::WriteDataFile(dir.File("d.dat"), lines);
    const auto ran = RunIn(dir, kTool + " show d.dat 01.01");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "year\t2010\n"
                       "day\t1\tred\n"
                       "month\tЯнварь\n"
                       "weekday\tПятница\n"
                       "celebrations\tНовый год\n"
                       "celebrations\tНовогодние каникулы\n"
                       "namedays\tИлья, Пётр\n"
                       "humour\t— Что подарить программисту?\n"
                       "humour\t— Клавиатуру без клавиши Caps Lock.\n"
                       "technology\tCtrl+S сохраняет документ.\n"
                       "sun\t08:58 16:06 07:08\n"
                       "note\t Вторая заметка о Рождестве\n"
                       "note\t две\\r\\nстроки\\\\\n");
}

TEST(DorvantaShow, SaysWhenTheDayIsNotDescribedOrALineIsBad)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), {"*D01.01", "Новый год", "*D00.00"});
    auto ran = RunIn(dir, kTool + " show d.dat 02.01");
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err, "Такой день в календаре не описан!\n");
    // Adds a fourth line with three characters in place of four. The page of 01.01 is already
    // complete by then, but show reads on to the end of the file, so the page is printed and the
    // run still ends with 1.
    WriteBytes(dir.File("d.dat"), testsupport::ReadBytes(dir.File("d.dat")) + "Zm9\r\n");
    ran = RunIn(dir, kTool + " show d.dat 01.01");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "year\t2010\nday\t1\tred\nmonth\tЯнварь\nweekday\tПятница\ncelebrations\tНовый год\n");
    EXPECT_EQ(ran.err, "d.dat:4: Uneven size in DecodeToStream.\n");
}

TEST(DorvantaSearch, FindsWhatTheWindowFinds)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), testsupport::FixtureLines("calendar.txt"));
    // The blanks around the word are not searched for: the hit line begins with it. With --line
    // the hit's text follows the day; without it only the day is printed.
    auto ran = RunIn(dir, kTool + " search --line d.dat ' Рождество '");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "07.01\nРождество Христово\n");
    ran = RunIn(dir, kTool + " search d.dat 'Купить цветы'");
    EXPECT_EQ(ran.out, "08.03\n");
    // The calendar has this text with a capital letter, so letter case counts in a search. Finding
    // nothing gives status 3, apart from 1 for failures and 2 for wrong usage.
    ran = RunIn(dir, kTool + " search d.dat 'новый год'");
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err, "Фрагмент не найден!\n");
}

TEST(DorvantaSearch, QuotesAHeaderWithANulWhole)
{
    TempDir dir;
    // A *D header holds the month first and the day second, so the fields NUL 1 and 29 are turned
    // round into "29.\x001.2010". The explicit length, 2 + 1 + 4 = 7, keeps the NUL and what
    // follows it in the string.
    testsupport::WriteDataFile(dir.File("d.dat"), {std::string("*D\0" "1.29", 7), "загадка", "*D00.00"});
    const auto ran = RunIn(dir, kTool + " search d.dat загадка");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "dorvanta: '29.\\x001.2010' is not a valid date\n");
}

struct Usage {
    const char* name;
    std::string args;
    int status;
    // Only has to occur somewhere in stderr. An empty text matches any output, so the help and
    // version cases check the status alone.
    std::string inErr;
};

class DorvantaUsage : public testing::TestWithParam<Usage> {};

TEST_P(DorvantaUsage, ExitsWithAMessageNeverACrash)
{
    // The folder stays empty. The cases that name d.dat and expect 2 therefore also show that
    // arguments are judged before the file is opened, as a missing file would end with 1.
    TempDir dir;
    const auto ran = RunIn(dir, kTool + " " + GetParam().args);
    EXPECT_EQ(ran.status, GetParam().status) << ran.err;
    EXPECT_NE(ran.err.find(GetParam().inErr), std::string::npos) << ran.err;
}

// Status 2 stands for a wrong call and 1 for a call that was right but met a file it could not
// use. The long note has 129 characters, one more than the limit.
INSTANTIATE_TEST_SUITE_P(Calls, DorvantaUsage, testing::Values(
    Usage{"NoCommand", "", 2, "dorvanta: no command given (see dorvanta --help)\n"},
    Usage{"UnknownCommand", "frobnicate", 2, "unknown command 'frobnicate' (see dorvanta --help)"},
    Usage{"DecodeWithoutFile", "decode", 2, "dorvanta: decode: takes one file (see dorvanta decode --help)\n"},
    Usage{"TooManyFiles", "convert a b c", 2, "convert: takes at most two files"},
    // An unknown option is no file name.
    Usage{"UnknownOption", "encode --bogus", 2, "encode: unknown option '--bogus' (see dorvanta encode --help)"},
    Usage{"OptionOfAnotherCommand", "show --line d.dat 01.01", 2, "show: unknown option '--line'"},
    Usage{"MissingFile", "decode nothing.dat", 1, "nothing.dat: No such file or directory"},
    Usage{"Folder", "decode .", 1, ".: Is a directory"},
    Usage{"MissingSource", "encode nothing.txt out.dat", 1, "nothing.txt: No such file or directory"},
    Usage{"ConvertWithoutSource", "convert", 1, "Dorvanta.txt: No such file or directory"},
    Usage{"ShowWithoutDay", "show d.dat", 2, "show: takes a file and a day DD.MM"},
    Usage{"ShowBadDay", "show d.dat 1.1", 2, "DD.MM"},
    // The end line's fields are no day: they would list the notes as celebrations.
    Usage{"ShowNoDayOf2010", "show d.dat 00.00", 2, "a day of 2010"},
    Usage{"ShowThe29thOfFebruary", "show d.dat 29.02", 2, "a day of 2010"},
    Usage{"ShowMissingFile", "show nothing.dat 01.01", 1, "nothing.dat: No such file or directory"},
    Usage{"SearchForeignText", "search d.dat '→'", 2, "Windows-1251"},
    Usage{"NoteWithoutText", "note d.dat 08.03", 2, "note: takes a file, a day DD.MM and a text"},
    Usage{"NoteTooLong", "note d.dat 08.03 " + std::string(129, 'x'), 2, "at most 128 characters"},
    Usage{"Help", "--help", 0, ""},
    Usage{"CommandHelp", "show --help", 0, ""},
    Usage{"Version", "--version", 0, ""}),
    testsupport::CaseName());

TEST(Dorvanta, EachCommandHasItsOwnHelp)
{
    TempDir dir;
    for (const char* command : {"convert", "decode", "encode", "show", "search", "note", "check"}) {
        const auto ran = RunIn(dir, kTool + " " + command + " --help");
        EXPECT_EQ(ran.status, 0) << command;
        EXPECT_TRUE(ran.out.starts_with(std::string("Usage: dorvanta ") + command)) << ran.out;
    }
}

// A note written from the command line goes through the window's own checks, with the
// window's messages, into the same note line through the same appender.
struct NoteCall {
    const char* name;
    // Day first, then month, unlike a *D header. It is stored just as typed, so "12. 5" keeps its
    // blank in the note line.
    std::string entry;
    std::string text; // UTF-8, as typed on the command line
    int status;
    std::string said; // on stdout when written, else on stderr
    std::string stored; // the note line's text after the entry, in UTF-8; empty: nothing stored
};

class DorvantaNote : public testing::TestWithParam<NoteCall> {};

TEST_P(DorvantaNote, WritesAsTheWindowWrites)
{
    TempDir dir;
    const std::string path = dir.File("d.dat");
    testsupport::WriteDataFile(path, testsupport::FixtureLines("calendar.txt"));
    const std::string before = testsupport::ReadBytes(path);
    const NoteCall& call = GetParam();
    // Entry and text stand in single quotes, which let blanks and a real line break through to the
    // tool. A case must therefore hold no single quote itself.
    const auto ran = RunIn(dir, kTool + " note d.dat '" + call.entry + "' '" + call.text + "'");
    EXPECT_EQ(ran.status, call.status) << ran.err;
    EXPECT_EQ(call.status == 0 ? ran.out : ran.err, call.said + "\n");
    const std::string after = testsupport::ReadBytes(path);
    // Covers the refusals with status 1 and those with status 2: in both the calendar has to stay
    // the same byte for byte.
    if (call.stored.empty()) {
        EXPECT_EQ(after, before);
    } else {
        // The old bytes must all be there, with exactly one encoded line and its CRLF after them.
        // A note changes nothing that stands before it.
        EXPECT_EQ(after, before + tervalia::EncodeLine(testsupport::Cp("*C" + call.entry + " " + call.stored)) + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, DorvantaNote, testing::Values(
    NoteCall{"Written", "08.03", "Купить цветы", 0, "Заметка записана!", "Купить цветы"},
    NoteCall{"BlanksAroundKept", "08.03", "  две  ", 0, "Заметка записана!", "  две  "},
    NoteCall{"LineBreaksAsTheFieldStoresThem", "08.03", "раз\nдва", 0, "Заметка записана!", "раз\r\nдва"},
    NoteCall{"MonthWithABlank", "12. 5", "x", 0, "Заметка записана!", "x"},
    // A day that is no day is wrong usage, said in the window's words.
    NoteCall{"NoDate", "  .  ", "x", 2, "Не введёна дата заметки!", ""},
    NoteCall{"HalfADate", "1 .  ", "x", 2, "Не введёна дата заметки!", ""},
    NoteCall{"NoTextComesBeforeABadDate", "31.04", " \n ", 1, "Не введён текст заметки!", ""},
    NoteCall{"BadDate", "31.04", "x", 2, "Неверно задана дата заметки!", ""},
    NoteCall{"DayThatIsNoNumber", "1 .05", "x", 2, "dorvanta: '1 ' is not a valid integer value", ""},
    NoteCall{"NotInWindows1251", "08.03", "→", 1,
             "Заметка не записана: в ней есть знаки, которых нет в кодировке Windows-1251!", ""}),
    testsupport::CaseName());

TEST(DorvantaNote, ReadsBackOnItsPageAndSaysWhyWhenNotWritten)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), testsupport::FixtureLines("calendar.txt"));
    ASSERT_EQ(RunIn(dir, kTool + " note d.dat 08.03 'раз\nдва'").status, 0);
    const auto page = RunIn(dir, kTool + " show d.dat 08.03");
    // The note was given with a bare LF and is shown as \r\n, because it is stored with CRLF. It
    // comes last on the page, as the newest line of the file.
    EXPECT_TRUE(page.out.ends_with("note\t раз\\r\\nдва\n")) << page.out;

    const auto missing = RunIn(dir, kTool + " note nothing.dat 08.03 x");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Заметка не записана: файл nothing.dat не найден!\n");
    // The byte 0x1A is the end mark that the message speaks of. A line of data still follows it,
    // and the tool refuses to append behind such a mark.
    testsupport::WriteBytes(dir.File("hidden.dat"), "Zm9v\r\n\x1a" "Zm9v\r\n");
    const auto hidden = RunIn(dir, kTool + " note hidden.dat 08.03 x");
    EXPECT_EQ(hidden.status, 1);
    EXPECT_NE(hidden.err.find("знак конца файла"), std::string::npos) << hidden.err;
}

// A calendar whose LFs were taken out, ending in an uneven line: no append of ours
// left that, so the note is refused and every byte stays.
TEST(DorvantaNote, RefusesAFileWhoseLineEndsWereLost)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), testsupport::FixtureLines("calendar.txt"));
    std::string bytes = testsupport::ReadBytes(dir.File("d.dat"));
    // Only the CRs are left as line ends. QUJ is three characters, one short of a group of four,
    // and no line end follows it.
    std::erase(bytes, '\n');
    bytes += "QUJ";
    WriteBytes(dir.File("cr.dat"), bytes);
    const auto ran = RunIn(dir, kTool + " note cr.dat 08.03 'моя заметка'");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "Заметка не записана: файл cr.dat кончается оборванной строкой, которую записала не эта "
                       "программа; файл оставлен как есть!\n");
    EXPECT_EQ(testsupport::ReadBytes(dir.File("cr.dat")), bytes);
}

// convert and encode write beside the target and put the result in place only when all
// went well; a link is written through; options may follow the files.
TEST(DorvantaEncode, KeepsTheTargetWhenTheSourceCannotBeRead)
{
    TempDir dir;
    // No Dorvanta.txt is written, so the source is missing while a target already exists. An
    // emptied target would show that it was opened for writing before the source was read.
    WriteBytes(dir.File("Dorvanta.ddt"), "keep me\r\n");
    const auto ran = RunIn(dir, kTool + " convert");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(testsupport::ReadBytes(dir.File("Dorvanta.ddt")), "keep me\r\n");
}

TEST(DorvantaEncode, WritesThroughALink)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    WriteBytes(dir.File("real/out.dat"), "old\r\n");
    // The link's target is relative to the link's own folder. If the new file were put in place
    // under the name link.dat, the link would become a plain file and real/out.dat would still say
    // old.
    std::filesystem::create_symlink("real/out.dat", dir.File("link.dat"));
    WriteBytes(dir.File("in.txt"), "foo\n");
    for (const char* command : {"encode in.txt link.dat", "convert in.txt link.dat"}) {
        const auto ran = RunIn(dir, kTool + " " + command);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.dat"))) << command;
        EXPECT_EQ(testsupport::ReadBytes(dir.File("real/out.dat")), "Zm9v\r\n") << command;
    }
}

// The edges of putting the new file in the target's place. Run as root, the cases that
// need an ordinary user run the tool as "nobody"; the other owner's file needs root.
struct ReplaceCase {
    const char* name;
    bool needsRoot;
    std::string setup;   // shell commands in the folder, before the tool runs
    std::string target;
    // Placed straight before the tool's name, so a command here brings its own semicolon. Any text
    // in this field also makes a run as root switch to the ordinary user.
    std::string asUser;  // shell commands put before the tool: umask, another user
    int status;
    std::string check;   // a shell test in the folder afterwards that must succeed
};

class DorvantaReplace : public testing::TestWithParam<ReplaceCase> {};

// A shell test that the file named after it holds "foo" encoded.
const std::string kEncoded = "printf 'Zm9v\\r\\n' | cmp -s - ";

TEST_P(DorvantaReplace, KeepsWhatTheTargetWasOrSaysWhyNot)
{
    const ReplaceCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root)
        GTEST_SKIP() << "giving a file to another owner needs root";
    TempDir dir;
    // Opened to everyone, as is in.txt below, because user 65534 has to create files in this
    // folder and read the source.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    WriteBytes(dir.File("in.txt"), "foo\n");
    std::filesystem::permissions(dir.File("in.txt"), std::filesystem::perms::all);
    ASSERT_EQ(RunIn(dir, c.setup).status, 0);
    // Root passes over file modes, so a case about modes would prove nothing when run as root. The
    // umask set in the shell is inherited through setpriv by the tool.
    const std::string user = root && !c.asUser.empty() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const auto ran = RunIn(dir, c.asUser + " " + user + kTool + " encode in.txt " + c.target);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    // The check runs as the user of the test, not as the user the tool was given, so it can also
    // read a file of mode 0400 that belongs to someone else when the test is root.
    EXPECT_EQ(RunIn(dir, c.check).status, 0) << c.check << "\n" << ran.err;
    // A pipeline ends with the status of its last command, and grep gives 1 when no line matches.
    // The test thus passes only if no name beginning with .dorvanta is left, after failed runs as
    // well.
    EXPECT_EQ(RunIn(dir, "ls -A | grep -q '^\\.dorvanta'").status, 1) << "a temporary file was left";
}

// A new file asks for 0666, and the umask 0277 leaves 0400 of it, which even its owner cannot open
// again for writing. Replacing a hard-linked target would part its two names, so both must still
// share the old contents. With a name of 250 bytes, a temporary name made by adding more than five
// bytes to it would pass the usual limit of 255.
INSTANTIATE_TEST_SUITE_P(Cases, DorvantaReplace, testing::Values(
    ReplaceCase{"NewTargetUnderARestrictiveUmask", false, "true", "out.dat", "umask 0277;", 0,
                kEncoded + "out.dat && [ $(stat -c %a out.dat) = 400 ]"},
    ReplaceCase{"AnotherOwnersPrivateFile", true, "echo old >out.dat && chown 65534:65534 out.dat && chmod 0600 out.dat",
                "out.dat", "", 0,
                kEncoded + "out.dat && [ \"$(stat -c '%u:%g %a' out.dat)\" = '65534:65534 600' ]"},
    ReplaceCase{"HardLinkedTargetIsRefused", false, "echo old >out.dat && ln out.dat other.dat", "out.dat", "", 1,
                "[ $(cat out.dat) = old ] && [ $(stat -c %h out.dat) = 2 ]"},
    ReplaceCase{"TargetNameOfTheLongestLength", false, "true", std::string(250, 'n'), "", 0,
                kEncoded + std::string(250, 'n')},
    ReplaceCase{"SymbolicLinkLoopIsRefused", false, "ln -s a b && ln -s b a", "a", "", 1,
                "[ -L a ] && [ -L b ]"}),
    testsupport::CaseName());

TEST(DorvantaEncode, OptionsGoAnywhereBeforeTheDoubleDash)
{
    TempDir dir;
    WriteBytes(dir.File("cp.txt"), "\xcd\xee\xe2\xfb\xe9\n");
    // The option stands between the two files and must count as neither. The five bytes of the
    // word are 40 bits, so they give seven letters and one =.
    const auto ran = RunIn(dir, kTool + " encode cp.txt --cp1251 out.dat");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(testsupport::ReadBytes(dir.File("out.dat")), "ze7i++k=\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("--cp1251")));
    WriteBytes(dir.File("--odd"), "foo\n");
    // After the double dash a name that begins with dashes is a file, not an unknown option.
    EXPECT_EQ(RunIn(dir, kTool + " encode -- --odd odd.dat").status, 0);
    EXPECT_EQ(testsupport::ReadBytes(dir.File("odd.dat")), "Zm9v\r\n");
}

TEST(DorvantaEncode, SaysWhereAnEndMarkStoppedTheReading)
{
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "foo\nbar\n\x1a" "baz\nqux\n");
    // The last command shows that a single dash still means standard input after the double dash.
    // The text looked for starts at the colon, since the name before it differs between a file and
    // standard input.
    for (const char* command : {"encode in.txt out.dat", "convert in.txt out.dat", "encode -- - out.dat < in.txt"}) {
        const auto ran = RunIn(dir, kTool + " " + command);
        EXPECT_EQ(ran.status, 0) << command;
        EXPECT_EQ(testsupport::ReadBytes(dir.File("out.dat")), "Zm9v\r\nYmFy\r\n") << command;
        // The mark is a notice and no failure: the two lines before it are written and the status
        // stays 0.
        EXPECT_NE(ran.err.find(":3: an end mark (Ctrl-Z) ends the reading here; 9 bytes from it on were not read"),
                  std::string::npos)
            << command << ": " << ran.err;
    }
}

// The tool in a pipeline: standard input wherever one pass is enough, a lost output
// said, and the terminal's character set both ways.
struct PipeCall {
    const char* name;
    std::string command; // "T" stands for the tool; d.dat is the fixture calendar
    int status;
    std::string inOut; // found in stdout
    std::string inErr; // found in stderr
};

class DorvantaPipe : public testing::TestWithParam<PipeCall> {
public:
    // A Windows-1251 locale of our own: the machine need not have one generated.
    static void SetUpTestSuite()
    {
        // Built once for all cases of the suite, since compiling a locale is slow beside running
        // the tool. It needs the ru_RU source and the CP1251 character map to be installed.
        locales_ = std::make_unique<TempDir>();
        const std::string made = "localedef -i ru_RU -f CP1251 '" + locales_->File("ru_RU.CP1251") + "'";
        ASSERT_EQ(std::system(made.c_str()), 0) << made;
    }
    // Lets go of the folder when the suite ends, not during the destruction of static objects at
    // exit.
    static void TearDownTestSuite() { locales_.reset(); }

protected:
    static std::unique_ptr<TempDir> locales_;
};

std::unique_ptr<TempDir> DorvantaPipe::locales_;

TEST_P(DorvantaPipe, ReadsWritesAndFailsAsATerminalUserExpects)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), testsupport::FixtureLines("calendar.txt"));
    // In braces, so that the command's own redirections are not overridden by RunIn's.
    std::string command = "{ LOCPATH='" + locales_->Path().string() + "'; export LOCPATH; " + GetParam().command + "; }";
    // Puts the tool's path in place of each T that a blank follows, then goes on behind the
    // inserted path, so nothing within it is replaced. A command must hold no other T before a
    // blank.
    for (std::size_t at = 0; (at = command.find("T ", at)) != std::string::npos; at += kTool.size())
        command.replace(at, 1, kTool);
    const auto ran = RunIn(dir, command);
    EXPECT_EQ(ran.status, GetParam().status) << ran.err;
    EXPECT_NE(ran.out.find(GetParam().inOut), std::string::npos) << ran.out;
    EXPECT_NE(ran.err.find(GetParam().inErr), std::string::npos) << ran.err;
    // Looking for an empty text succeeds in any output, so a case without an expected message
    // needs this second check that stderr is empty.
    if (GetParam().inErr.empty()) {
        EXPECT_EQ(ran.err, "");
    }
}

// On Linux each write to /dev/full fails with this error. Output that is buffered may meet it only
// when flushed at the end, so the tool has to notice a failure there too and exit with 1.
const std::string kFull = "standard output: No space left on device\n";
const std::string kHit = "07.01\nРождество Христово\n";

// The check cases end with 1 on this calendar, and its report on stdout names the input as it was
// given, or as standard input for a dash. 3<&0 makes descriptor 3 a copy of the pipe. The octal
// escapes spell the search word in Windows-1251 bytes, and the hit must come back in the same
// character set. A locale that does not exist, C and POSIX all leave the tool with UTF-8.
INSTANTIATE_TEST_SUITE_P(Calls, DorvantaPipe, testing::Values(
    PipeCall{"DecodeReadsADash", "cat d.dat | T decode -", 0, "\nРождество Христово\n", ""},
    PipeCall{"ShowReadsAPipeByItsName", "cat d.dat | T show /dev/stdin 01.01", 0, "sun\t08:58 16:06 07:08\n", ""},
    PipeCall{"SearchReadsADash", "T search --line - ' Рождество ' < d.dat", 0, kHit, ""},
    PipeCall{"CheckReadsADash", "cat d.dat | T check -", 1, "standard input: ", ""},
    PipeCall{"CheckReadsAGivenDescriptor", "cat d.dat | T check /dev/fd/3 3<&0", 1, "/dev/fd/3: ", ""},
    PipeCall{"EncodeReadsAPipeByItsName", "printf 'foo\\n' | T encode /dev/stdin", 0, "Zm9v\r\n", ""},
    PipeCall{"ABadLineOfStandardInput", "printf 'Zm9\\r\\n' | T decode -", 1, "",
             "standard input:1: Uneven size in DecodeToStream.\n"},
    PipeCall{"DecodeToAFullDevice", "T decode d.dat >/dev/full", 1, "", kFull},
    PipeCall{"ShowToAFullDevice", "T show d.dat 01.01 >/dev/full", 1, "", kFull},
    PipeCall{"SearchToAFullDevice", "T search d.dat Рождество >/dev/full", 1, "", kFull},
    PipeCall{"CheckToAFullDevice", "T check d.dat >/dev/full", 1, "", kFull},
    PipeCall{"EncodeToAFullDevice", "echo foo | T encode >/dev/full", 1, "", kFull},
    PipeCall{"HelpToAFullDevice", "T --help >/dev/full", 1, "", kFull},
    PipeCall{"CommandHelpToAFullDevice", "T show --help >/dev/full", 1, "", kFull},
    PipeCall{"AnImpossibleDayToShow", "T show d.dat 31.04", 2, "", "a day of 2010"},
    PipeCall{"AnImpossibleDayToNote", "T note d.dat 31.02 x", 2, "", "Неверно задана дата заметки!\n"},
    // "Рождество" typed in a Windows-1251 terminal, and the hit line printed for it.
    PipeCall{"ArgumentsInTheTerminalsCharset",
             "LC_ALL=ru_RU.CP1251 T search --line d.dat \"$(printf '\\320\\356\\346\\344\\345\\361\\362\\342\\356')\"", 0,
             "07.01\n\xd0\xee\xe6\xe4\xe5\xf1\xf2\xe2\xee \xd5\xf0\xe8\xf1\xf2\xee\xe2\xee\n", ""},
    PipeCall{"MessagesInTheTerminalsCharset", "LC_ALL=ru_RU.CP1251 T show d.dat 02.02", 3, "",
             "\xd2\xe0\xea\xee\xe9 \xe4\xe5\xed\xfc"},
    PipeCall{"UnknownLocaleKeepsUtf8", "LC_ALL=xx_XX.UTF-8 T search --line d.dat Рождество", 0, kHit, ""},
    PipeCall{"CLocaleKeepsUtf8", "LC_ALL=C T search --line d.dat Рождество", 0, kHit, ""},
    PipeCall{"PosixLocaleKeepsUtf8", "LC_ALL=POSIX T show d.dat 01.01", 0, "celebrations\tНовый год\n", ""}),
    testsupport::CaseName());

// A hit line is kept to its first 64 KiB, with the mark, however long it is: short of
// the reader's buffer as past it.
TEST(DorvantaSearch, KeepsTheFirst64KiBOfAnyLongHitLine)
{
    constexpr std::size_t kKept = 64 * 1024;
    // The first size fits exactly and must come back whole without the mark; one byte more is
    // already cut.
    for (const std::size_t size : {kKept, kKept + 1, std::size_t{80000}, std::size_t{98302}, std::size_t{200000}}) {
        TempDir dir;
        // The word has four letters, one byte each in Windows-1251 but two in UTF-8. The stored
        // line thus has exactly size bytes, though this string is four longer.
        const std::string line = "клад" + std::string(size - 4, 'x');
        testsupport::WriteDataFile(dir.File("d.dat"), {"*D03.08", line});
        const auto ran = RunIn(dir, kTool + " search --line d.dat клад");
        EXPECT_EQ(ran.status, 0) << ran.err;
        // For 65537 the word and 65532 of the 65533 x are kept, 65536 in all, and the mark comes
        // on top of them.
        const std::string expected = size > kKept ? "клад" + std::string(kKept - 4, 'x') + "…" : line;
        // Compares inside EXPECT_TRUE, so a mismatch prints two sizes and not two strings of 64
        // KiB or more.
        EXPECT_TRUE(ran.out == "08.03\n" + expected + "\n") << size << " bytes gave " << ran.out.size() << " bytes";
    }
}

} // namespace
