// sunlines FILE...
// Gives every day record of the content files a fresh sun section for Moscow, 2010.
// Each file is rewritten through a temporary file beside it and a rename, so a build
// reading the content at the same time sees the old file or the new one, never half.

#include "RecordFormat.h"
#include "SunTimes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tervalia::record::kYear;

void Usage(std::ostream& out)
{
    out << "usage: sunlines FILE...\n"
           "Rewrites the sun section (*H) of every day record of the content files\n"
           "with sunrise, sunset and day length for Moscow in "
        << kYear << ".\n";
}

std::string SystemError(int err)
{
    return std::strerror(err);
}

bool ReadWhole(const std::string& path, std::string& text, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        error = SystemError(errno);
    else if (!S_ISREG(info.st_mode)) {
        // A folder or a FIFO cannot be renamed over, and a FIFO would eat what it holds.
        error = "not a regular file";
        ok = false;
    }
    char chunk[1 << 16];
    while (ok) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = SystemError(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string& text, std::string& error)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = SystemError(errno);
            return false;
        }
        if (written == 0) {
            error = "the system took no bytes";
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes text to a fresh file beside path with path's permissions, then renames it over
// path. On any failure the temporary file goes and path stays as it was.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = SystemError(errno);
        return false;
    }
    std::string temp = path + ".sunlines-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside it: " + SystemError(errno);
        return false;
    }
    bool ok = WriteAll(fd, text, error);
    if (ok && ::fchmod(fd, info.st_mode & 07777) != 0) {
        error = SystemError(errno);
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = SystemError(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = SystemError(errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = SystemError(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool ProcessFile(const std::string& path)
{
    std::string text;
    std::string error;
    if (!ReadWhole(path, text, error)) {
        std::cerr << "sunlines: " << path << ": " << error << '\n';
        return false;
    }
    std::string rewritten;
    try {
        rewritten = tervalia::RewriteSunSections(text, kYear, tervalia::MoscowSunLine);
    } catch (const tervalia::ContentError& e) {
        std::cerr << "sunlines: " << path << ":" << e.Line() << ": " << e.what() << '\n';
        return false;
    }
    // An unchanged file keeps its time stamp, so the build does not redo the data.
    if (rewritten == text)
        return true;
    if (!ReplaceFile(path, rewritten, error)) {
        std::cerr << "sunlines: " << path << ": " << error << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "sunlines: unknown option " << arg << '\n';
            Usage(std::cerr);
            return 2;
        }
    }
    bool allOk = true;
    for (int i = 1; i < argc; ++i)
        allOk = ProcessFile(argv[i]) && allOk;
    return allOk ? 0 : 1;
}
