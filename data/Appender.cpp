// Appending a note line to the calendar: under the file's lock, after taking away what
// no reader could show (end marks at the end, the remains of an append cut short).

#include "Codec.h"
#include "DataErrors.h"
#include "DataFile.h"
#include "FileLock.h"
#include "Notes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {
namespace {

using record::kEndMark;
constexpr std::string_view kCrLf = "\r\n";

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// How far the file was looked at for end marks, and where the first one stands.
struct VisibleLines {
    off_t looked = 0;
    std::optional<off_t> mark;
    off_t End(off_t size) const { return mark.value_or(size); }
};

// Looks on from where `visible` stopped to `size` for the end of the lines a reader
// sees: the first end mark, when only end marks and line ends follow it (what follows
// is then hidden, so it can go). An end mark before anything else would hide the note too.
std::error_code LookForEndMarks(int fd, off_t size, VisibleLines& visible)
{
    static constexpr std::size_t kBlock = 128 * 1024;
    const auto block = std::make_unique<char[]>(kBlock);
    for (off_t& at = visible.looked; at < size;) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(size - at, off_t{kBlock}));
        if (const std::error_code error = ReadAll(fd, block.get(), length, at))
            return error;
        const char* bytes = block.get();
        const char* from = bytes;
        if (!visible.mark) {
            const auto* mark = static_cast<const char*>(std::memchr(bytes, kEndMark, length));
            if (mark)
                visible.mark = at + (mark - bytes);
            from = mark ? mark : bytes + length;
        }
        if (!std::all_of(from, bytes + length, [](char c) { return c == kEndMark || IsLineEnd(c); }))
            return make_error_code(DataErrc::HiddenByEndMark);
        at += static_cast<off_t>(length);
    }
    return {};
}

// The last line when it has no terminator: where it starts, how many characters a
// reader takes of it (its CRs dropped) and the first of them.
struct LastLine {
    off_t start = 0;
    std::uint64_t characters = 0;
    std::string head;
};

std::error_code UnterminatedLastLine(int fd, off_t end, LastLine& line)
{
    static constexpr std::size_t kBlock = 64 * 1024;
    char block[kBlock];
    const auto notCr = [](char c) { return c != '\r'; };
    line = LastLine{end, 0, {}};
    while (line.start > 0) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(line.start, off_t{kBlock}));
        if (const std::error_code error = ReadAll(fd, block, length, line.start - static_cast<off_t>(length)))
            return error;
        const auto* lf = static_cast<const char*>(::memrchr(block, '\n', length));
        const char* from = lf ? lf + 1 : block;
        const char* to = static_cast<const char*>(block) + length;
        line.characters += static_cast<std::uint64_t>(std::count_if(from, to, notCr));
        // Block by block from the end: the head is the one of the block read last.
        line.head.clear();
        std::copy_if(from, std::min(to, from + 8), std::back_inserter(line.head), notCr);
        line.start -= to - from;
        if (lf)
            break;
    }
    return {};
}

// Appends to the locked file: first takes away what no reader could ever show (a run
// of end marks at the end, the remains of a note whose append was cut short), then
// writes the line in one go. `visible` holds what was looked at before the lock.
std::error_code AppendLocked(int fd, std::string_view logicalLine, VisibleLines visible, std::size_t longestTorn)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return LastError();
    // Other appenders only add to the file, after taking away end marks at its end: the
    // marks are looked at again, and a file shorter now is looked at anew.
    if (visible.mark)
        visible = VisibleLines{*visible.mark, std::nullopt};
    if (st.st_size < visible.looked)
        visible = VisibleLines{};
    if (std::error_code error = LookForEndMarks(fd, st.st_size, visible); error)
        return error;
    off_t end = visible.End(st.st_size);
    LastLine last;
    if (std::error_code error = UnterminatedLastLine(fd, end, last); error)
        return error;
    if (last.characters > 0) {
        if (MayBeTornNote(last.characters, last.head, longestTorn))
            end = last.start; // never reported written, decodable or not
        else if (last.characters % 4 != 0)
            return make_error_code(DataErrc::ForeignTail); // someone's data, not ours to cut
    }
    char lastByte = '\n';
    if (end > 0)
        if (const std::error_code error = ReadAll(fd, &lastByte, 1, end - 1))
            return error;

    std::string bytes;
    if (lastByte == '\r')
        bytes.append("\n"); // a CR of its own at the end becomes the terminator's
    else if (lastByte != '\n')
        bytes.append(kCrLf);
    bytes.append(EncodeLine(logicalLine));
    bytes.append(kCrLf);

    if (end < st.st_size && ::ftruncate(fd, end) != 0)
        return LastError();
    std::error_code error = WriteAll(fd, bytes, end);
    if (!error && ::fsync(fd) != 0)
        error = LastError();
    if (error) {
        // Take back whatever part of the line went out; the error at hand is the one to tell.
        if (::ftruncate(fd, end) == 0)
            ::fsync(fd);
    }
    return error;
}

// Closes the descriptor on every way out of AppendDataLine; the lock goes with it.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

} // namespace

std::error_code AppendDataLine(const std::string& path, std::string_view logicalLine, std::size_t longestTorn)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        // No O_CREAT: the program never makes the data file. O_NONBLOCK keeps a FIFO from
        // hanging us until it is refused.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return LastError();
        const Descriptor file{fd};
        struct stat opened {};
        if (::fstat(fd, &opened) != 0)
            return LastError();
        if (!S_ISREG(opened.st_mode))
            return NotAFileError(opened);
        // The look through the whole file goes before the lock; under it only what was
        // added meanwhile is looked at, so other appenders wait no longer than that.
        VisibleLines visible;
        if (const std::error_code error = LookForEndMarks(fd, opened.st_size, visible))
            return error;
        if (const std::error_code error = LockFile(fd, LockMode::Exclusive, deadline))
            return error;
        // Another program may have put a new file in the place of ours while we waited:
        // the note goes where the readers will look.
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0)
            return LastError();
        if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            return AppendLocked(fd, logicalLine, visible, longestTorn);
    }
}

} // namespace tervalia
