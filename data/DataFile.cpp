// What the data file's writer, appender and conversion share, and the line-by-line
// reading that the tests and the benchmarks use.

#include "DataFile.h"

#include "Codec.h"
#include "DataErrors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {

bool SameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool NameOneFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && SameFile(first, second);
}

namespace {

// Calls `transfer(done)`, a read or a write of what is left after the first `done`
// bytes, until all `size` went through; an interrupted call is made again, and a call
// that moves nothing ends it with `none`.
template <class Transfer>
std::error_code TransferAll(std::size_t size, DataErrc none, Transfer transfer)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return make_error_code(none);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

std::error_code WriteAll(int fd, std::string_view bytes, std::optional<off_t> offset)
{
    return TransferAll(bytes.size(), DataErrc::ShortWrite, [&](std::size_t done) {
        const char* from = bytes.data() + done;
        const std::size_t left = bytes.size() - done;
        return offset ? ::pwrite(fd, from, left, *offset + static_cast<off_t>(done)) : ::write(fd, from, left);
    });
}

std::error_code ReadAll(int fd, char* to, std::size_t size, off_t offset)
{
    return TransferAll(size, DataErrc::FileShrank, [&](std::size_t done) {
        return ::pread(fd, to + done, size - done, offset + static_cast<off_t>(done));
    });
}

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

} // namespace tervalia
