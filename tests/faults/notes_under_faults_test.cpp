// Notes written while the writer is killed, and by two writers at once: every note a
// writer was told is written is in the file, whole and readable, and nothing is
// interleaved; only a killed writer may leave its very last line torn, and the next
// note still starts on a fresh line.

#include "Codec.h"
#include "DataFile.h"
#include "Notes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace tervalia;
using testsupport::TempDir;

namespace {

// The note a writer writes as its n-th; long enough that a torn write can show.
std::string Note(int writer, int n)
{
    return ComposeNoteLine("08.03", "writer " + std::to_string(writer) + " note " + std::to_string(n) + " " +
                                        std::string(static_cast<std::size_t>(40 + n % 90), static_cast<char>('a' + n % 26)));
}

// A child that appends notes 0 to count-1 and reports each on `report` once it was
// written; it exits 0 when all were, 1 at the first failure.
pid_t StartWriter(const std::string& path, int writer, int count, int report)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (int n = 0; n < count; ++n) {
        if (AppendDataLine(path, Note(writer, n)))
            ::_exit(1);
        if (report >= 0 && ::write(report, &n, sizeof n) != sizeof n)
            ::_exit(1);
    }
    ::_exit(0);
}

// The physical lines of the file as they stand.
std::vector<std::string> PhysicalLines(const std::string& path)
{
    LineReader reader(path);
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.emplace_back(reader.ReadLine());
    return lines;
}

// The notes of each writer in file order; every line but the last allowed to be torn
// must decode to a note of the shape Note() gives.
std::map<int, std::vector<int>> NotesByWriter(const std::vector<std::string>& lines, std::size_t from, bool lastMayBeTorn)
{
    std::map<int, std::vector<int>> notes;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        int writer = -1, n = -1;
        try {
            const std::string text = DecodeLine(lines[i]);
            if (std::sscanf(text.c_str(), "*C08.03 writer %d note %d", &writer, &n) == 2 && text == Note(writer, n)) {
                notes[writer].push_back(n);
                continue;
            }
        } catch (const DecodeError&) {
        }
        EXPECT_TRUE(last && lastMayBeTorn) << "line " << i + 1 << " is no whole note: " << lines[i];
    }
    return notes;
}

const std::string kCalendar = EncodeLine("*D03.08") + "\r\n" + EncodeLine("*D00.00") + "\r\n";

TEST(NotesUnderFaults, AKilledWriterLosesNoNoteItReported)
{
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 4; ++round) {
        TempDir dir;
        const std::string path = dir.File("Dorvanta.dat");
        testsupport::WriteBytes(path, kCalendar);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = StartWriter(path, 0, 1000000, report[1]);
        ASSERT_GT(child, 0);
        ::close(report[1]);
        // Let it write a few hundred notes, then kill it somewhere in the middle of one.
        std::set<int> reported;
        int n = 0;
        while (reported.size() < 200 && ::read(report[0], &n, sizeof n) == sizeof n)
            reported.insert(n);
        ::usleep(static_cast<useconds_t>(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        while (::read(report[0], &n, sizeof n) == sizeof n)
            reported.insert(n);
        ::close(report[0]);

        const std::vector<std::string> lines = PhysicalLines(path);
        ASSERT_GE(lines.size(), 2 + reported.size());
        std::vector<int> written = NotesByWriter(lines, 2, true)[0];
        // In order, each once, and at most the one being written beyond those reported.
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(written[i], static_cast<int>(i));
        EXPECT_GE(written.size(), reported.size());
        EXPECT_LE(written.size(), reported.size() + 1);

        // The next note starts on a line of its own, torn line or not.
        ASSERT_FALSE(AppendDataLine(path, Note(1, 0)));
        const std::vector<std::string> after = PhysicalLines(path);
        EXPECT_EQ(after.back(), EncodeLine(Note(1, 0)));
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.end() - 1), lines);
    }
}

TEST(NotesUnderFaults, TwoWritersAtOnceKeepEveryNoteWhole)
{
    constexpr int kNotes = 10000;
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar);
    const pid_t first = StartWriter(path, 1, kNotes, -1);
    const pid_t second = StartWriter(path, 2, kNotes, -1);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::vector<std::string> lines = PhysicalLines(path);
    ASSERT_EQ(lines.size(), 2u + 2u * kNotes);
    auto notes = NotesByWriter(lines, 2, false);
    std::vector<int> all(kNotes);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(notes[1], all);
    EXPECT_EQ(notes[2], all);
    EXPECT_EQ(testsupport::ReadBytes(path).back(), '\n');
}

} // namespace
