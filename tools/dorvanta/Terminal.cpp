#include "Terminal.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace dorvanta {
namespace {

iconv_t fromTerminal = reinterpret_cast<iconv_t>(-1);
iconv_t toTerminal = reinterpret_cast<iconv_t>(-1);

// Bytes that are no character of the source set are passed on as they are: a path or
// a line the user will recognise beats a refusal to print it.
std::string Convert(iconv_t converter, std::string_view text)
{
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(text);
    std::string converted;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char block[4096];
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* out = block;
        std::size_t outLeft = sizeof block;
        const std::size_t done = ::iconv(converter, &in, &inLeft, &out, &outLeft);
        const int failure = errno;
        converted.append(block, static_cast<std::size_t>(out - block));
        if (done != static_cast<std::size_t>(-1) || failure == E2BIG)
            continue;
        converted += *in; // EILSEQ, or EINVAL at a character cut short by the end
        ++in;
        --inLeft;
    }
    return converted;
}

} // namespace

void UseTerminalCharset()
{
    // The character set only (LC_ALL, LC_CTYPE or LANG, as the locale rules go): the
    // messages stay the tool's own, and the system's error texts stay in English beside them.
    std::setlocale(LC_CTYPE, "");
    const char* charset = ::nl_langinfo(CODESET);
    if (std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0)
        return;
    fromTerminal = ::iconv_open("UTF-8", charset);
    toTerminal = ::iconv_open((std::string(charset) + "//TRANSLIT").c_str(), "UTF-8");
}

std::string FromTerminal(std::string_view text)
{
    return Convert(fromTerminal, text);
}

std::string ToTerminal(std::string_view utf8)
{
    return Convert(toTerminal, utf8);
}

} // namespace dorvanta
