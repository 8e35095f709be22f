#include "Codec.h"

#include <array>
#include <cstdint>

namespace tervalia {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}();

constexpr bool IsBlankOrControl(char c) noexcept
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::uint32_t Value(char c) noexcept
{
    return kValues[static_cast<unsigned char>(c)];
}

} // namespace

DecodeError::DecodeError(std::size_t line)
    : std::runtime_error(std::string(kUnevenSize)), line_(line)
{
}

std::string EncodeLine(std::string_view text)
{
    std::string out;
    out.resize((text.size() + 2) / 3 * 4);
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        const std::uint32_t v = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (const std::size_t rest = text.size() - i; rest > 0) {
        const std::uint32_t v = std::uint32_t{in[i]} << 16 | (rest == 2 ? std::uint32_t{in[i + 1]} << 8 : 0u);
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

void AppendDecodedGroups(std::string_view groups, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + groups.size() / 4 * 3);
    char* o = out.data() + start;
    const char* p = groups.data();
    for (const char* end = p + groups.size() / 4 * 4; p != end; p += 4) {
        const std::uint32_t v = Value(p[0]) << 18 | Value(p[1]) << 12 | Value(p[2]) << 6 | Value(p[3]);
        *o++ = static_cast<char>(v >> 16);
        if (p[2] == '=')
            continue;
        *o++ = static_cast<char>(v >> 8);
        if (p[3] == '=')
            continue;
        *o++ = static_cast<char>(v);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

void DecodeLineInto(std::string_view line, std::string& out)
{
    if (line.size() % 4 != 0)
        throw DecodeError();
    out.clear();
    AppendDecodedGroups(line, out);
}

std::string DecodeLine(std::string_view line)
{
    std::string out;
    DecodeLineInto(line, out);
    return out;
}

std::string_view TrimControl(std::string_view text) noexcept
{
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace tervalia
