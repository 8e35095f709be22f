// Notes written while the writer is killed, by two writers at once, while another program
// holds, replaces or cuts the file: every note a writer was told is written is in the
// file, whole and readable, nothing is interleaved, and what a killed writer leaves
// never hides a later note.

#include "Codec.h"
#include "DataErrors.h"
#include "DataFile.h"
#include "LockHolder.h"
#include "Notes.h"
#include "Scans.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <thread>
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

// A long note, 10 000 or 200 000 characters: its write is long enough to be cut.
std::string LongNote(int round, int n)
{
    const std::string head = "*C08.03 round " + std::to_string(round) + " note " + std::to_string(n) + " ";
    return head + std::string(n % 2 ? 200000 : 10000, static_cast<char>('a' + n % 26));
}

// What the long notes' appends may leave behind when cut short.
constexpr std::size_t kLongestLongNote = 200100;

// The rounds of the kill loop: many where a person runs it (TERVALIA_KILL_ROUNDS).
int KillRounds()
{
    const char* rounds = std::getenv("TERVALIA_KILL_ROUNDS");
    return rounds ? std::atoi(rounds) : 20;
}

// A child that appends long notes until it is killed, reporting each once it was written.
pid_t StartLongWriter(const std::string& path, int round, int report)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (int n = 0;; ++n) {
        if (AppendDataLine(path, LongNote(round, n), kLongestLongNote))
            ::_exit(1);
        if (::write(report, &n, sizeof n) != sizeof n)
            ::_exit(1);
    }
}

// Writers killed again and again in the middle of long notes, all into one file: every
// note a writer was told is written reads back whole, the next note after any kill is
// read by every reader, and no line a kill left hides a later one.
TEST(NotesUnderFaults, KilledWritersLoseNoNoteTheyReported)
{
    std::mt19937 random(std::random_device{}());
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar);
    std::set<std::string> reported;
    int torn = 0;
    for (int round = 0; round < KillRounds(); ++round) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = StartLongWriter(path, round, report[1]);
        ASSERT_GT(child, 0);
        ::close(report[1]);
        // A few notes, then a kill somewhere in the next one.
        int n = 0;
        for (int wanted = 1 + static_cast<int>(random() % 3); wanted > 0 && ::read(report[0], &n, sizeof n) == sizeof n;)
            reported.insert(LongNote(round, n)), --wanted;
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed in round " << round;
        while (::read(report[0], &n, sizeof n) == sizeof n)
            reported.insert(LongNote(round, n));
        ::close(report[0]);
        const std::string bytes = testsupport::ReadBytes(path);
        torn += !bytes.ends_with("\r\n");
    }
    RecordProperty("rounds", KillRounds());
    RecordProperty("torn_tails", torn);
    std::printf("%d rounds, %d ended in a torn note\n", KillRounds(), torn);

    const std::string last = ComposeNoteLine("08.03", "после всех обрывов");
    ASSERT_FALSE(AppendDataLine(path, last, kLongestLongNote));

    // Every line decodes: nothing a kill left stops a reader. And every note is whole:
    // what a kill left of one, decodable or not, was taken away.
    std::set<std::string> whole;
    LineReader reader(path);
    int cutOff = 0;
    while (!reader.AtEnd()) {
        std::string line;
        ASSERT_NO_THROW(line = ReadDataLine(reader)) << "line " << reader.LineNumber();
        int round = -1, n = -1;
        if (std::sscanf(line.c_str(), "*C08.03 round %d note %d", &round, &n) == 2 && line != LongNote(round, n))
            ++cutOff;
        whole.insert(line);
    }
    RecordProperty("cut_off_notes", cutOff);
    EXPECT_EQ(cutOff, 0) << "notes cut off by a kill stayed in the file";
    for (const std::string& note : reported)
        EXPECT_TRUE(whole.contains(note)) << note.substr(0, 30) << " was reported and is lost";
    const DayPage page = ScanDay(path, "08", "03");
    ASSERT_FALSE(page.error);
    ASSERT_FALSE(page.notes.empty());
    EXPECT_EQ(page.notes.back(), last.substr(7));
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

// Another program that holds the lock too long gets the note refused after a bounded
// wait, with the file untouched; once it lets go, the note goes in.
TEST(NotesUnderFaults, ALockHeldTooLongRefusesTheNoteInBoundedTime)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar);
    const std::string note = ComposeNoteLine("08.03", "while another holds the file");
    {
        const faults::LockHolder holder(path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(AppendDataLine(path, note), DataErrc::Busy);
        const auto waited = std::chrono::steady_clock::now() - start;
        RecordProperty("waited_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
        EXPECT_GE(waited, kLockWait);
        EXPECT_LT(waited, kLockWait + std::chrono::seconds(10)) << "the wait is bounded";
        EXPECT_EQ(testsupport::ReadBytes(path), kCalendar);
    }
    EXPECT_FALSE(AppendDataLine(path, note));
    EXPECT_EQ(testsupport::ReadBytes(path), kCalendar + EncodeLine(note) + "\r\n");
}

// A page read while another program holds the lock too long is shown all the same,
// after the bounded wait: a page turn never hangs behind the file.
TEST(NotesUnderFaults, APageBehindALockHeldTooLongIsReadAfterTheWait)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar + EncodeLine(ComposeNoteLine("08.03", "x")) + "\r\n");
    const faults::LockHolder holder(path);
    const auto start = std::chrono::steady_clock::now();
    const DayPage page = ScanDay(path, "08", "03");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(page.recordRead && !page.error);
    EXPECT_EQ(page.notes, std::vector<std::string>{" x"});
    EXPECT_LT(waited, kLockWait + std::chrono::seconds(10)) << "the wait is bounded";
}

// Whether some descriptor of this process is open on `path`.
bool OpenHere(const std::string& path)
{
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored) == path)
            return true;
    }
    return false;
}

// A program that puts a new file in the place of the old one while the appender waits
// for the old one's lock (an editor saving, a sync tool): the note goes into the file
// the path names, where the readers will look, not into the one that was unlinked.
TEST(NotesUnderFaults, AFileReplacedDuringTheWaitGetsTheNote)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat"), old = dir.File("old.dat");
    testsupport::WriteBytes(path, kCalendar);
    std::filesystem::create_hard_link(path, old);
    const std::string note = ComposeNoteLine("08.03", "into the new file");
    const std::string replacement = kCalendar + EncodeLine(ComposeNoteLine("09.03", "already there")) + "\r\n";
    std::error_code error;
    {
        faults::LockHolder holder(path);
        std::thread appender([&] { error = AppendDataLine(path, note); });
        while (!OpenHere(path))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        testsupport::WriteBytes(dir.File("new.dat"), replacement);
        std::filesystem::rename(dir.File("new.dat"), path);
        holder.Release();
        appender.join();
    }
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(testsupport::ReadBytes(path), replacement + EncodeLine(note) + "\r\n");
    EXPECT_EQ(testsupport::ReadBytes(old), kCalendar);
}

// Another appender takes away the end marks at the end of the file and writes its note
// while this one waits for the lock, having seen the marks: this note goes after that one.
TEST(NotesUnderFaults, EndMarksTakenAwayDuringTheWaitStillLetTheNoteIn)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar + "\x1a\x1a");
    const std::string first = EncodeLine(ComposeNoteLine("09.03", "the other appender's")) + "\r\n";
    const std::string note = ComposeNoteLine("08.03", "after the marks went");
    std::error_code error;
    {
        faults::LockHolder holder(path);
        std::thread appender([&] { error = AppendDataLine(path, note); });
        while (!OpenHere(path))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // past its look for end marks
        testsupport::WriteBytes(path, kCalendar + first);
        holder.Release();
        appender.join();
    }
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(testsupport::ReadBytes(path), kCalendar + first + EncodeLine(note) + "\r\n");
}

// Another program cuts the file and writes it back, again and again, while notes are
// appended: a file that shrank under the appender is said to have shrunk (or, caught
// half rewritten, to end in a line that is not ours to cut), never taken for a failing disk.
TEST(NotesUnderFaults, AFileCutDuringAnAppendIsSaidToHaveShrunk)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    std::string big = kCalendar;
    while (big.size() < (4u << 20))
        big += EncodeLine(ComposeNoteLine("09.03", std::string(300, 'z'))) + "\r\n";
    testsupport::WriteBytes(path, big);
    const pid_t cutter = ::fork();
    if (cutter == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        while (::ftruncate(fd, 100) == 0 && ::pwrite(fd, big.data(), big.size(), 0) > 0) {
        }
        ::_exit(1);
    }
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i)
        if (const std::error_code error = AppendDataLine(path, ComposeNoteLine("08.03", "x")))
            seen.insert(error.message());
    ::kill(cutter, SIGKILL);
    ::waitpid(cutter, nullptr, 0);
    // A file caught half rewritten may also end in the middle of a line longer than any
    // note of ours: refused as not ours to cut, the file untouched.
    for (const std::string& message : seen)
        EXPECT_TRUE(message == make_error_code(DataErrc::FileShrank).message() ||
                    message == make_error_code(DataErrc::ForeignTail).message())
            << message;
}

// Pages and searches read while another process appends long notes: each sees the
// file as it was before a note or after it, never an error and never a part of a note.
TEST(NotesUnderFaults, ReadsBesideAWriterNeverMeetAHalfWrittenNote)
{
    constexpr int kReads = 100;
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar);
    int report[2], go[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(go), 0);
    // The writer reports each note written and starts the next when told: each read
    // then runs while a note is being written, and the file stays small.
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(report[0]);
        ::close(go[1]);
        char c = 0;
        for (int n = 0; n == 0 || ::read(go[0], &c, 1) == 1; ++n)
            if (AppendDataLine(path, LongNote(0, n), kLongestLongNote) || ::write(report[1], &n, sizeof n) != sizeof n)
                ::_exit(1);
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    ::close(report[1]);
    ::close(go[0]);
    int failures = 0, partial = 0, reads = 0;
    for (int n = 0; reads < kReads && ::read(report[0], &n, sizeof n) == sizeof n; ++reads) {
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        const DayPage page = ScanDay(path, "08", "03");
        failures += page.error || page.readError || !page.recordRead;
        for (const std::string& note : page.notes) {
            int round = -1, number = -1;
            partial += std::sscanf(note.c_str(), " round %d note %d", &round, &number) != 2 ||
                       note != LongNote(round, number).substr(7);
        }
        const SearchResult search = ScanSearch(path, "ZZZ", "2010");
        failures += search.error || search.readError;
    }
    ::close(go[1]);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(report[0]);
    EXPECT_EQ(reads, kReads);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(partial, 0);
}

// Ten notes written at once into a large file all go in: the look through the whole
// file is made before the lock is taken, so none waits for the others' looks. The file
// is 64 MB, what a test run can afford; the appenders' wait grows no longer with it.
TEST(NotesUnderFaults, TenNotesAtOnceIntoALargeFileAllGoIn)
{
    constexpr int kWriters = 10;
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    {
        std::string block;
        while (block.size() < (1u << 20))
            block += EncodeLine(ComposeNoteLine("09.03", std::string(120, 'z'))) + "\r\n";
        std::string big = kCalendar;
        while (big.size() < (64u << 20))
            big += block;
        testsupport::WriteBytes(path, big);
    }
    const auto before = std::filesystem::file_size(path);
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string command = std::string(DORVANTA_PATH) + " note '" + path + "' 08.03 'writer " +
                                        std::to_string(i) + "' >/dev/null";
            ::_exit(std::system(command.c_str()) == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    int written = 0;
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        written += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(written, kWriters);
    std::set<std::string> notes;
    LineReader reader(path);
    while (!reader.AtEnd()) {
        const std::string line = ReadDataLine(reader);
        if (line.starts_with("*C08.03"))
            notes.insert(line);
    }
    EXPECT_EQ(notes.size(), static_cast<std::size_t>(kWriters));
    EXPECT_GT(std::filesystem::file_size(path), before);
}

// With no thread to wait for a lock another program holds, the note is refused with a
// reason of our own; nothing is written and no descriptor is left open.
TEST(NotesUnderFaults, NoThreadForTheWaitRefusesTheNote)
{
    TempDir dir;
    const std::string path = dir.File("Dorvanta.dat");
    testsupport::WriteBytes(path, kCalendar);
    const faults::LockHolder holder(path);
    SetNoThreadsForTests(true);
    const std::error_code error = AppendDataLine(path, ComposeNoteLine("08.03", "x"));
    SetNoThreadsForTests(false);
    EXPECT_EQ(error, DataErrc::NoThread);
    EXPECT_EQ(NoteNotWrittenText(error, "Dorvanta.dat"),
              "Заметка не записана: системе не хватило ресурсов, чтобы дождаться файла Dorvanta.dat!");
    EXPECT_EQ(testsupport::ReadBytes(path), kCalendar);
    EXPECT_FALSE(OpenHere(path));
}

} // namespace
