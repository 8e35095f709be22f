#include "Input.h"

#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvanta {
namespace {

// The window reads regular files only; the tool also reads what can be read once
// from its start, since one pass is all its readings need.
tervalia::LineReader Open(const std::string& path, int& stream)
{
    if (path == "-")
        return tervalia::LineReader::FromDescriptor(STDIN_FILENO);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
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
