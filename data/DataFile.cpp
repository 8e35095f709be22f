#include "DataFile.h"

#include "Codec.h"
#include "DataErrors.h"

#include <algorithm>
#include <cerrno>
#include <optional>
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

// Reads exactly `size` bytes at `offset`.
std::error_code ReadAll(int fd, char* to, std::size_t size, off_t offset)
{
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = ::pread(fd, to + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? LastError() : std::make_error_code(std::errc::io_error);
        got += static_cast<std::size_t>(n);
    }
    return {};
}

// Writes end marks over [from, to) again, as they were before an append that failed.
void RestoreEndMarks(int fd, off_t from, off_t to)
{
    static const std::string marks(4096, kEndMark);
    for (off_t at = from; at < to;) {
        const auto size = static_cast<std::size_t>(std::min<off_t>(to - at, static_cast<off_t>(marks.size())));
        if (WriteAll(fd, {marks.data(), size}, at))
            return;
        at += static_cast<off_t>(size);
    }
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

void LineWriter::WriteLine(std::string_view line)
{
    if (error_ || fd_ < 0)
        return;
    buffer_.append(line);
    buffer_.append(kCrLf);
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

void WriteDataLine(LineWriter& writer, std::string_view logicalLine)
{
    writer.WriteLine(EncodeLine(logicalLine));
}

std::error_code AppendDataLine(const std::string& path, std::string_view logicalLine)
{
    // No O_CREAT: the program never makes the data file. O_NONBLOCK keeps a FIFO from
    // hanging us until it is refused.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return LastError();
    const Descriptor file{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return LastError();
    if (!S_ISREG(st.st_mode))
        return KindError(st);
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return LastError();
    // The size may have changed while we waited for the lock.
    if (::fstat(fd, &st) != 0)
        return LastError();
    const off_t oldSize = st.st_size;

    // Look back over the tail: end marks at the end, however many, would hide the note,
    // and a last line without terminator would swallow it.
    off_t writeAt = oldSize;
    char before = '\n'; // the last byte before the marks; nothing before them counts as a line end
    char block[4096];
    while (writeAt > 0) {
        const auto size = static_cast<std::size_t>(std::min<off_t>(writeAt, off_t{sizeof block}));
        if (const std::error_code error = ReadAll(fd, block, size, writeAt - static_cast<off_t>(size)))
            return error;
        std::size_t keep = size;
        while (keep > 0 && block[keep - 1] == kEndMark)
            --keep;
        writeAt -= static_cast<off_t>(size - keep);
        if (keep > 0) {
            before = block[keep - 1];
            break;
        }
    }

    std::string bytes;
    if (before != '\n')
        bytes.append(kCrLf);
    bytes.append(EncodeLine(logicalLine));
    bytes.append(kCrLf);

    std::error_code error = WriteAll(fd, bytes, writeAt);
    // More end marks than the line covers: the rest must go too.
    const off_t end = writeAt + static_cast<off_t>(bytes.size());
    if (!error && end < oldSize && ::ftruncate(fd, end) != 0)
        error = LastError();
    if (!error && ::fsync(fd) != 0)
        error = LastError();
    if (error) {
        // Put the file back as it was: cut what we wrote, restore the end marks.
        if (::ftruncate(fd, oldSize) == 0)
            RestoreEndMarks(fd, writeAt, oldSize);
        (void)::fsync(fd);
    }
    return error;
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
    while (!reader.AtEnd()) {
        WriteDataLine(writer, reader.ReadLine());
        ++report.lines;
    }
    report.source = reader.OpenError() ? reader.OpenError() : reader.ReadError();
    report.output = writer.Close();
    if (report.output)
        report.lines = 0;
    return report;
}

} // namespace tervalia
