#pragma once
// Output helpers of the dorvanta tool.

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "Codec.h"
#include "LineReader.h"

namespace dorvanta {

// A logical line as one output line of UTF-8: CR, LF and the backslash are written
// as \r, \n and \\ so that every logical line stays one output line.
std::string PrintableLine(std::string_view cp1251Line);

// Writes a whole line to stdout; false when stdout failed (a closed pipe, a full disk).
bool PutLine(std::string_view utf8);

// "dorvanta: <text>" on stderr, after whatever stdout holds.
void Complain(std::string_view text);

// "PATH: what went wrong".
std::string Describe(const std::string& path, std::error_code error);

// False, after saying why on stderr, when the reader could not open `path`.
bool Opened(const tervalia::LineReader& reader, const std::string& path);

// "FILE:N: Uneven size in DecodeToStream." on stderr, after whatever stdout holds.
void ReportBadLine(const std::string& path, const tervalia::DecodeError& error);

} // namespace dorvanta
