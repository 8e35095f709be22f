#include "Output.h"

#include "Windows1251.h"

namespace dorvanta {

std::string PrintableLine(std::string_view cp1251Line)
{
    std::string escaped;
    escaped.reserve(cp1251Line.size());
    for (const char c : cp1251Line) {
        switch (c) {
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        case '\\': escaped += "\\\\"; break;
        default: escaped += c;
        }
    }
    return tervalia::windows1251::ToUtf8(escaped);
}

bool PutLine(std::string_view utf8)
{
    return (utf8.empty() || std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size()) && std::fputc('\n', stdout) != EOF;
}

bool Opened(const tervalia::LineReader& reader, const std::string& path)
{
    if (reader.OpenError())
        Complain(Describe(path, reader.OpenError()));
    return !reader.OpenError();
}

void Complain(std::string_view text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "dorvanta: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string Describe(const std::string& path, std::error_code error)
{
    return path + ": " + error.message();
}

void ReportBadLine(const std::string& path, const tervalia::DecodeError& error)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%zu: %s\n", path.c_str(), error.line(), error.what());
}

} // namespace dorvanta
