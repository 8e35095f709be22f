#pragma once
// Data files for tests, written from readable UTF-8 lines.

#include "Codec.h"
#include "Windows1251.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// A UTF-8 line in Windows-1251; a test's own text always has a form there.
inline std::string Cp(const std::string& utf8)
{
    const auto bytes = tervalia::windows1251::FromUtf8(utf8);
    if (!bytes)
        throw std::invalid_argument("no Windows-1251 form: " + utf8);
    return *bytes;
}

inline std::string Utf8(const std::string& cp1251)
{
    return tervalia::windows1251::ToUtf8(cp1251);
}

// The lines of a fixture file in tests/fixtures.
inline std::vector<std::string> FixtureLines(const std::string& name)
{
    std::ifstream in(std::string(TERVALIA_FIXTURES) + "/" + name);
    if (!in)
        throw std::runtime_error("no fixture " + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Encodes UTF-8 logical lines into a data file, each line ended by CR LF. "\r\n" inside
// a line stays inside it, as in a note of several lines.
inline void WriteDataFile(const std::string& path, const std::vector<std::string>& utf8Lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& line : utf8Lines)
        out << tervalia::EncodeLine(Cp(line)) << "\r\n";
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace testsupport
