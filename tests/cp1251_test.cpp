#include "Cp1251.h"

#include <gtest/gtest.h>

using namespace tervalia;

namespace {

TEST(Cp1251, EveryByteDecodesAndEncodesBack)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const QString text = cp1251::ToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1251::FromUnicode(text), all);
    EXPECT_EQ(QString::fromStdString(cp1251::ToUtf8(all)), text);
}

struct Letter {
    const char* utf8;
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

TEST(Cp1251, ACharacterWithoutAFormIsReportedWhereItStands)
{
    for (const auto& [text, index] : {std::pair{QStringLiteral("ab→c"), 2}, std::pair{QStringLiteral("x😀"), 1},
                                      std::pair{QStringLiteral("−1"), 0}, std::pair{QStringLiteral("a\u0301"), 1}}) {
        qsizetype bad = -1;
        EXPECT_EQ(cp1251::FromUnicode(text, &bad), std::nullopt) << text.toStdString();
        EXPECT_EQ(bad, index) << text.toStdString();
        EXPECT_FALSE(cp1251::CanEncode(text));
    }
}

} // namespace
