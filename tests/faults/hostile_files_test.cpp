// Data files that no writer of ours makes, read by dorvanta and by the data layer the
// window uses: a folder, a FIFO, a file without read permission, binary garbage, end
// marks anywhere, a line of hundreds of megabytes. Each ends with the output or the
// message its command gives, never with a crash, a hang or memory that grows with a
// line nobody shows.

#include "DataFile.h"
#include "HostileFiles.h"
#include "Scans.h"
#include "Seeding.h"
#include "support/CaseName.h"
#include "support/Run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>

using testsupport::RunIn;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const std::string kTool = DORVANTA_PATH;
// A hang ends here with status 124 instead of holding up the suite.
const std::string kBounded = "timeout 60 ";
// The commands that read a data file, the way a user types them.
const std::vector<std::string> kReaders = {"show Dorvanta.dat 08.03", "search Dorvanta.dat Рождество",
                                           "decode Dorvanta.dat"};

struct Refused {
    const char* name;
    std::string reason; // what dorvanta says after the file name
};

class RefusedFile : public testing::TestWithParam<Refused> {
protected:
    // Makes the kind of file; returns the prefix that runs the tool without root's
    // permission override, where it matters.
    std::string Make(const TempDir& dir) const
    {
        const std::string path = dir.File("Dorvanta.dat");
        const std::string kind = GetParam().name;
        if (kind == "Folder") {
            std::filesystem::create_directory(path);
        } else if (kind == "Fifo") {
            faults::MakeFifo(path);
        } else {
            WriteBytes(path, faults::CalendarBytes());
            ::chmod(path.c_str(), 0200);
            // Root reads it all the same unless the tool runs without that right.
            return ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all " : "";
        }
        return "";
    }
};

TEST_P(RefusedFile, EveryReaderSaysWhyAtOnce)
{
    TempDir dir;
    const std::string as = Make(dir);
    for (const std::string& command : kReaders) {
        const auto ran = RunIn(dir, kBounded + as + kTool + " " + command);
        EXPECT_EQ(ran.status, 1) << command;
        EXPECT_EQ(ran.out, "") << command;
        EXPECT_EQ(ran.err, "dorvanta: Dorvanta.dat: " + GetParam().reason + "\n") << command;
    }
    // Neither as the source nor as the output of a conversion does it hold anything up.
    const auto from = RunIn(dir, kBounded + as + kTool + " convert Dorvanta.dat out.ddt");
    EXPECT_EQ(from.status, 1);
    EXPECT_EQ(from.err, "dorvanta: Dorvanta.dat: " + GetParam().reason + "\n");
    if (GetParam().name != std::string("NoReadPermission")) {
        WriteBytes(dir.File("source.txt"), "line\r\n");
        const auto to = RunIn(dir, kBounded + as + kTool + " convert source.txt Dorvanta.dat");
        EXPECT_EQ(to.status, 1);
        EXPECT_EQ(to.err, "dorvanta: Dorvanta.dat: " + GetParam().reason + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedFile, testing::Values(
    Refused{"Folder", "Is a directory"},
    Refused{"Fifo", "Not a regular file"},
    Refused{"NoReadPermission", "Permission denied"}),
    testsupport::CaseName());

// Only a regular file is the data file: the existence test, the reader, the appender
// and the conversion all pass over a FIFO without opening it for good.
TEST(Fifo, CountsAsMissingEverywhereAndNeverBlocks)
{
    TempDir dir;
    const std::string fifo = dir.File("Dorvanta.dat");
    faults::MakeFifo(fifo);
    EXPECT_FALSE(tervalia::FileExists(fifo));
    tervalia::LineReader reader(fifo);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(tervalia::ScanDay(fifo, "08", "03").found);
    EXPECT_FALSE(tervalia::ScanSearch(fifo, "x", "2010").hit);
    EXPECT_TRUE(tervalia::AppendDataLine(fifo, "*C08.03 x"));
    EXPECT_FALSE(tervalia::ConvertFile(fifo, dir.File("out")).Ok());
    EXPECT_FALSE(tervalia::ConvertFile(dir.File("missing"), fifo).Ok());
}

TEST(Garbage, EndsWithTheBadLineOrNotFoundNeverACrash)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TempDir dir;
        WriteBytes(dir.File("Dorvanta.dat"), faults::Garbage(64 * 1024, seed));
        for (const std::string& command : kReaders) {
            const auto ran = RunIn(dir, kBounded + kTool + " " + command);
            EXPECT_TRUE(ran.status == 1 || ran.status == 3 || (ran.status == 0 && command.starts_with("decode")))
                << command << " on garbage " << seed << ": " << ran.status << " " << ran.err;
            if (ran.status == 1) {
                EXPECT_TRUE(ran.err.starts_with("Dorvanta.dat:") && ran.err.ends_with(": Uneven size in DecodeToStream.\n"))
                    << ran.err;
            }
        }
    }
}

TEST(EndMarks, EveryReaderStopsAtTheFirstAsIfTheFileEndedThere)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TempDir marked, cut;
        const std::string bytes = faults::WithEndMarks(seed);
        WriteBytes(marked.File("Dorvanta.dat"), bytes);
        WriteBytes(cut.File("Dorvanta.dat"), faults::BeforeTheFirstMark(bytes));
        for (const std::string& command : kReaders) {
            const auto a = RunIn(marked, kBounded + kTool + " " + command);
            const auto b = RunIn(cut, kBounded + kTool + " " + command);
            EXPECT_EQ(a.status, b.status) << command << ", seed " << seed;
            EXPECT_EQ(a.out, b.out) << command << ", seed " << seed;
            EXPECT_EQ(a.err, b.err) << command << ", seed " << seed;
        }
    }
}

// Seeding neither waits on a FIFO in the place of the calendar nor replaces it (it
// holds no notes, but it is not ours to remove); the window then finds no data file
// and says so.
TEST(Fifo, SeedingLeavesItAlone)
{
    TempDir dir;
    const std::string folder = dir.File("data/tervalia");
    std::filesystem::create_directories(folder);
    faults::MakeFifo(folder + "/Dorvanta.dat");
    WriteBytes(dir.File("pristine"), faults::CalendarBytes());
    EXPECT_TRUE(tervalia::SeedDataFile(folder, dir.File("pristine")).Ok());
    EXPECT_TRUE(std::filesystem::is_fifo(folder + "/Dorvanta.dat"));
}

// Peak memory of one run of the tool, in MiB; its output goes to the file .out. Under
// AddressSanitizer freed blocks wait in a quarantine of 256 MiB before they are reused:
// a small one keeps that memory out of the figure.
long PeakMiB(const TempDir& dir, const std::string& command)
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", ((sanitizer ? std::string(sanitizer) + ":" : "") + "quarantine_size_mb=16").c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        // The shell's peak covers the command's, which it waits for.
        ::execl("/bin/sh", "sh", "-c",
                ("cd '" + dir.Path().string() + "' && " + command + " >.out 2>.err; echo $? >.status").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (sanitizer)
        ::setenv("ASAN_OPTIONS", sanitizer, 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    return usage.ru_maxrss / 1024;
}

// The bound leaves room for the sanitizers' own memory, and is far below the line.
constexpr long kBoundMiB = 100;
constexpr std::size_t kLongLine = 300u << 20;

// The day page reads a line of 300 MB that it does not show without holding it: the
// reader skims it for what the page needs (its length and its first characters).
TEST(LongLine, TheDayPageDoesNotHoldALineItDoesNotShow)
{
    TempDir dir;
    faults::WriteWithALongLine(dir.File("Dorvanta.dat"), kLongLine);
    const long peak = PeakMiB(dir, kBounded + kTool + " show Dorvanta.dat 08.03");
    EXPECT_EQ(testsupport::ReadBytes(dir.File(".out")), "year\t2010\nday\t8\tred\nmonth\tМарт\nweekday\tПонедельник\n"
                                                        "celebrations\tМеждународный женский день\nsun\t07:20 18:25 11:05\n"
                                                        "note\t Купить цветы\nnote\t После длинной строки\n");
    RecordProperty("peak_mib", static_cast<int>(peak));
    EXPECT_LT(peak, kBoundMiB) << "MiB at the peak";
}

// Every other command takes such a line in pieces too: the search looks through it, decode
// writes it out, check looks at its start, convert and encode encode it as it comes.
TEST(LongLine, NoCommandHoldsItWhole)
{
    TempDir dir;
    faults::WriteWithALongLine(dir.File("Dorvanta.dat"), kLongLine);
    struct Run {
        std::string command;
        int status;
    };
    for (const Run& run : {Run{"search Dorvanta.dat 'длинной строки'", 0}, Run{"search Dorvanta.dat 'нигде нет'", 3},
                           Run{"decode Dorvanta.dat", 0}, Run{"check Dorvanta.dat", 1},
                           Run{"convert Dorvanta.dat out.dat", 0}, Run{"encode --cp1251 Dorvanta.dat out.dat", 0}}) {
        const long peak = PeakMiB(dir, kBounded + kTool + " " + run.command);
        EXPECT_EQ(testsupport::ReadBytes(dir.File(".status")), std::to_string(run.status) + "\n")
            << run.command << ": " << testsupport::ReadBytes(dir.File(".err"));
        EXPECT_LT(peak, kBoundMiB) << run.command << ": MiB at the peak";
        RecordProperty(run.command, static_cast<int>(peak));
    }
    // What they gave is what the line holds.
    EXPECT_EQ(RunIn(dir, kTool + " search Dorvanta.dat 'длинной строки'").out, "08.03\n");
    ASSERT_EQ(PeakMiB(dir, kTool + " decode Dorvanta.dat") >= 0, true);
    EXPECT_EQ(RunIn(dir, "tail -n 2 .out | head -n 1 | wc -c").out, std::to_string(kLongLine / 4 * 3 + 1) + "\n");
    EXPECT_EQ(RunIn(dir, "tail -n 2 .out | head -c 9").out, "xyzxyzxyz");
    EXPECT_EQ(RunIn(dir, "tail -n 1 .out").out, "*C08.03 После длинной строки\n");
}

} // namespace
