#include "Codec.h"
#include "DataErrors.h"
#include "DataFile.h"
#include "LineReader.h"
#include "support/TempDir.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tervalia;
using namespace std::string_literals;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

std::vector<std::string> ReadAll(const std::string& path)
{
    LineReader reader(path);
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.emplace_back(reader.ReadLine());
    EXPECT_EQ(reader.ReadLine(), "") << "a read at the end gives the empty text";
    return lines;
}

struct Physical {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class PhysicalLines : public testing::TestWithParam<Physical> {};

TEST_P(PhysicalLines, SplitAsWritersAndReadersAgree)
{
    TempDir dir;
    WriteBytes(dir.File("f"), GetParam().bytes);
    EXPECT_EQ(ReadAll(dir.File("f")), GetParam().lines);
    // The passes over the whole file read the same lines.
    LineReader reader(dir.File("f"));
    std::vector<std::string> passed;
    reader.ReadLines([&](std::string_view line, std::size_t) {
        passed.emplace_back(line);
        return true;
    });
    EXPECT_EQ(passed, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Reader, PhysicalLines, testing::Values(
    Physical{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
    Physical{"LfOnly", "ab\ncd\n", {"ab", "cd"}},
    Physical{"NoFinalTerminator", "ab\r\ncd", {"ab", "cd"}},
    Physical{"EmptyFile", "", {}},
    Physical{"OnlyTerminator", "\r\n", {""}},
    Physical{"EmptyLinesInside", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
    Physical{"LoneCrDropped", "Zm\r9v\r\nx\ry\rz\n", {"Zm9v", "xyz"}},
    Physical{"CrAtTheVeryEnd", "ab\r", {"ab"}},
    Physical{"CrCrLf", "ab\r\r\ncd", {"ab", "cd"}},
    Physical{"EndMarkHidesTheRest", "ab\r\n\x1a" "cd\r\nef\r\n", {"ab"}},
    // (Found by the fuzzer: an end mark alone before an LF once gave an empty line.)
    Physical{"EndMarkAloneBeforeLf", "ab\n\x1a\ncd\n", {"ab"}},
    Physical{"EndMarkAloneBeforeLfAtTheEnd", "ab\r\n\x1a\n", {"ab"}},
    Physical{"EndMarkFirst", "\x1a" "ab\r\n", {}},
    Physical{"EndMarkInsideALineEndsIt", "ab\x1a" "cd\r\nef\r\n", {"ab"}},
    Physical{"NulBytesKept", "a\0b\r\n"s, {"a\0b"s}}),
    testsupport::CaseName());

TEST(Reader, LinesLongerThanTheBufferComeWhole)
{
    TempDir dir;
    const std::string huge(1 << 20, 'Q');
    WriteBytes(dir.File("f"), "ab\r\n" + huge + "\r\n" + huge + "\rx");
    EXPECT_EQ(ReadAll(dir.File("f")), (std::vector<std::string>{"ab", huge, huge + "x"}));
}

TEST(Reader, LinesAcrossBufferBoundariesMatchASimpleSplit)
{
    std::mt19937 random(2010);
    std::string bytes;
    std::vector<std::string> expected;
    while (bytes.size() < 3 * 256 * 1024 + 77) {
        std::string line(random() % 3000, 'x');
        for (auto& c : line)
            c = static_cast<char>('A' + random() % 26);
        expected.push_back(line);
        bytes += line + (random() % 2 ? "\r\n" : "\n");
    }
    TempDir dir;
    WriteBytes(dir.File("f"), bytes);
    EXPECT_EQ(ReadAll(dir.File("f")), expected);
}

// Another program cuts the file short behind what the reader has read: the reader ends
// with a read error, and what it gave stands, each line a line of the file.
TEST(Reader, AFileCutShortWhileReadEndsWithAReadError)
{
    TempDir dir;
    const std::string path = dir.File("f");
    std::vector<std::string> written;
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * 128 * 1024; ++i) {
        written.push_back(std::string(999, static_cast<char>('A' + i % 26)));
        bytes += written.back() + "\r\n";
    }
    constexpr std::size_t kCut = 100'000; // inside the first buffer
    for (const bool inRuns : {false, true}) {
        WriteBytes(path, bytes);
        LineReader reader(path);
        ASSERT_EQ(reader.ReadLine(), written[0]);
        ASSERT_EQ(::truncate(path.c_str(), kCut), 0);
        std::size_t whole = 1;
        const auto take = [&](std::string_view line, std::size_t number) {
            EXPECT_TRUE(number <= written.size() && written[number - 1].starts_with(line)) << number;
            whole += line == written[number - 1];
            return true;
        };
        if (inRuns)
            reader.ReadLines(take);
        else
            while (!reader.AtEnd()) {
                const std::string_view line = reader.ReadLine();
                take(line, reader.LineNumber());
            }
        EXPECT_EQ(whole, 128 * 1024 / 1001) << "the lines of the buffer read before the cut";
        EXPECT_EQ(reader.ReadError(), make_error_code(DataErrc::FileShrank));
    }
}

TEST(Reader, AnythingButARegularFileReadsAsEmpty)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const char* name : {"missing", "fifo", "."}) {
        LineReader reader(dir.File(name));
        EXPECT_TRUE(reader.AtEnd()) << name;
        EXPECT_TRUE(reader.OpenError()) << name;
    }
    EXPECT_EQ(LineReader(dir.File(".")).OpenError(), std::errc::is_a_directory);
    EXPECT_FALSE(FileExists(dir.File(".")));
    EXPECT_FALSE(FileExists(dir.File("fifo")));
    EXPECT_FALSE(FileExists(dir.File("missing")));
    WriteBytes(dir.File("plain"), "");
    EXPECT_TRUE(FileExists(dir.File("plain")));
}

TEST(ReadDataLine, DecodesAndTrims)
{
    TempDir dir;
    WriteBytes(dir.File("f"), EncodeLine("  *D03.08 \r\n") + "\r\n" + EncodeLine("\xa0x\xa0") + "\r\n\r\n" +
                                  EncodeLine("a\r\nb\r\n  ") + "\n");
    LineReader reader(dir.File("f"));
    EXPECT_EQ(ReadDataLine(reader), "*D03.08");
    EXPECT_EQ(ReadDataLine(reader), "\xa0x\xa0");
    EXPECT_EQ(ReadDataLine(reader), "");
    EXPECT_EQ(ReadDataLine(reader), "a\r\nb");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ReadDataLine, AnUnevenLineFailsAtItsPhysicalLine)
{
    TempDir dir;
    WriteBytes(dir.File("f"), "Zm9v\r\nZm\r9v\r\nZm9v \r\nZm9v\r\n");
    LineReader reader(dir.File("f"));
    EXPECT_EQ(ReadDataLine(reader), "foo");
    EXPECT_EQ(ReadDataLine(reader), "foo") << "a lone CR is dropped before decoding";
    try {
        ReadDataLine(reader);
        FAIL() << "an encoded line followed by a blank decoded";
    } catch (const DecodeError& error) {
        EXPECT_STREQ(error.what(), "Uneven size in DecodeToStream.");
        EXPECT_EQ(error.line(), 3u);
    }
}

} // namespace
