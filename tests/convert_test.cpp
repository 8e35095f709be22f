#include "Codec.h"
#include "DataErrors.h"
#include "DataFile.h"
#include "support/TempDir.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tervalia;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

std::string Encoded(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto& line : lines)
        out += EncodeLine(line) + "\r\n";
    return out;
}

struct Conversion {
    const char* name;
    std::optional<std::string> source; // none: no source file
    std::string output;
};

class Convert : public testing::TestWithParam<Conversion> {};

TEST_P(Convert, EncodesLineByLine)
{
    TempDir dir;
    if (GetParam().source)
        WriteBytes(dir.File("Dorvanta.txt"), *GetParam().source);
    const ConvertReport report = ConvertFile(dir.File("Dorvanta.txt"), dir.File("Dorvanta.ddt"));
    EXPECT_EQ(ReadBytes(dir.File("Dorvanta.ddt")), GetParam().output);
    EXPECT_FALSE(report.output);
    EXPECT_EQ(bool(report.source), !GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(Sources, Convert, testing::Values(
    Conversion{"Empty", "", ""},
    Conversion{"BlankMiddleLine", "a\r\n\r\nc\r\n", Encoded({"a", "", "c"})},
    Conversion{"BlanksTravelWithTheLine", "  a b \t\r\n", Encoded({"  a b \t"})},
    Conversion{"NoFinalTerminator", "a\r\nb", Encoded({"a", "b"})},
    Conversion{"LfLikeCrLf", "a\nb\n", Encoded({"a", "b"})},
    Conversion{"EndMarkStops", "a\r\n\x1a" "b\r\n", Encoded({"a"})},
    Conversion{"Cyrillic", "\xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4\r\n", Encoded({"\xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4"})},
    Conversion{"NoSource", std::nullopt, ""}),
    testsupport::CaseName());

TEST(Convert, ReadBackGivesEachSourceLineTrimmed)
{
    TempDir dir;
    WriteBytes(dir.File("src"), " *D01.01 \r\n\tx\r\n\r\n");
    ASSERT_TRUE(ConvertFile(dir.File("src"), dir.File("out")).Ok());
    LineReader reader(dir.File("out"));
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.push_back(ReadDataLine(reader));
    EXPECT_EQ(lines, (std::vector<std::string>{"*D01.01", "x", ""}));
}

TEST(Convert, TwiceInARowGivesTheSameOutput)
{
    TempDir dir;
    WriteBytes(dir.File("src"), "a\r\nb\r\n");
    WriteBytes(dir.File("out"), "old content that must go");
    ASSERT_TRUE(ConvertFile(dir.File("src"), dir.File("out")).Ok());
    const std::string once = ReadBytes(dir.File("out"));
    ASSERT_TRUE(ConvertFile(dir.File("src"), dir.File("out")).Ok());
    EXPECT_EQ(ReadBytes(dir.File("out")), once);
    EXPECT_EQ(once, Encoded({"a", "b"}));
}

TEST(Convert, ReportsAnOutputThatCannotBeMade)
{
    TempDir dir;
    WriteBytes(dir.File("src"), "a\r\n");
    EXPECT_EQ(ConvertFile(dir.File("src"), dir.File("no/such/folder/out")).output, std::errc::no_such_file_or_directory);
    EXPECT_EQ(ConvertFile(dir.File("src"), dir.File(".")).output, std::errc::is_a_directory);
}

TEST(Convert, RefusesToOverwriteItsOwnSource)
{
    TempDir dir;
    WriteBytes(dir.File("src"), "a\r\n");
    std::filesystem::create_symlink(dir.File("src"), dir.File("link"));
    EXPECT_EQ(ConvertFile(dir.File("src"), dir.File("link")).output, DataErrc::SameFile);
    EXPECT_EQ(ReadBytes(dir.File("src")), "a\r\n");
}

} // namespace
