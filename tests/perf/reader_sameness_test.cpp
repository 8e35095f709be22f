// The line reader's vector path against its byte-wise one, on files of random bytes
// around the size of its buffer: lines long and short, lone CRs anywhere (also at the
// end of a buffer), LF-only ends, end marks, lines longer than the buffer. Every line,
// line number and end must be the same, read line by line or in runs.

#include "LineReader.h"
#include "Simd.h"
#include "support/Kernels.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

using namespace tervalia;

namespace {

std::string RandomFile(std::mt19937& random)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // Around one, two or three buffers of 128 KiB, or anything smaller.
    const std::size_t size = chance(0.3) ? static_cast<std::size_t>(pick(0, 4000))
                                          : static_cast<std::size_t>(pick(1, 3)) * 128 * 1024 + static_cast<std::size_t>(pick(-3000, 3000));
    const double loneCrs = chance(0.5) ? 0.0 : 0.002, endMarks = chance(0.7) ? 0.0 : 0.00002;
    // One file in five has a line longer than the buffer somewhere.
    const std::size_t longLineAt = chance(0.2) ? static_cast<std::size_t>(pick(0, static_cast<int>(size))) : size + 1;
    std::string bytes;
    while (bytes.size() < size) {
        const bool longLine = bytes.size() >= longLineAt && bytes.size() < longLineAt + 400;
        const int length = longLine ? pick(200'000, 600'000) : chance(0.3) ? pick(0, 8) : pick(9, 300);
        for (int i = 0; i < length; ++i)
            bytes += chance(loneCrs) ? '\r' : chance(endMarks) ? '\x1A' : alphabet[static_cast<std::size_t>(pick(0, 64))];
        const int end = pick(0, 9);
        bytes += end < 7 ? "\r\n" : end < 9 ? "\n" : "\r\r\n";
    }
    if (chance(0.3)) // no terminator after the last line, or a lone CR there
        bytes.resize(bytes.size() - static_cast<std::size_t>(pick(1, 2)));
    return bytes;
}

enum class Way { OneByOne, InRuns, Mixed };

// Every line with its number, and where the reading ended.
std::vector<std::string> Read(const std::string& path, Way way, std::mt19937& random)
{
    LineReader reader(path);
    std::vector<std::string> lines;
    const auto keep = [&](std::string_view line, std::size_t number) {
        lines.push_back(std::to_string(number) + ":" + std::string(line));
    };
    const auto oneByOne = [&](int count) {
        for (; count != 0 && !reader.AtEnd(); --count) {
            const std::string_view line = reader.ReadLine();
            keep(line, reader.LineNumber());
        }
    };
    switch (way) {
    case Way::OneByOne: oneByOne(-1); break;
    case Way::InRuns:
        reader.ReadLines([&](std::string_view line, std::size_t number) {
            keep(line, number);
            return true;
        });
        break;
    case Way::Mixed: // as the day page reads: runs that stop, a line or two between them
        for (bool more = true; more;) {
            int run = static_cast<int>(random() % 500);
            more = reader.ReadLines([&](std::string_view line, std::size_t number) {
                keep(line, number);
                return --run > 0;
            });
            oneByOne(static_cast<int>(random() % 3));
            more = more || !reader.AtEnd();
        }
        break;
    }
    lines.push_back(reader.AtEnd() ? "at end" : "not at end");
    lines.push_back("read error: " + reader.ReadError().message());
    return lines;
}

// The first place where two readings part, shortened; empty when they do not.
std::string Difference(const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string a = i < got.size() ? got[i] : "(nothing)", b = i < expected.size() ? expected[i] : "(nothing)";
        if (a != b)
            return "item " + std::to_string(i) + ": got " + a.substr(0, 80) + ", expected " + b.substr(0, 80);
    }
    return {};
}

// The reading with no line end found ahead: every line the byte-wise way.
std::vector<std::string> ReadByteWise(const std::string& path, std::mt19937& random)
{
    simd::Kernels byteWise = simd::Chosen();
    byteWise.findLineEnds = [](const char*, std::size_t, std::uint32_t*, std::size_t) noexcept -> std::size_t { return 0; };
    simd::Use(byteWise);
    auto lines = Read(path, Way::OneByOne, random);
    simd::Use(simd::Chosen());
    return lines;
}

TEST(ReaderSameness, VectorAndByteWisePathsGiveTheSameLines)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("lines");
    std::mt19937 random(2010);
    for (int file = 0; file < 60; ++file) {
        testsupport::WriteBytes(path, RandomFile(random));
        const auto expected = ReadByteWise(path, random);
        testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
            for (const Way way : {Way::OneByOne, Way::InRuns, Way::Mixed})
                ASSERT_EQ(Difference(Read(path, way, random), expected), "")
                    << "file " << file << ", " << testsupport::Name(kernels) << ", way " << static_cast<int>(way);
        });
        if (HasFatalFailure())
            return;
    }
}

} // namespace
