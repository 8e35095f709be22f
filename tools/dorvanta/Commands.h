#pragma once
// The commands of the dorvanta tool. Each takes the arguments after its name and
// returns the exit status.

#include <string>
#include <vector>

namespace dorvanta {

constexpr int kOk = 0;
constexpr int kFailed = 1;  // a file could not be read or written, or a line is bad
constexpr int kUsage = 2;
constexpr int kNotFound = 3; // the day is not described, the fragment not found

int Convert(std::vector<std::string> args);
int Decode(std::vector<std::string> args);
int Encode(std::vector<std::string> args);
int Show(std::vector<std::string> args);
int Search(std::vector<std::string> args);
int Check(std::vector<std::string> args);

// Usage problem on stderr with the usage text; returns kUsage.
int Usage(const std::string& problem);

} // namespace dorvanta
