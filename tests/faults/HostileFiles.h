#pragma once
// Data files no writer of ours makes, for the fault suites: each kind is made in a
// test's folder under the name the program reads.

#include "Codec.h"
#include "support/DataFiles.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace faults {

// The fixture calendar as encoded bytes.
inline std::string CalendarBytes()
{
    std::string bytes;
    for (const std::string& line : testsupport::FixtureLines("calendar.txt"))
        bytes += tervalia::EncodeLine(testsupport::Cp(line)) + "\r\n";
    return bytes;
}

// Random bytes of every value, LF and CR more often than chance.
inline std::string Garbage(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        const auto r = random() % 300;
        c = r < 256 ? static_cast<char>(r) : r < 280 ? '\n' : '\r';
    }
    return bytes;
}

// The calendar with end marks put in at random places.
inline std::string WithEndMarks(unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes = CalendarBytes();
    for (int i = 0; i < 3; ++i)
        bytes.insert(random() % bytes.size(), 1, '\x1A');
    return bytes;
}

// What every reader sees of a file with end marks: the bytes before the first one.
inline std::string BeforeTheFirstMark(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\x1A'));
}

// The calendar, then one line of `size` characters that decodes to no tag (its groups
// of 4 are whole, so it is no bad line), then a note of 8 March. Written a megabyte at
// a time, so that the test itself never holds the line.
inline void WriteWithALongLine(const std::string& path, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << CalendarBytes();
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += tervalia::EncodeLine("xyz");
    for (std::size_t written = 0; written < size; written += chunk.size())
        out << chunk;
    out << "\r\n" << tervalia::EncodeLine(testsupport::Cp("*C08.03 После длинной строки")) << "\r\n";
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline void MakeFifo(const std::string& path)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
}

} // namespace faults
