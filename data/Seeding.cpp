#include "Seeding.h"

#include "DataErrors.h"
#include "DataFile.h"
#include "FileLock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervalia {
namespace {

using record::kDataFileName;

struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

std::error_code CopyAll(int from, int to)
{
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LastError();
        if (got == 0)
            return {};
        if (const std::error_code error = WriteAll(to, {block, static_cast<std::size_t>(got)}))
            return error;
    }
}

// Creates a file under a name no other start uses, so that starts at the same moment
// never write into one another's copy.
int CreateUnique(int dir, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = "." + std::string(kDataFileName) + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".new";
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The pristine calendar copied to a new file in the folder, on the disk when this returns.
SeedResult WriteCopy(int dir, const std::string& folder, const std::string& pristine, std::string& name)
{
    const Descriptor source{::open(pristine.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (source.fd < 0)
        return {LastError(), pristine};
    struct stat st {};
    if (::fstat(source.fd, &st) != 0)
        return {LastError(), pristine};
    if (!S_ISREG(st.st_mode))
        return {make_error_code(DataErrc::NotRegularFile), pristine};
    const Descriptor copy{CreateUnique(dir, name)};
    if (copy.fd < 0)
        return {LastError(), folder};
    std::error_code error = CopyAll(source.fd, copy.fd);
    if (!error && ::fsync(copy.fd) != 0)
        error = LastError();
    if (error) {
        ::unlinkat(dir, name.c_str(), 0);
        return {error, folder};
    }
    return {};
}

enum class Placed { Done, LookAgain };

// Gives the copy the calendar's name where there is none. A hard link never replaces;
// a file system without hard links renames, which then must not replace either.
std::error_code PlaceNew(int dir, const std::string& copy, Placed& placed)
{
    placed = Placed::Done;
    int result = ::linkat(dir, copy.c_str(), dir, kDataFileName, 0);
    if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS))
        result = ::renameat2(dir, copy.c_str(), dir, kDataFileName, RENAME_NOREPLACE);
    if (result == 0)
        return {};
    if (errno == EEXIST) {
        placed = Placed::LookAgain;
        return {};
    }
    return LastError();
}

// Puts the copy over an empty calendar, under that file's own lock: a note being
// written waits for it and then goes to the copy (appenders open the file anew when
// another took its name), and a file that got a note meanwhile is kept.
std::error_code PlaceOverEmpty(int dir, const std::string& copy, const struct stat& seen, Placed& placed)
{
    placed = Placed::LookAgain;
    const Descriptor file{::openat(dir, kDataFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0)
        return errno == ENOENT ? std::error_code() : LastError();
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0)
        return LastError();
    if (!SameFile(opened, seen))
        return {};
    if (const std::error_code error = LockFile(file.fd, LockMode::Exclusive, std::chrono::steady_clock::now() + kLockWait))
        return error;
    struct stat locked {}, named {};
    if (::fstat(file.fd, &locked) != 0)
        return LastError();
    if (::fstatat(dir, kDataFileName, &named, 0) != 0)
        return errno == ENOENT ? std::error_code() : LastError();
    if (locked.st_size != 0 || !SameFile(locked, named))
        return {};
    if (::renameat(dir, copy.c_str(), dir, kDataFileName) != 0)
        return LastError();
    placed = Placed::Done;
    return {};
}

} // namespace

SeedResult SeedDataFile(const std::string& folder, const std::string& pristine)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return {error, folder};
    const Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0)
        return {LastError(), folder};
    const std::string calendar = folder + "/" + kDataFileName;
    // Each round either finds a calendar or places one, unless another start placed
    // its own first; then the next round finds that one.
    for (int round = 0; round < 5; ++round) {
        struct stat st {};
        const bool missing = ::fstatat(dir.fd, kDataFileName, &st, 0) != 0;
        if (missing && errno != ENOENT)
            return {LastError(), calendar};
        if (!missing && !(S_ISREG(st.st_mode) && st.st_size == 0))
            return {};
        std::string copy;
        if (SeedResult written = WriteCopy(dir.fd, folder, pristine, copy); !written.Ok())
            return written;
        Placed placed;
        error = missing ? PlaceNew(dir.fd, copy, placed) : PlaceOverEmpty(dir.fd, copy, st, placed);
        if (error || placed == Placed::LookAgain || missing)
            ::unlinkat(dir.fd, copy.c_str(), 0);
        if (error)
            return {error, calendar};
        if (placed == Placed::Done) {
            if (::fsync(dir.fd) != 0)
                return {LastError(), folder};
            return {};
        }
    }
    return {};
}

} // namespace tervalia
