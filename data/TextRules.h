#pragma once
// The calendar's one rule for blanks: the bytes 0x00-0x20 (blanks, line breaks, tabs
// and the other control characters). Every reader trims them from both ends of a
// decoded line, what is typed is trimmed the same way, and a note made only of them
// is no note.

#include <string_view>

namespace tervalia {

constexpr bool IsBlankOrControl(char c) noexcept
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// Removes the bytes 0x00-0x20 at both ends.
constexpr std::string_view TrimControl(std::string_view text) noexcept
{
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace tervalia
