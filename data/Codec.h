#pragma once
// The line codec of the data file: base64 with the standard alphabet and "=" fill,
// one physical line for one logical line.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tervalia {

inline constexpr std::string_view kUnevenSize = "Uneven size in DecodeToStream.";

// A physical line the decoder rejects. what() is the text the window shows;
// line() is the 1-based physical line when a file reader raised it, 0 otherwise.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(std::size_t line = 0);
    std::size_t line() const noexcept { return line_; }

private:
    std::size_t line_;
};

// Never fails and never breaks the line, however long the text.
std::string EncodeLine(std::string_view text);

// Every group of four is decoded by itself, so "=" may close any group and two
// encodings written one after the other decode to the two texts joined.
// Throws DecodeError when the length is not a multiple of four.
std::string DecodeLine(std::string_view line);

// The same into a reused buffer (replacing its content), for the scans.
void DecodeLineInto(std::string_view line, std::string& out);

// Decodes groups of four from `line` (a whole number of groups) and appends the bytes.
// Characters outside the alphabet stand for 0, as does "=" in the first two places.
void AppendDecodedGroups(std::string_view groups, std::string& out);

// Removes the bytes 0x00-0x20 at both ends.
std::string_view TrimControl(std::string_view text) noexcept;

} // namespace tervalia
