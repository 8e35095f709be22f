// The first start's copy of the calendar: whole or not there, never over a note.

#include "DataErrors.h"
#include "Seeding.h"
#include "faults/LockHolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Large enough that a copy takes many writes.
std::string Pristine()
{
    std::string bytes;
    for (int i = 0; bytes.size() < 300 * 1024; ++i)
        bytes += "0JvQuNC90LjRjyDQutCw0LvQtdC90LTQsNGA0Y8g" + std::to_string(i) + "\r\n";
    return bytes;
}

struct Folder {
    TempDir dir;
    std::string folder = dir.File("data/tervalia");
    std::string calendar = folder + "/Dorvanta.dat";
    std::string pristine = dir.File("pristine.dat");
    Folder() { WriteBytes(pristine, Pristine()); }

    // Everything in the folder besides the calendar: no copy may stay behind.
    std::vector<std::string> Others() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != "Dorvanta.dat")
                names.push_back(entry.path().filename().string());
        return names;
    }
};

} // namespace

TEST(Seeding, AMissingCalendarBecomesAWholeCopyInANewFolder)
{
    Folder f;
    ASSERT_TRUE(tervalia::SeedDataFile(f.folder, f.pristine).Ok());
    EXPECT_EQ(ReadBytes(f.calendar), Pristine());
    EXPECT_TRUE(f.Others().empty());
}

TEST(Seeding, AnEmptyCalendarIsSeededAnew)
{
    Folder f;
    std::filesystem::create_directories(f.folder);
    WriteBytes(f.calendar, "");
    ASSERT_TRUE(tervalia::SeedDataFile(f.folder, f.pristine).Ok());
    EXPECT_EQ(ReadBytes(f.calendar), Pristine());
    EXPECT_TRUE(f.Others().empty());
}

TEST(Seeding, ACalendarWithAnythingInItIsKept)
{
    Folder f;
    std::filesystem::create_directories(f.folder);
    for (const std::string& kept : std::vector<std::string>{"x", "note\r\n", std::string(1, '\0')}) {
        WriteBytes(f.calendar, kept);
        ASSERT_TRUE(tervalia::SeedDataFile(f.folder, f.pristine).Ok());
        EXPECT_EQ(ReadBytes(f.calendar), kept);
    }
}

// A note written into the empty file while seeding waits for its lock stays: the copy
// goes in only over a file still empty when the lock is had.
TEST(Seeding, ANoteWrittenWhileSeedingWaitsIsKept)
{
    Folder f;
    std::filesystem::create_directories(f.folder);
    WriteBytes(f.calendar, "");
    faults::LockHolder holder(f.calendar);
    auto seeding = std::async(std::launch::async, [&] { return tervalia::SeedDataFile(f.folder, f.pristine); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ofstream(f.calendar, std::ios::binary | std::ios::app) << "note\r\n";
    holder.Release();
    EXPECT_TRUE(seeding.get().Ok());
    EXPECT_EQ(ReadBytes(f.calendar), "note\r\n");
    EXPECT_TRUE(f.Others().empty());
}

TEST(Seeding, AnEmptyCalendarLockedByAnotherProgramIsReportedBusy)
{
    Folder f;
    std::filesystem::create_directories(f.folder);
    WriteBytes(f.calendar, "");
    faults::LockHolder holder(f.calendar);
    const tervalia::SeedResult result = tervalia::SeedDataFile(f.folder, f.pristine);
    EXPECT_EQ(result.error, make_error_code(tervalia::DataErrc::Busy));
    EXPECT_EQ(result.path, f.calendar);
    EXPECT_EQ(ReadBytes(f.calendar), "");
    EXPECT_TRUE(f.Others().empty());
}

TEST(Seeding, FailuresNameWhatFailed)
{
    Folder f;
    const tervalia::SeedResult noPristine = tervalia::SeedDataFile(f.folder, f.dir.File("missing"));
    EXPECT_EQ(noPristine.error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(noPristine.path, f.dir.File("missing"));
    EXPECT_TRUE(f.Others().empty());

    WriteBytes(f.dir.File("file"), "");
    const tervalia::SeedResult noFolder = tervalia::SeedDataFile(f.dir.File("file") + "/tervalia", f.pristine);
    EXPECT_FALSE(noFolder.Ok());
    EXPECT_EQ(noFolder.path, f.dir.File("file") + "/tervalia");
}

// Starts at the same moment each write a copy of their own; one of them takes the
// name, the others find it there, and nothing else is left in the folder.
TEST(Seeding, FourStartsAtOnceLeaveOneWholeCalendar)
{
    for (int round = 0; round < 20; ++round) {
        Folder f;
        if (round % 2)
            std::filesystem::create_directories(f.folder), WriteBytes(f.calendar, "");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> starts;
        for (int i = 0; i < 4; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(go[1]);
                char c;
                (void)!::read(go[0], &c, 1);
                ::_exit(tervalia::SeedDataFile(f.folder, f.pristine).Ok() ? 0 : 1);
            }
            starts.push_back(child);
        }
        ::close(go[0]);
        ::close(go[1]); // all four go at once
        for (const pid_t start : starts) {
            int status = 0;
            ::waitpid(start, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        EXPECT_EQ(ReadBytes(f.calendar), Pristine()) << "round " << round;
        EXPECT_TRUE(f.Others().empty()) << "round " << round;
    }
}
