#pragma once
// The terminal's character set, as the locale names it: text arguments are read in it
// and everything printed is written in it. UTF-8 unless the locale says otherwise; the
// C and POSIX locales keep UTF-8 too, since their ASCII could not show a page at all.

#include <string>
#include <string_view>

namespace dorvanta {

// Takes the character set from the environment's locale; called once, first.
void UseTerminalCharset();

std::string FromTerminal(std::string_view text);
// A character the terminal's set has not comes out as the locale transliterates it, or
// as "?".
std::string ToTerminal(std::string_view utf8);

} // namespace dorvanta
