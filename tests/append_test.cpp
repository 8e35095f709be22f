#include "Codec.h"
#include "DataErrors.h"
#include "DataFile.h"
#include "Notes.h"
#include "support/Privileges.h"
#include "support/TempDir.h"
#include "support/TinyDisk.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tervalia;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const std::string kNote = "*C08.03 \xca\xf3\xef\xe8\xf2\xfc \xf6\xe2\xe5\xf2\xfb\r\n\xe8 \xf2\xee\xf0\xf2";
const std::string kEncoded = EncodeLine(kNote) + "\r\n";
// The longest note line the window and the tool write.
const std::string kLongestNote = ComposeNoteLine("08.03", std::string(record::kNoteTextLimit, 'x'));

struct Tail {
    const char* name;
    std::string before;
    std::string after; // before the encoded note
};

class AppendTo : public testing::TestWithParam<Tail> {};

TEST_P(AppendTo, StartsOnAFreshVisibleLine)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    WriteBytes(path, GetParam().before);
    ASSERT_FALSE(AppendDataLine(path, kNote));
    EXPECT_EQ(ReadBytes(path), GetParam().after + kEncoded);

    LineReader reader(path);
    std::string last;
    while (!reader.AtEnd())
        last = ReadDataLine(reader);
    EXPECT_EQ(last, kNote);
}

INSTANTIATE_TEST_SUITE_P(Tails, AppendTo, testing::Values(
    Tail{"EmptyFile", "", ""},
    Tail{"CrLf", "Zm9v\r\n", "Zm9v\r\n"},
    Tail{"LfOnly", "Zm9v\n", "Zm9v\n"},
    Tail{"NoFinalTerminator", "Zm9v", "Zm9v\r\n"},
    Tail{"EndMarkOnItsOwnLine", "Zm9v\r\n\x1a", "Zm9v\r\n"},
    Tail{"EndMarksAfterALine", "Zm9v\x1a\x1a", "Zm9v\r\n"},
    Tail{"OnlyAnEndMark", "\x1a", ""},
    // (Found by the fuzzer: marks beyond the length of the new line once stayed behind it.)
    Tail{"MoreEndMarksThanTheLineCovers", "Zm9v\r\n" + std::string(100, '\x1a'), "Zm9v\r\n"},
    // A run of marks longer than one look at the tail.
    Tail{"ALongRunOfEndMarks", "Zm9v\r\n" + std::string(10000, '\x1a'), "Zm9v\r\n"},
    // Line ends among the marks go with them: they would stay hidden behind the first.
    Tail{"EndMarkThenALineEnd", "Zm9v\r\n\x1a\r\n", "Zm9v\r\n"},
    Tail{"EndMarksAndLineEndsMixed", "Zm9v\r\n\x1a\r\n\x1a\n\r\x1a", "Zm9v\r\n"},
    // A last line without terminator that starts as a note line and is no longer than
    // the longest one we write is what a killed writer leaves: it goes, decodable or
    // not, since that note was never reported written.
    Tail{"TornNote", "Zm9v\r\nKkMwOC4wMyBoabc", "Zm9v\r\n"},
    Tail{"TornNoteEndingInCr", "Zm9v\r\nKkMwOC4wM\r", "Zm9v\r\n"},
    Tail{"TornNoteIsTheWholeFile", "KkMwOC4", ""},
    Tail{"TornNoteBeforeEndMarks", "Zm9v\r\nKkM\x1a\x1a", "Zm9v\r\n"},
    Tail{"TornNoteOfTwoCharacters", "Zm9v\r\nKk", "Zm9v\r\n"},
    Tail{"TornNoteThatDecodes", "Zm9v\r\nKkMw", "Zm9v\r\n"},
    Tail{"TornNoteThatDecodesWithALoneCr", "Zm9v\r\nKk\rMw", "Zm9v\r\n"},
    Tail{"TornNoteThatDecodesEndingInCr", "Zm9v\r\nKkMw\r", "Zm9v\r\n"},
    Tail{"NoteOfTheLongestLengthUnterminated", "Zm9v\r\n" + EncodeLine(kLongestNote), "Zm9v\r\n"},
    // Longer than any note we write: somebody else's line, kept as it decodes.
    Tail{"LongerNoteLineUnterminated", "Zm9v\r\n" + EncodeLine(kLongestNote + "xyz"),
         "Zm9v\r\n" + EncodeLine(kLongestNote + "xyz") + "\r\n"},
    // Any other last line without terminator that decodes stays and gets one.
    Tail{"UnterminatedLineThatDecodes", "Zm9v\r\nYWJj", "Zm9v\r\nYWJj\r\n"},
    Tail{"UnterminatedLineWithALoneCr", "Zm9v\r\nYW\rJj", "Zm9v\r\nYW\rJj\r\n"},
    // The CR of a terminator cut before its LF becomes the new terminator's.
    Tail{"CrWithoutLf", "Zm9v\r\nYWJj\r", "Zm9v\r\nYWJj\r\n"}),
    testsupport::CaseName());

// A last line without terminator that no append of ours can have left and that cannot
// be decoded is somebody's data (a file whose LFs were lost, say): the note is refused
// and nothing in the file is touched.
class ForeignTail : public testing::TestWithParam<Tail> {};

TEST_P(ForeignTail, RefusesTheNoteAndKeepsTheFile)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    WriteBytes(path, GetParam().before);
    EXPECT_EQ(AppendDataLine(path, kNote), DataErrc::ForeignTail);
    EXPECT_EQ(ReadBytes(path), GetParam().before);
}

// Lines of a calendar with their LFs taken out, and a torn line at the end.
std::string WithoutLfs(int lines)
{
    std::string bytes;
    for (int i = 0; i < lines; ++i)
        bytes += EncodeLine("*D03.08 line " + std::to_string(i)) + "\r";
    return bytes + "QUJ";
}

INSTANTIATE_TEST_SUITE_P(Tails, ForeignTail, testing::Values(
    Tail{"CrOnlyFile", WithoutLfs(5000), ""},
    Tail{"LongStretchWithoutLf", "Zm9v\r\n" + std::string(4000, 'A') + "QUJ", ""},
    Tail{"ShortLineThatIsNoNote", "Zm9v\r\nQUJ", ""},
    Tail{"NoteLineLongerThanOursCutShort", "Zm9v\r\n" + EncodeLine(kLongestNote + "xyz").substr(0, 187), ""},
    Tail{"BeforeEndMarks", "Zm9v\r\nQUJ\x1a", ""}),
    testsupport::CaseName());

// An end mark before other lines hides whatever comes after it: the note would be
// written and never seen, so it is refused and the file left as it is.
TEST(Append, RefusesANoteAnEndMarkWouldHide)
{
    for (const std::string before : {"Zm9v\r\n\x1aZm9v\r\n", "Zm\x1a" "9v\r\n", "\x1a\r\n\x1a x"}) {
        TempDir dir;
        const std::string path = dir.File("Dorvanta.dat");
        WriteBytes(path, before);
        EXPECT_EQ(AppendDataLine(path, kNote), DataErrc::HiddenByEndMark) << before;
        EXPECT_EQ(ReadBytes(path), before);
    }
}

TEST(Append, TwiceGivesTwoLinesInOrder)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    WriteBytes(path, "Zm9v\r\n");
    ASSERT_FALSE(AppendDataLine(path, "first"));
    ASSERT_FALSE(AppendDataLine(path, "first"));
    ASSERT_FALSE(AppendDataLine(path, "second"));
    EXPECT_EQ(ReadBytes(path), "Zm9v\r\n" + EncodeLine("first") + "\r\n" + EncodeLine("first") + "\r\n" +
                                   EncodeLine("second") + "\r\n");
}

TEST(Append, NeverCreatesTheFile)
{
    TempDir dir;
    EXPECT_EQ(AppendDataLine(dir.File("Dorvanta.dat"), kNote), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Dorvanta.dat")));
}

TEST(Append, RefusesAFolderAndAFifo)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    EXPECT_EQ(AppendDataLine(dir.File("folder"), kNote), std::errc::is_a_directory);
    EXPECT_EQ(AppendDataLine(dir.File("fifo"), kNote), DataErrc::NotRegularFile);
}

TEST(Append, ReadOnlyFileStaysAsItWas)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    WriteBytes(path, "Zm9v");
    ::chmod(path.c_str(), 0444);
    testsupport::WithoutPermissionOverride asUser;
    EXPECT_EQ(AppendDataLine(path, kNote), std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(path), "Zm9v");
}

// The size limit lets the first bytes through and refuses the rest: a torn write
// that must be taken back whole. The end marks went before it, as no reader saw
// what they hid.
struct CutShort {
    const char* name;
    std::string before;
    std::string note;
};

class AWriteCutShort : public testing::TestWithParam<CutShort> {};

TEST_P(AWriteCutShort, IsTakenBack)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    const std::string& before = GetParam().before;
    WriteBytes(path, before);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = before.size() + 10;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const std::error_code error = AppendDataLine(path, GetParam().note);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(ReadBytes(path), "Zm9v\r\n");
}

INSTANTIATE_TEST_SUITE_P(Tails, AWriteCutShort, testing::Values(
    CutShort{"OneEndMark", "Zm9v\r\n\x1a", kNote},
    CutShort{"EndMarksOverSeveralBlocks", "Zm9v\r\n" + std::string(10000, '\x1a'), std::string(9000, 'n')}),
    testsupport::CaseName());

TEST(Append, FullDiskLeavesNoPartOfTheNote)
{
    TempDir dir;
    const testsupport::TinyDisk disk(dir.Path().string());
    if (!disk.Ok())
        GTEST_SKIP() << "mounting a small disk needs root";
    const std::string path = dir.File("Dorvanta.dat");
    const std::string before = "Zm9v\r\n\x1a";
    WriteBytes(path, before);
    disk.Fill();
    EXPECT_EQ(AppendDataLine(path, std::string(5000, 'n')), std::errc::no_space_on_device);
    EXPECT_EQ(ReadBytes(path), "Zm9v\r\n");
}

} // namespace
