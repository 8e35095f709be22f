#pragma once
// Failures of the data file operations that errno has no name for.

#include <cerrno>
#include <system_error>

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

} // namespace tervalia

template <>
struct std::is_error_code_enum<tervalia::DataErrc> : std::true_type {};
