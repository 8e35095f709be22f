// The heading of a page, as the window and dorvanta show it.

#include "Dates.h"
#include "PageHeading.h"

#include <gtest/gtest.h>

#include <string>

using namespace tervalia;

namespace {

// Checks how FillHeading turns a date text into the year, day, month name, weekday name and two
// colour flags of a page. A table of 2010 dates goes through one parameterised test, each row
// holding the date and the heading expected for it. Separate tests cover a date of another year
// and texts that fail part of the way, where the parts already filled must remain.
struct Heading {
    const char* date;
    const char* day;
    const char* month;
    const char* weekday;
    bool dayRed;
    bool weekdayRed;
};

class PageHeadingRules : public testing::TestWithParam<Heading> {};

TEST_P(PageHeadingRules, NamesAndColours)
{
    const Heading& expected = GetParam();
    PageHeading heading;
    FillHeading(expected.date, heading);
    // The year is fixed here and not a column, so a row with a date of another year would fail.
    EXPECT_EQ(heading.year, "2010");
    EXPECT_EQ(heading.day, expected.day);
    EXPECT_EQ(heading.month, expected.month);
    EXPECT_EQ(heading.weekday, expected.weekday);
    EXPECT_EQ(heading.dayRed, expected.dayRed);
    EXPECT_EQ(heading.weekdayRed, expected.weekdayRed);
}

// The two flags are independent: 06.03 is a plain Saturday with only the weekday red, 08.03 a
// holiday on a Monday with only the day red, and 12.06 a holiday on a Saturday with both.
INSTANTIATE_TEST_SUITE_P(Days, PageHeadingRules, testing::Values(
    Heading{"01.01.2010", "1", "Январь", "Пятница", true, false},
    Heading{"02.01.2010", "2", "Январь", "Суббота", true, true},
    Heading{"06.01.2010", "6", "Январь", "Среда", false, false},
    Heading{"07.01.2010", "7", "Январь", "Четверг", true, false},
    Heading{"08.01.2010", "8", "Январь", "Пятница", false, false},
    Heading{"23.02.2010", "23", "Февраль", "Вторник", true, false},
    Heading{"05.03.2010", "5", "Март", "Пятница", false, false},
    Heading{"06.03.2010", "6", "Март", "Суббота", false, true},
    Heading{"08.03.2010", "8", "Март", "Понедельник", true, false},
    Heading{"10.03.2010", "10", "Март", "Среда", false, false},
    Heading{"09.05.2010", "9", "Май", "Воскресенье", true, true},
    Heading{"12.06.2010", "12", "Июнь", "Суббота", true, true},
    Heading{"04.11.2010", "4", "Ноябрь", "Четверг", true, false},
    Heading{"31.12.2010", "31", "Декабрь", "Пятница", false, false},
    // The holiday rule reads the day as the page shows it: with a blank it is no holiday.
    Heading{"8 .03.2010", "8 ", "Март", "Понедельник", false, false}));

TEST(PageHeading, ShowsTheYearOfTheDateItself)
{
    PageHeading heading;
    FillHeading("01.01.2011", heading);
    EXPECT_EQ(heading.year, "2011");
    EXPECT_EQ(heading.weekday, "Суббота");
    // FillHeading takes any year; telling the calendar's own year, 2010, from others is left to
    // IsOfTheYear.
    EXPECT_FALSE(IsOfTheYear("01.01.2011"));
    EXPECT_TRUE(IsOfTheYear("01.01.2010"));
}

// The parts before the one the text cannot give stay filled, for the page shows them.
TEST(PageHeading, StopsAtThePartTheTextCannotGive)
{
    PageHeading heading;
    EXPECT_THROW(FillHeading("12.ab.2010", heading), ConversionError);
    EXPECT_EQ(heading.year, "2010");
    EXPECT_EQ(heading.day, "12");
    EXPECT_TRUE(heading.month.empty());

    // Without this reset the month and weekday checks below could see parts left by the call
    // before.
    heading = {};
    // February has a name whatever the day, so the month is filled; the weekday needs a real date
    // and throws.
    EXPECT_THROW(FillHeading("30.02.2010", heading), ConversionError);
    EXPECT_EQ(heading.day, "30");
    EXPECT_EQ(heading.month, "Февраль");
    EXPECT_TRUE(heading.weekday.empty());

    heading = {};
    EXPECT_THROW(FillHeading("01.13.2010", heading), ConversionError);
    EXPECT_TRUE(heading.month.empty());
}

} // namespace
