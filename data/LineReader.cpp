#include "LineReader.h"

#include "DataErrors.h"
#include "RecordFormat.h"
#include "Simd.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {
namespace {

// The system's copy into the buffer leaves the bytes in the processor's cache, where
// the sweeps find them; a larger buffer would push them out again before their turn.
constexpr std::size_t kDefaultBufferSize = 128 * 1024;
constexpr std::size_t kIndexSize = 1024 + 64;

std::size_t& BufferSize()
{
    static std::size_t size = kDefaultBufferSize;
    return size;
}

std::function<void()>& FillHook()
{
    static std::function<void()> hook;
    return hook;
}

// Removes every CR from [begin, end) in place and returns the new end.
char* DropCarriageReturns(char* begin, char* end)
{
    char* cr = static_cast<char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
    if (!cr)
        return end;
    char* out = cr;
    for (char* in = cr; in != end; ++in)
        if (*in != '\r')
            *out++ = *in;
    return out;
}

} // namespace

void LineReader::SetBufferSizeForTests(std::size_t bytes)
{
    BufferSize() = bytes > 0 ? bytes : kDefaultBufferSize;
}

void LineReader::SetFillHookForTests(std::function<void()> hook)
{
    FillHook() = std::move(hook);
}

LineReader::LineReader(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    if ((openError_ = OpenRegularFile(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, fd_))) {
        eof_ = true;
        return;
    }
    ownsFd_ = true;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    Allocate();
}

LineReader LineReader::FromDescriptor(int fd)
{
    LineReader reader;
    reader.fd_ = fd;
    reader.Allocate();
    return reader;
}

void LineReader::Allocate()
{
    // The sweep for line ends reads whole blocks, a little past the bytes read.
    capacity_ = BufferSize();
    buffer_ = std::make_unique<char[]>(capacity_ + simd::kReadSlack);
    ends_ = std::make_unique<std::uint32_t[]>(kIndexSize);
}

LineReader::LineReader(LineReader&& other) noexcept
    : fd_(other.fd_), ownsFd_(other.ownsFd_), eof_(other.eof_), capacity_(other.capacity_), buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_), longLine_(std::move(other.longLine_)), scratch_(std::move(other.scratch_)), skim_(std::move(other.skim_)),
      skimming_(other.skimming_), unterminated_(other.unterminated_),
      ends_(std::move(other.ends_)), indexBase_(other.indexBase_), nextEnd_(other.nextEnd_),
      endCount_(other.endCount_), lineNumber_(other.lineNumber_), bytesRead_(other.bytesRead_), openError_(other.openError_),
      readError_(other.readError_)
{
    other.fd_ = -1;
    other.ownsFd_ = false;
    other.nextEnd_ = other.endCount_ = 0;
}

LineReader::~LineReader()
{
    if (ownsFd_)
        ::close(fd_);
}

bool LineReader::Fill()
{
    if (eof_)
        return false;
    if (FillHook())
        FillHook()();
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            bytesRead_ += static_cast<std::uint64_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        struct stat st {};
        if (n < 0)
            readError_ = std::error_code(errno, std::generic_category());
        else if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) < bytesRead_)
            readError_ = make_error_code(DataErrc::FileShrank); // its end came before what we had read
        eof_ = true;
        return false;
    }
}

std::uint64_t LineReader::BytesLeft()
{
    std::uint64_t left = end_ - begin_;
    nextEnd_ = endCount_ = 0;
    for (begin_ = end_ = 0; Fill(); begin_ = end_ = 0)
        left += end_;
    return left;
}

bool LineReader::AtBufferEnd()
{
    if (begin_ == end_ && !Fill())
        return true;
    return buffer_.get()[begin_] == record::kEndMark;
}

std::string_view LineReader::WithoutCarriageReturns(const char* begin, const char* end)
{
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
    if (!cr)
        return {begin, static_cast<std::size_t>(end - begin)};
    if (cr == end - 1) // the CR of a CR LF, the usual one
        return {begin, static_cast<std::size_t>(cr - begin)};
    // The bytes at hand may be the file's own, read only: drop the CRs in a copy.
    scratch_.assign(begin, end);
    char* data = scratch_.data();
    return {data, static_cast<std::size_t>(DropCarriageReturns(data, data + scratch_.size()) - data)};
}

std::string_view LineReader::Finish(const char* begin, const char* end, std::size_t next)
{
    begin_ = next;
    ++lineNumber_;
    if (skimming_) {
        skimming_ = false;
        skim_(WithoutCarriageReturns(begin, end));
        return {};
    }
    if (longLine_.empty())
        return WithoutCarriageReturns(begin, end);
    longLine_.append(begin, end);
    char* data = longLine_.data();
    longLine_.resize(static_cast<std::size_t>(DropCarriageReturns(data, data + longLine_.size()) - data));
    return longLine_;
}

bool LineReader::IndexLines()
{
    indexBase_ = begin_;
    nextEnd_ = 0;
    endCount_ = simd::FindLineEnds(buffer_.get() + begin_, end_ - begin_, ends_.get(), kIndexSize);
    return endCount_ > 0;
}

std::string_view LineReader::ReadLineByBytes(bool index)
{
    longLine_.clear();
    skimming_ = false;
    unterminated_ = false;
    if (AtBufferEnd())
        return {};
    if (index && IndexLines())
        return IndexedLine();
    for (;;) {
        const char* begin = buffer_.get() + begin_;
        const auto size = end_ - begin_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size));
        const char* stop = lf ? lf : begin + size;
        // An end mark inside the line ends the line and, since it then stands at the
        // start of the next one, the file.
        if (const auto* mark = static_cast<const char*>(std::memchr(begin, record::kEndMark, static_cast<std::size_t>(stop - begin)))) {
            unterminated_ = true;
            return Finish(begin, mark, static_cast<std::size_t>(mark - buffer_.get()));
        }
        if (lf)
            return Finish(begin, lf, static_cast<std::size_t>(lf - buffer_.get()) + 1);
        // No terminator at hand yet: keep what we have and bring more. A line that
        // outgrows the buffer continues in longLine_.
        if (!(longLine_.empty() && CanKeep())) {
            if (skim_) {
                skimming_ = true;
                skim_(WithoutCarriageReturns(begin, begin + size));
            } else {
                longLine_.append(begin, size);
            }
            begin_ = end_;
        }
        if (!Fill()) {
            unterminated_ = true;
            return Finish(buffer_.get() + begin_, buffer_.get() + end_, end_);
        }
    }
}

} // namespace tervalia
