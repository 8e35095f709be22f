/*
 * Checks two Windows-1251 converters, the QString one in cp1251 and the UTF-8 one in windows1251,
 * against each other and against Qt's own decoder. All 256 byte values are walked first, so each
 * byte has to give one character and that character has to lead back to the same byte. The
 * parameterized cases then pin chosen letters and signs, the refusal of text without a form, and
 * the exact place and character that FromUtf8 reports when it stops.
 */
#include "Cp1251.h"
#include "Windows1251.h"
#include "support/CaseName.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace tervalia;
using namespace std::string_literals;

namespace {

TEST(Cp1251, EveryByteDecodesAndEncodesBack)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const QString text = cp1251::ToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1251::FromUnicode(text), all);
    EXPECT_EQ(QString::fromStdString(windows1251::ToUtf8(all)), text);
}

struct Letter {
    const char* utf8;
    // Read up to the first NUL, so a case here cannot hold the byte 0x00; the 256-byte test covers
    // that one.
    const char* bytes;
};

class Cp1251Letters : public testing::TestWithParam<Letter> {};

TEST_P(Cp1251Letters, MapBothWays)
{
    const QString text = QString::fromUtf8(GetParam().utf8);
    EXPECT_EQ(cp1251::FromUnicode(text), std::string(GetParam().bytes));
    EXPECT_EQ(cp1251::ToUnicode(GetParam().bytes), text);
}

INSTANTIATE_TEST_SUITE_P(Letters, Cp1251Letters, testing::Values(
    Letter{"Тервалия", "\xd2\xe5\xf0\xe2\xe0\xeb\xe8\xff"}, Letter{"ёЁ", "\xb8\xa8"},
    Letter{"«№\u00a0—…»", "\xab\xb9\xa0\x97\x85\xbb"}, Letter{"€", "\x88"}));

// Wherever it stands, a character without a form leaves the whole text unencoded.
TEST(Cp1251, ACharacterWithoutAFormGivesNoBytes)
{
    // The odd character stands in the middle, at the end and at the start in turn. The emoji is
    // two UTF-16 units, and the last text is a plain a with a combining accent after it.
    for (const QString& text : {QStringLiteral("ab→c"), QStringLiteral("x😀"), QStringLiteral("−1"), QStringLiteral("a\u0301")}) {
        EXPECT_EQ(cp1251::FromUnicode(text), std::nullopt) << text.toStdString();
        EXPECT_FALSE(cp1251::CanEncode(text));
    }
}

// Our own table, which the tool uses without Qt, reads every byte as Qt (ICU) does.
TEST(Windows1251, EveryByteIsTheCharacterQtReads)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    QStringDecoder decoder("windows-1251");
    const QString decoded = decoder.decode(all);
    // The loop below reads decoded at 0 to 255, so any other length has to end the test here.
    ASSERT_EQ(decoded.size(), 256);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(windows1251::Characters()[i], decoded.at(static_cast<qsizetype>(i)).unicode()) << i;
        EXPECT_EQ(windows1251::ByteOf(windows1251::Characters()[i]), static_cast<char>(i)) << i;
    }
    EXPECT_EQ(windows1251::ToUtf8(all.toStdString()), decoded.toStdString());
}

struct FromUtf8Case {
    const char* name;
    std::string utf8;
    std::optional<std::string> bytes;
    // Counted in bytes, not characters: in the last case the arrow fills bytes 0 to 2, so \xFF is
    // reported at 3.
    std::size_t at = 0;                    // of the failure
    std::optional<char32_t> character = {}; // none: no UTF-8 there
};

class Utf8ToWindows1251 : public testing::TestWithParam<FromUtf8Case> {};

TEST_P(Utf8ToWindows1251, GivesTheBytesOrSaysWhereItStopped)
{
    const FromUtf8Case& c = GetParam();
    // Filled with values that no case expects, so a failure that FromUtf8 left untouched does not
    // pass.
    windows1251::Unconverted failure{99, U'?'};
    EXPECT_EQ(windows1251::FromUtf8(c.utf8, &failure), c.bytes);
    if (!c.bytes) {
        EXPECT_EQ(failure.at, c.at);
        EXPECT_EQ(failure.character, c.character);
    }
}

// Some literals are split because a hex escape takes all hex digits after it, and the a and b of
// "ab" are such digits.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToWindows1251, testing::Values(
    FromUtf8Case{"Letters", "Тервалия ёЁ", "\xd2\xe5\xf0\xe2\xe0\xeb\xe8\xff \xb8\xa8"},
    FromUtf8Case{"Signs", "«№\u00a0—…» €", "\xab\xb9\xa0\x97\x85\xbb \x88"},
    FromUtf8Case{"Empty", "", ""},
    FromUtf8Case{"ByteOrderMarkAtTheStartDropped", "\xEF\xBB\xBF" "ab", "ab"},
    FromUtf8Case{"ByteOrderMarkLaterHasNoByte", "a\xEF\xBB\xBF", std::nullopt, 1, U'\uFEFF'},
    FromUtf8Case{"ArrowHasNoByte", "ab→c", std::nullopt, 2, U'→'},
    FromUtf8Case{"BeyondTheBasicPlane", "x😀", std::nullopt, 1, U'😀'},
    FromUtf8Case{"Overlong", "a\xC0\x80", std::nullopt, 1},
    FromUtf8Case{"Surrogate", "\xED\xA0\x80", std::nullopt, 0},
    FromUtf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", std::nullopt, 0},
    FromUtf8Case{"CutShort", "ab\xE2\x82", std::nullopt, 2},
    FromUtf8Case{"StrayContinuation", "\x80", std::nullopt, 0},
    FromUtf8Case{"NoUtf8OutweighsAnEarlierCharacter", "→\xFF", std::nullopt, 3}),
    testsupport::CaseName());

} // namespace
