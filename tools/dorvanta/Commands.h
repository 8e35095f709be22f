#pragma once
// The commands of the dorvanta tool. Each takes its parsed arguments and returns the
// exit status.

#include <string>
#include <string_view>
#include <vector>

namespace dorvanta {

constexpr int kOk = 0;
constexpr int kFailed = 1;  // a file could not be read or written, a line is bad, a note not written
constexpr int kUsage = 2;
constexpr int kNotFound = 3; // the day is not described, the fragment not found

// A command's arguments: the options it knows that were given, and the rest in order.
// Options go anywhere before "--"; "-" alone is an operand (standard input or output).
struct Args {
    std::string command;
    std::vector<std::string> options;
    std::vector<std::string> operands;
    bool Has(std::string_view option) const;
    // An operand that is text, not a file name: in UTF-8, whatever the terminal's set.
    std::string Text(std::size_t index) const;
};

int Convert(const Args& args);
int Decode(const Args& args);
int Encode(const Args& args);
int Show(const Args& args);
int Search(const Args& args);
int Note(const Args& args);
int Check(const Args& args);

// One line on stderr, "dorvanta: COMMAND: problem (see dorvanta COMMAND --help)";
// returns kUsage.
int Usage(const Args& args, const std::string& problem);

} // namespace dorvanta
