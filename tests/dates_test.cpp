/*
 * Pins the conversions between text and Date, the conversion of text to int, and the day
 * arithmetic. Good and bad texts run as separate suites: the good ones compare the value, the bad
 * ones catch ConversionError and compare its whole message, which quotes the rejected text. Texts
 * with control bytes go through StrToDate and StrToInt alike, since both messages show such bytes
 * in the same escaped form.
 */
#include "Dates.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace tervalia;

namespace {

struct DateText {
    const char* name;
    std::string text;
    // Year, month, day, the reverse of the text's order: "12. 5.2010" is {2010, 5, 12}.
    Date date;
};

class GoodDateTexts : public testing::TestWithParam<DateText> {};

TEST_P(GoodDateTexts, Convert)
{
    EXPECT_EQ(StrToDate(GetParam().text), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Dates, GoodDateTexts, testing::Values(
    DateText{"Plain", "15.03.2010", {2010, 3, 15}},
    DateText{"BlankBeforeMonth", "12. 5.2010", {2010, 5, 12}},
    DateText{"BlanksBeforeNumbersAndSeparators", " 1 . 2 . 2010", {2010, 2, 1}},
    DateText{"OneDigitFields", "1.2.2010", {2010, 2, 1}},
    DateText{"YearEnds", "31.12.2009", {2009, 12, 31}},
    DateText{"LeapDay", "29.02.2012", {2012, 2, 29}}),
    testsupport::CaseName());

class BadDateTexts : public testing::TestWithParam<std::string> {};

TEST_P(BadDateTexts, FailWithTheirOwnText)
{
    try {
        StrToDate(GetParam());
        // Reached only when StrToDate accepted the text; the macro records the failure and returns
        // from the test.
        FAIL() << GetParam();
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), "'" + GetParam() + "' is not a valid date");
    }
}

// The first texts are well formed but name no real day: 2010 is no leap year and April has 30
// days. A blank inside a number, as in "1 2.05.2010", is refused, though blanks before numbers and
// separators are accepted above.
INSTANTIATE_TEST_SUITE_P(Dates, BadDateTexts, testing::Values(
    "29.02.2010", "31.04.2010", "00.05.2010", "15.13.2010", "32.01.2010", "12.05", "12.05.2010x",
    "1 2.05.2010", "..2010", "", "ab.cd.2010"));

struct QuotedText {
    const char* name;
    std::string text;
    std::string quoted;
};

class TextsWithControlBytes : public testing::TestWithParam<QuotedText> {};

// A file line may hold any byte: the message quotes it whole, nothing cut at a NUL.
TEST_P(TextsWithControlBytes, AreQuotedWholeAndVisible)
{
    try {
        StrToDate(GetParam().text);
        FAIL();
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().quoted + " is not a valid date");
    }
    try {
        StrToInt(GetParam().text);
        FAIL();
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().quoted + " is not a valid integer value");
    }
}

// The first text needs its length, 3 + 1 + 6 = 10, because a plain literal would end at the NUL,
// and it is split because \01 would be one octal escape. Doubling the backslash keeps a typed \x00
// apart from a real NUL byte.
INSTANTIATE_TEST_SUITE_P(Dates, TextsWithControlBytes, testing::Values(
    QuotedText{"Nul", std::string("29.\0" "1.2010", 10), "'29.\\x001.2010'"},
    QuotedText{"LineBreaks", "1\r\n", "'1\\r\\n'"},
    QuotedText{"TabEscapeAndDelete", "\t\x1b\x7f", "'\\x09\\x1B\\x7F'"},
    QuotedText{"BackslashDoubled", "1\\x00", "'1\\\\x00'"},
    QuotedText{"CyrillicKept", "\xe4\xe0", "'\xe4\xe0'"}),
    testsupport::CaseName());

TEST(Dates, TextHasTwoDigitDayAndMonth)
{
    EXPECT_EQ(DateToStr({2010, 3, 5}), "05.03.2010");
    EXPECT_EQ(DateToStr({2011, 1, 1}), "01.01.2011");
}

struct Step {
    const char* name;
    Date from;
    int days;
    Date to;
};

class DayArithmetic : public testing::TestWithParam<Step> {};

TEST_P(DayArithmetic, CrossesMonthsAndYears)
{
    EXPECT_EQ(AddDays(GetParam().from, GetParam().days), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Dates, DayArithmetic, testing::Values(
    Step{"IntoMarch", {2010, 2, 28}, 1, {2010, 3, 1}},
    Step{"BackToFebruary", {2010, 3, 1}, -1, {2010, 2, 28}},
    Step{"IntoNextYear", {2010, 12, 31}, 1, {2011, 1, 1}},
    Step{"BackToLastYear", {2010, 1, 1}, -1, {2009, 12, 31}},
    Step{"LeapYear", {2012, 2, 28}, 1, {2012, 2, 29}},
    Step{"MonthEnd", {2010, 4, 30}, 1, {2010, 5, 1}}),
    testsupport::CaseName());

// Weekdays run from 1 for Monday to 7 for Sunday.
TEST(Dates, IsoWeekdays)
{
    EXPECT_EQ(IsoWeekday({2010, 1, 1}), 5);  // Friday
    EXPECT_EQ(IsoWeekday({2010, 3, 6}), 6);  // Saturday
    EXPECT_EQ(IsoWeekday({2010, 3, 7}), 7);  // Sunday
    EXPECT_EQ(IsoWeekday({2010, 3, 8}), 1);  // Monday
    EXPECT_EQ(IsoWeekday({2000, 1, 1}), 6);
}

TEST(Dates, DaysSince1970CountBothWays)
{
    EXPECT_EQ(DaysSince1970({1970, 1, 1}), 0);
    // 40 years of 365 days are 14600, and the ten leap days from 1972 to 2008 make 14610.
    EXPECT_EQ(DaysSince1970({2010, 1, 1}), 14610);
    EXPECT_EQ(DaysSince1970({1969, 12, 31}), -1);
    EXPECT_EQ(DaysSince1970(AddDays({2010, 1, 1}, 365)) - DaysSince1970({2010, 1, 1}), 365);
}

struct IntegerText {
    const char* name;
    std::string text;
    int value;
};

class GoodIntegers : public testing::TestWithParam<IntegerText> {};

TEST_P(GoodIntegers, Convert)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Integers, GoodIntegers, testing::Values(
    IntegerText{"TwoDigits", "12", 12}, IntegerText{"LeadingZero", "05", 5},
    IntegerText{"LeadingBlank", " 5", 5}, IntegerText{"Zero", "00", 0}, IntegerText{"Signed", "-7", -7}),
    testsupport::CaseName());

class BadIntegers : public testing::TestWithParam<std::string> {};

TEST_P(BadIntegers, FailWithTheirOwnText)
{
    try {
        StrToInt(GetParam());
        FAIL() << GetParam();
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), "'" + GetParam() + "' is not a valid integer value");
    }
}

// A blank after the number is refused, while GoodIntegers accepts one before it. The last text is
// all digits but exceeds a 32-bit int, so overflow has to end in the same error and not in a
// wrapped value.
INSTANTIATE_TEST_SUITE_P(Integers, BadIntegers, testing::Values("1 ", "", "  ", "1 5", "x", "-", "99999999999"));

} // namespace
