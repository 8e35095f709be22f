#include "Input.h"

#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvanta {
namespace {

// A path that names a descriptor this process was given, as /dev/stdin and the
// /dev/fd/N of a shell's <(command) do: whatever it is, it is open already.
bool NamesAGivenDescriptor(const std::string& path)
{
    return path == "/dev/stdin" || path.starts_with("/dev/fd/") || path.starts_with("/proc/self/fd/");
}

// The window reads regular files only; the tool also reads a pipe it was given, since
// one pass is all its readings need. A FIFO found in the file system stays refused: it
// may have no writer, and the tool would wait for one for ever.
tervalia::LineReader Open(const std::string& path, int& stream)
{
    if (path == "-")
        return tervalia::LineReader::FromDescriptor(STDIN_FILENO);
    struct stat st {};
    if (NamesAGivenDescriptor(path) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        stream = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (stream >= 0)
            return tervalia::LineReader::FromDescriptor(stream);
    }
    return tervalia::LineReader(path);
}

} // namespace

Input::Input(const std::string& path)
    : name_(path == "-" ? "standard input" : path), reader_(Open(path, stream_))
{
}

Input::~Input()
{
    if (stream_ >= 0)
        ::close(stream_);
}

bool Input::Opened() const
{
    if (reader_.OpenError())
        Complain(Describe(name_, reader_.OpenError()));
    return !reader_.OpenError();
}

} // namespace dorvanta
