/*
 * Text for stdout and messages for stderr both pass through ToTerminal here. Each stdout write or
 * flush reports to Noted, which keeps the first errno in shared state; OutputWritten, called after
 * the writing, turns that into one message and a result.
 */
#include "Output.h"

#include "Terminal.h"
#include "Windows1251.h"

#include <cerrno>
#include <cstring>

namespace dorvanta {
namespace {

// The first failure to write stdout, kept because stdio may say it long before the end.
int outputFailure = 0;
bool outputFailureSaid = false;

// Called straight after the write, before another call can change errno; EIO stands in when errno
// is 0, since 0 here means no failure.
bool Noted(bool written)
{
    if (!written && outputFailure == 0)
        outputFailure = errno != 0 ? errno : EIO;
    return written;
}

void Flush()
{
    Noted(std::fflush(stdout) == 0);
}

} // namespace

std::string PrintableLine(std::string_view cp1251Line)
{
    std::string escaped;
    escaped.reserve(cp1251Line.size());
    for (const char c : cp1251Line) {
        // Doubling the backslash keeps the escapes unambiguous: a line feed gives \n, while a
        // backslash followed by the letter n gives \\n.
        switch (c) {
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        case '\\': escaped += "\\\\"; break;
        default: escaped += c;
        }
    }
    return tervalia::windows1251::ToUtf8(escaped);
}

bool PutText(std::string_view utf8)
{
    const std::string text = ToTerminal(utf8);
    return Noted(text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size());
}

bool PutLine(std::string_view utf8)
{
    return PutText(utf8) && Noted(std::fputc('\n', stdout) != EOF);
}

void Say(std::string_view utf8)
{
    // stdout is buffered, so without this flush a message could appear ahead of lines put before
    // it.
    Flush();
    const std::string text = ToTerminal(utf8);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void Complain(std::string_view text)
{
    Say("dorvanta: " + std::string(text));
}

bool OutputWritten()
{
    Flush();
    // The stream's error flag catches a failure that left no errno noted.
    if (outputFailure == 0 && std::ferror(stdout))
        outputFailure = EIO;
    if (outputFailure != 0 && !outputFailureSaid) {
        outputFailureSaid = true;
        Complain(std::string("standard output: ") + std::strerror(outputFailure));
    }
    return outputFailure == 0;
}

std::string Describe(const std::string& path, std::error_code error)
{
    return path + ": " + error.message();
}

void ReportBadLine(const std::string& path, const tervalia::DecodeError& error)
{
    Say(path + ":" + std::to_string(error.line()) + ": " + error.what());
}

} // namespace dorvanta
