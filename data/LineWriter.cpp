// The writer of new files: the conversion's output and dorvanta's.

#include "DataErrors.h"
#include "DataFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {
namespace {

constexpr std::size_t kWriteBuffer = 64 * 1024;

} // namespace

LineWriter::LineWriter(const std::string& path)
{
    // O_NONBLOCK: a FIFO without a reader is refused at once instead of hanging.
    if ((error_ = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, fd_, 0666))) {
        // A FIFO without a reader fails as "no such device"; what matters is its kind.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            error_ = NotAFileError(st);
        return;
    }
    ownsFd_ = true;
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

} // namespace tervalia
