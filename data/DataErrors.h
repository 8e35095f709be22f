#pragma once
// Failures of the data file operations that errno has no name for.

#include <cerrno>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {

enum class DataErrc {
    NotRegularFile = 1, // a FIFO, a device or a socket where a file was expected
    SameFile,           // conversion source and output are one file
    ShortWrite,         // the system took fewer bytes than given and said nothing
    FileShrank,         // the file was cut short while it was being read
    Busy,               // another program held the file's lock for too long
    HiddenByEndMark,    // an end mark before other lines: no reader would see what follows
    NoThread,           // no thread could be started to wait for the file's lock
    ForeignTail,        // the file ends in a cut-off line that no note of ours can have left
    OtherHardLinks,     // a file to replace has other hard links, which would keep the old text
};

const std::error_category& DataCategory() noexcept;

inline std::error_code make_error_code(DataErrc e) noexcept
{
    return {static_cast<int>(e), DataCategory()};
}

// What the system call that just failed says.
inline std::error_code LastError() noexcept
{
    return {errno, std::generic_category()};
}

// What stands where a regular file was expected: a folder by errno's own name, anything
// else (a FIFO, a device) by ours.
inline std::error_code NotAFileError(const struct stat& st) noexcept
{
    return S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : make_error_code(DataErrc::NotRegularFile);
}

// Opens `path` into `fd` when it is a regular file; else leaves `fd` at -1 and says why:
// the system's error, or NotAFileError for what was opened but is no regular file.
inline std::error_code OpenRegularFile(const std::string& path, int flags, int& fd, mode_t mode = 0) noexcept
{
    fd = ::open(path.c_str(), flags, mode);
    if (fd < 0)
        return LastError();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return NotAFileError(st);
    }
    return {};
}

} // namespace tervalia

template <>
struct std::is_error_code_enum<tervalia::DataErrc> : std::true_type {};
