#include "Windows1251.h"

#include <algorithm>
#include <cstdint>

namespace tervalia::windows1251 {
namespace {

// Bytes 0x80 to 0xBF; from 0xC0 on the letters А to я follow in order.
constexpr std::array<char16_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr std::array<char16_t, 256> MakeCharacters()
{
    std::array<char16_t, 256> characters{};
    for (std::size_t byte = 0; byte < 0x80; ++byte)
        characters[byte] = static_cast<char16_t>(byte);
    for (std::size_t byte = 0x80; byte < 0xC0; ++byte)
        characters[byte] = kUpper[byte - 0x80];
    for (std::size_t byte = 0xC0; byte < 0x100; ++byte)
        characters[byte] = static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return characters;
}

constexpr std::array<char16_t, 256> kCharacters = MakeCharacters();

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character that starts at `at`, and its size; none for bytes that are no UTF-8
// (a stray continuation, a sequence cut short, an overlong form, a surrogate, or
// beyond U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> NextCharacter(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return std::pair{char32_t{lead}, std::size_t{1}};
    std::size_t size = 0;
    char32_t c = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, c = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, c = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < size)
        return std::nullopt;
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (next & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return std::pair{c, size};
}

} // namespace

const std::array<char16_t, 256>& Characters() noexcept
{
    return kCharacters;
}

std::optional<char> ByteOf(char32_t character) noexcept
{
    if (character < 0x80)
        return static_cast<char>(character);
    if (character >= 0x0410 && character <= 0x044F)
        return static_cast<char>(0xC0 + (character - 0x0410));
    const auto* found = std::find(kUpper.begin(), kUpper.end(), character);
    if (found == kUpper.end())
        return std::nullopt;
    return static_cast<char>(0x80 + (found - kUpper.begin()));
}

std::string ToUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char b : bytes)
        AppendUtf8(text, kCharacters[static_cast<unsigned char>(b)]);
    return text;
}

std::size_t WholeCharacters(std::string_view utf8) noexcept
{
    // Back over at most three continuation bytes to the lead of the last character.
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, utf8.size()); ++back) {
        const auto c = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const std::size_t size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return size > back ? utf8.size() - back : utf8.size();
    }
    return utf8.size();
}

std::optional<std::string> FromUtf8(std::string_view utf8, Unconverted* failure, bool continued)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    std::optional<Unconverted> first;
    std::size_t at = !continued && utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < utf8.size()) {
        const auto next = NextCharacter(utf8, at);
        if (!next) { // bytes that are no UTF-8 outweigh any character before them
            first = Unconverted{at, std::nullopt};
            break;
        }
        const auto byte = ByteOf(next->first);
        if (!byte && !first)
            first = Unconverted{at, next->first, next->second};
        if (byte)
            bytes += *byte;
        at += next->second;
    }
    if (!first)
        return bytes;
    if (failure)
        *failure = *first;
    return std::nullopt;
}

} // namespace tervalia::windows1251
