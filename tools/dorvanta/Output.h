#pragma once
// Output helpers of the dorvanta tool.

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "Codec.h"

namespace dorvanta {

// A logical line as one output line of UTF-8: CR, LF and the backslash are written
// as \r, \n and \\ so that every logical line stays one output line.
std::string PrintableLine(std::string_view cp1251Line);

// Writes a whole line to stdout in the terminal's character set; false when stdout
// failed (a closed pipe, a full disk).
bool PutLine(std::string_view utf8);
// Writes text without a line end, as PutLine does.
bool PutText(std::string_view utf8);

// "dorvanta: <text>" on stderr, after whatever stdout holds.
void Complain(std::string_view text);
// The text as it stands, one line on stderr, after whatever stdout holds.
void Say(std::string_view utf8);

// Flushes stdout; false, after saying why, when anything written to it was lost.
// Said once however often asked.
bool OutputWritten();

// "PATH: what went wrong".
std::string Describe(const std::string& path, std::error_code error);

// "FILE:N: Uneven size in DecodeToStream." on stderr, after whatever stdout holds.
void ReportBadLine(const std::string& path, const tervalia::DecodeError& error);

} // namespace dorvanta
