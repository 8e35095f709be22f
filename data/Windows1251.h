#pragma once
// Windows-1251, the file's character set, without Qt: its table of characters and the
// conversions the tool needs to and from UTF-8. Every byte stands for a character
// (0x98, unassigned, for U+0098, as Qt and ICU read it), and a character converts
// back only when some byte stands for it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tervalia::windows1251 {

// The character of each byte.
const std::array<char16_t, 256>& Characters() noexcept;

// The byte that stands for `character`, if any.
std::optional<char> ByteOf(char32_t character) noexcept;

std::string ToUtf8(std::string_view bytes);

// Why FromUtf8 gave nothing: the offset of the first bytes that are no UTF-8, without
// a character, or else of the first character without a byte, with it.
struct Unconverted {
    std::size_t at = 0;
    std::optional<char32_t> character;
    std::size_t size = 0; // of the character's UTF-8 bytes
};

// The bytes of UTF-8 text, or nothing; `failure` (when given) then says why. A byte
// order mark at the very start is dropped, as Qt's decoders drop it, unless the text
// goes on from earlier text (`continued`).
std::optional<std::string> FromUtf8(std::string_view utf8, Unconverted* failure = nullptr, bool continued = false);

// The length of the longest start of `utf8` that does not end inside a character: where
// a text given in pieces may be cut.
std::size_t WholeCharacters(std::string_view utf8) noexcept;

} // namespace tervalia::windows1251
