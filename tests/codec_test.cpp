#include "Codec.h"

#include <gtest/gtest.h>

#include <string>

using namespace tervalia;
using namespace std::string_literals;

namespace {

struct Vector {
    std::string text;
    std::string line;
};

class CodecVectors : public testing::TestWithParam<Vector> {};

TEST_P(CodecVectors, EncodesAndDecodes)
{
    EXPECT_EQ(EncodeLine(GetParam().text), GetParam().line);
    EXPECT_EQ(DecodeLine(GetParam().line), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, CodecVectors,
    testing::Values(Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
                    Vector{"foob", "Zm9vYg=="}, Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"}));

INSTANTIATE_TEST_SUITE_P(Bytes, CodecVectors,
    testing::Values(Vector{"\xff\xfe\xfd", "//79"}, Vector{"\x00\x00\x00"s, "AAAA"}, Vector{"\xfb\xff", "+/8="},
                    // Windows-1251 "Тервалия", and a note with CR LF inside
                    Vector{"\xd2\xe5\xf0\xe2\xe0\xeb\xe8\xff", "0uXw4uDr6P8="},
                    Vector{"*C08.03 a\r\nb", "KkMwOC4wMyBhDQpi"}));

TEST(Codec, EveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t shift = 0; shift < 3; ++shift) {
        const std::string text = all.substr(shift);
        const std::string line = EncodeLine(text);
        EXPECT_EQ(line.size(), (text.size() + 2) / 3 * 4);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(DecodeLine(line), text);
    }
    for (int i = 0; i < 256; ++i) {
        const std::string one(1, static_cast<char>(i));
        EXPECT_EQ(DecodeLine(EncodeLine(one)), one) << "byte " << i;
    }
}

TEST(Codec, LongTextStaysOneLine)
{
    const std::string text(100000, '\xe9');
    const std::string line = EncodeLine(text);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeLine(line), text);
}

TEST(Codec, EveryGroupDecodesByItself)
{
    EXPECT_EQ(DecodeLine(EncodeLine("ab") + EncodeLine("a")), "aba");
    EXPECT_EQ(DecodeLine("YQ==YQ==YQ=="), "aaa");
}

class UnevenLines : public testing::TestWithParam<std::string> {};

TEST_P(UnevenLines, FailWithTheDecoderText)
{
    try {
        DecodeLine(GetParam());
        FAIL() << "decoded '" << GetParam() << "'";
    } catch (const DecodeError& error) {
        EXPECT_STREQ(error.what(), "Uneven size in DecodeToStream.");
        EXPECT_EQ(error.line(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, UnevenLines,
    testing::Values("Z", "Zm", "Zm9", "Zm9vY", "Zm9vYm", "Zm9vYmF", "Zm9v ", " Zm9v", "Zm9v\t"));

// What lies outside the alphabet is left open by the format; ours stands for 0 and never fails.
TEST(Codec, ForeignCharactersDecodeAsZeroBits)
{
    EXPECT_EQ(DecodeLine("!!!!"), "\0\0\0"s);
    EXPECT_EQ(DecodeLine("==AA"), "\0\0\0"s);
    EXPECT_EQ(DecodeLine("YQ=A"), "a"); // a fill in the third place delivers one byte
}

TEST(Codec, TrimRemovesControlBytesAndBlanksOnly)
{
    EXPECT_EQ(TrimControl("\x00\t\r\n a b \x1f\x20"s), "a b");
    EXPECT_EQ(TrimControl("\xa0x\xa0"), "\xa0x\xa0"); // the no-break space stays
    EXPECT_EQ(TrimControl(" \r\n "), "");
}

} // namespace
