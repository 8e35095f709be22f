#include "DataFile.h"

#include "Codec.h"
#include "DataErrors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {
namespace {

constexpr std::size_t kWriteBuffer = 64 * 1024;
constexpr char kEndMark = 0x1A;
constexpr std::string_view kCrLf = "\r\n";

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::error_code KindError(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                               : make_error_code(DataErrc::NotRegularFile);
}

// Writes all of `bytes`, going on after short writes: at `offset` when one is given,
// else at the descriptor's own position.
std::error_code WriteAll(int fd, std::string_view bytes, std::optional<off_t> offset = std::nullopt)
{
    while (!bytes.empty()) {
        const ssize_t n = offset ? ::pwrite(fd, bytes.data(), bytes.size(), *offset) : ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return make_error_code(DataErrc::ShortWrite);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        if (offset)
            *offset += n;
    }
    return {};
}

// Reads exactly `size` bytes at `offset`; a file that ends before them shrank under us.
std::error_code ReadAll(int fd, char* to, std::size_t size, off_t offset)
{
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = ::pread(fd, to + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return make_error_code(DataErrc::FileShrank);
        got += static_cast<std::size_t>(n);
    }
    return {};
}

// Takes the file's exclusive lock, waiting for another holder at most until `deadline`.
// A waiter that polls could starve behind a writer that takes the lock again and again,
// so a helper thread waits in the kernel's queue on a duplicate of the descriptor (the
// lock belongs to the open file, which both share). When we give up, the helper lets go
// of the lock as soon as it gets it.
std::error_code Lock(int fd, std::chrono::steady_clock::time_point deadline)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LastError();
        struct Wait {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false, abandoned = false;
            std::error_code error;
        };
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return LastError();
        const auto wait = std::make_shared<Wait>();
        std::thread([wait, copy] {
            int result;
            while ((result = ::flock(copy, LOCK_EX)) != 0 && errno == EINTR) {
            }
            const std::error_code error = result == 0 ? std::error_code() : LastError();
            std::lock_guard lock(wait->mutex);
            if (wait->abandoned && !error)
                ::flock(copy, LOCK_UN);
            ::close(copy);
            wait->error = error;
            wait->finished = true;
            wait->done.notify_one();
        }).detach();
        std::unique_lock lock(wait->mutex);
        if (!wait->done.wait_until(lock, deadline, [&] { return wait->finished; })) {
            wait->abandoned = true;
            return make_error_code(DataErrc::Busy);
        }
        return wait->error;
    }
    return {};
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Where the lines a reader sees end: at the first end mark, when only end marks and
// line ends follow it (what follows is then hidden, so it can go). An end mark before
// anything else would hide the note too.
std::error_code EndOfVisibleLines(int fd, off_t size, off_t& end)
{
    static constexpr std::size_t kBlock = 128 * 1024;
    const auto block = std::make_unique<char[]>(kBlock);
    end = size;
    for (off_t at = 0; at < size;) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(size - at, off_t{kBlock}));
        if (const std::error_code error = ReadAll(fd, block.get(), length, at))
            return error;
        const char* bytes = block.get();
        const char* from = bytes + length;
        if (end == size) {
            if (const auto* mark = static_cast<const char*>(std::memchr(bytes, kEndMark, length))) {
                end = at + (mark - bytes);
                from = mark;
            }
        } else {
            from = bytes;
        }
        if (!std::all_of(from, bytes + length, [](char c) { return c == kEndMark || IsLineEnd(c); }))
            return make_error_code(DataErrc::HiddenByEndMark);
        at += static_cast<off_t>(length);
    }
    return {};
}

// The start of the last line when it has no terminator and cannot be decoded: the
// remains of a write that was cut short and never reported done. Every reader would
// stop there, so no later line could be seen. Otherwise `end` itself.
std::error_code StartOfTornLine(int fd, off_t end, off_t& start)
{
    static constexpr std::size_t kBlock = 64 * 1024;
    char block[kBlock];
    std::uint64_t characters = 0; // of the line as a reader takes it: without its CRs
    start = end;
    while (start > 0) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(start, off_t{kBlock}));
        if (const std::error_code error = ReadAll(fd, block, length, start - static_cast<off_t>(length)))
            return error;
        const auto* lf = static_cast<const char*>(::memrchr(block, '\n', length));
        const char* from = lf ? lf + 1 : block;
        characters += static_cast<std::uint64_t>(std::count_if(from, static_cast<const char*>(block) + length, [](char c) { return c != '\r'; }));
        start -= block + length - from;
        if (lf)
            break;
    }
    if (characters % 4 == 0)
        start = end;
    return {};
}

// Appends to the locked file: first takes away what no reader could ever show (a run
// of end marks at the end, a torn last line), then writes the line in one go.
std::error_code AppendLocked(int fd, std::string_view logicalLine)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return LastError();
    off_t end = 0, start = 0;
    if (std::error_code error = EndOfVisibleLines(fd, st.st_size, end); error)
        return error;
    if (std::error_code error = StartOfTornLine(fd, end, start); error)
        return error;
    end = start;
    char last = '\n';
    if (end > 0)
        if (const std::error_code error = ReadAll(fd, &last, 1, end - 1))
            return error;

    std::string bytes;
    if (last == '\r')
        bytes.append("\n"); // a CR of its own at the end becomes the terminator's
    else if (last != '\n')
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

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadDataLine(LineReader& reader)
{
    const std::string_view line = reader.ReadLine();
    if (line.size() % 4 != 0)
        throw DecodeError(reader.LineNumber());
    std::string text;
    AppendDecodedGroups(line, text);
    const std::string_view trimmed = TrimControl(text);
    return std::string(trimmed);
}

LineWriter::LineWriter(const std::string& path)
{
    // O_NONBLOCK: a FIFO without a reader is refused at once instead of hanging.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd_ < 0) {
        error_ = LastError();
        // A FIFO without a reader fails as "no such device"; what matters is its kind.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            error_ = KindError(st);
        return;
    }
    ownsFd_ = true;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = KindError(st);
        ::close(fd_);
        fd_ = -1;
        ownsFd_ = false;
    }
}

LineWriter LineWriter::FromDescriptor(int fd)
{
    LineWriter writer;
    writer.fd_ = fd;
    return writer;
}

LineWriter::LineWriter(LineWriter&& other) noexcept
    : fd_(other.fd_), ownsFd_(other.ownsFd_), buffer_(std::move(other.buffer_)), error_(other.error_)
{
    other.fd_ = -1;
    other.ownsFd_ = false;
}

LineWriter::~LineWriter()
{
    Close();
}

void LineWriter::Flush()
{
    if (!error_ && fd_ >= 0)
        error_ = WriteAll(fd_, buffer_);
    buffer_.clear();
}

void LineWriter::Write(std::string_view bytes)
{
    if (error_ || fd_ < 0)
        return;
    buffer_.append(bytes);
    if (buffer_.size() >= kWriteBuffer)
        Flush();
}

std::error_code LineWriter::Close()
{
    Flush();
    if (ownsFd_ && ::close(fd_) != 0 && !error_)
        error_ = LastError();
    ownsFd_ = false;
    fd_ = -1;
    return error_;
}

std::error_code LockFile(int fd, std::chrono::steady_clock::time_point deadline)
{
    return Lock(fd, deadline);
}

std::error_code AppendDataLine(const std::string& path, std::string_view logicalLine)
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
            return KindError(opened);
        if (const std::error_code error = Lock(fd, deadline))
            return error;
        // Another program may have put a new file in the place of ours while we waited:
        // the note goes where the readers will look.
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0)
            return LastError();
        if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            return AppendLocked(fd, logicalLine);
    }
}

std::size_t EncodeLines(LineReader& reader, LineWriter& writer)
{
    std::size_t lines = 0;
    PieceEncoder encoder;
    reader.ReadPieces([&](std::string_view piece, std::size_t, bool last) {
        writer.Write(encoder.Feed(piece));
        if (last) {
            writer.Write(encoder.Finish());
            writer.EndLine();
            ++lines;
        }
        return true;
    });
    return lines;
}

ConvertReport ConvertFile(const std::string& sourcePath, const std::string& outputPath)
{
    ConvertReport report;
    struct stat source {}, output {};
    if (::stat(sourcePath.c_str(), &source) == 0 && ::stat(outputPath.c_str(), &output) == 0 &&
        source.st_dev == output.st_dev && source.st_ino == output.st_ino) {
        // Emptying the output would empty the source before it is read.
        report.output = make_error_code(DataErrc::SameFile);
        return report;
    }
    LineReader reader(sourcePath);
    LineWriter writer(outputPath);
    report.lines = EncodeLines(reader, writer);
    report.source = reader.OpenError() ? reader.OpenError() : reader.ReadError();
    report.output = writer.Close();
    if (report.output)
        report.lines = 0;
    return report;
}

} // namespace tervalia
