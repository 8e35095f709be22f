// The sun times of the calendar: against published times, against a reckoning of our own
// that shares nothing with the generator, the sun line's format, Moscow's clock in 2010
// and the rewrite of the content files' sun sections.

#include "SunTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>

namespace {

using tervalia::ComputeSunEvents;
using tervalia::ContentError;
using tervalia::FormatSunLine;
using tervalia::kMoscowLatitude;
using tervalia::kMoscowLongitude;
using tervalia::MoscowSunLine;
using tervalia::MoscowUtcOffsetMinutes;
using tervalia::RewriteSunSections;
using tervalia::SunDay;
using tervalia::SunEvents;

// A second way to the same moments, written apart from the generator so that a slip in
// one does not hide in the other: the Astronomical Almanac's low-precision Sun (about
// 0.01 degree) in right ascension, its hour angle from Greenwich sidereal time, and the
// moment the centre stands at -0.833 degrees found by bisection on the altitude itself.
// No equation of time, no closed-form hour angle, a different Julian day formula.
namespace reckoning {

constexpr double kRad = std::numbers::pi / 180.0;

double JulianDayAt0hUt(int year, int month, int day)
{
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const int century = year / 100;
    const int gregorian = 2 - century + century / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day +
           gregorian - 1524.5;
}

double AltitudeDegrees(double julianDayUt, double latitude, double longitude)
{
    const double n = julianDayUt - 2451545.0;
    const double meanLongitude = 280.460 + 0.9856474 * n;
    const double g = (357.528 + 0.9856003 * n) * kRad;
    const double lambda =
        (meanLongitude + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * kRad;
    const double epsilon = (23.439 - 0.0000004 * n) * kRad;
    const double rightAscension =
        std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
    const double declination = std::asin(std::sin(epsilon) * std::sin(lambda));
    const double siderealTime = (280.46061837 + 360.98564736629 * n) * kRad;
    const double hourAngle = siderealTime + longitude * kRad - rightAscension;
    const double phi = latitude * kRad;
    return std::asin(std::sin(phi) * std::sin(declination) +
                     std::cos(phi) * std::cos(declination) * std::cos(hourAngle)) /
           kRad;
}

// Minutes after local midnight. The bracket runs from near solar midnight to near solar
// noon (or on to the next midnight), where the Sun at Moscow is safely below and above.
double EventMinutes(int year, int month, int day, int utcOffset, bool rising)
{
    const double midnight = JulianDayAt0hUt(year, month, day);
    const auto above = [&](double minutes) {
        const double jd = midnight + (minutes - utcOffset) / 1440.0;
        return AltitudeDegrees(jd, kMoscowLatitude, kMoscowLongitude) > -0.833;
    };
    const double noon = 720.0 - 4.0 * kMoscowLongitude + utcOffset;
    double low = rising ? noon - 690.0 : noon;
    double high = rising ? noon : noon + 690.0;
    for (int i = 0; i < 50; ++i) {
        const double middle = (low + high) / 2.0;
        if (above(middle) == rising)
            high = middle;
        else
            low = middle;
    }
    return (low + high) / 2.0;
}

} // namespace reckoning

struct SunLineFields {
    long sunrise = -1;
    long sunset = -1;
    long length = -1;
};

// Reads "hh:mm hh:mm hh:mm" strictly; a line of any other shape gives -1 fields.
SunLineFields ParseSunLine(const std::string& line)
{
    const auto field = [&](std::size_t at) -> long {
        const auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
        if (!digit(at) || !digit(at + 1) || line[at + 2] != ':' || !digit(at + 3) ||
            !digit(at + 4))
            return -1;
        return ((line[at] - '0') * 10 + (line[at + 1] - '0')) * 60 +
               (line[at + 3] - '0') * 10 + (line[at + 4] - '0');
    };
    if (line.size() != 17 || line[5] != ' ' || line[11] != ' ')
        return {};
    return {field(0), field(6), field(12)};
}

// Failures and the instances of a table name the row rather than dump its bytes.
template <class Row>
    requires requires(const Row& r) { r.name; }
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

struct RowName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const
    {
        return row.param.name;
    }
};

long Minutes(int hours, int minutes)
{
    return hours * 60L + minutes;
}

// ---------------------------------------------------------------------------------------
// Published times. A Moscow sunrise/sunset page for 14 June 2018 (55.7558 N, UTC+3) gives
// sunrise 03:44:35 and sunset 21:15:04; the generator is not tied to 2010, so it must
// reproduce them too. A Moscow diary of 20 December 2010 gives the shortest day of 2010,
// 21 December, as sunrise 8:57 and sunset 15:57 (UTC+3). The rows hold the published
// time rounded to the minute.

struct PublishedRow {
    const char* name;
    int year, month, day, utcOffset;
    long sunrise, sunset;
};

class PublishedTimes : public testing::TestWithParam<PublishedRow> {};

TEST_P(PublishedTimes, RoundedTimesWithinAMinute)
{
    const PublishedRow& row = GetParam();
    const SunEvents events = ComputeSunEvents(row.year, row.month, row.day, kMoscowLatitude,
                                              kMoscowLongitude, row.utcOffset);
    const SunLineFields got = ParseSunLine(FormatSunLine(events));
    EXPECT_LE(std::labs(got.sunrise - row.sunrise), 1) << "sunrise " << got.sunrise;
    EXPECT_LE(std::labs(got.sunset - row.sunset), 1) << "sunset " << got.sunset;
}

INSTANTIATE_TEST_SUITE_P(
    Moscow, PublishedTimes,
    testing::Values(PublishedRow{"June_14_2018", 2018, 6, 14, 180, Minutes(3, 45), Minutes(21, 15)},
                    PublishedRow{"December_21_2010", 2010, 12, 21, 180, Minutes(8, 57), Minutes(15, 57)}),
    RowName());

// ---------------------------------------------------------------------------------------
// The days around the solstices, the equinoxes and the clock changes of 2010, with the
// clock of each written out here rather than taken from MoscowUtcOffsetMinutes, so that
// a wrong switch day shows as an hour's error.

struct CheckRow {
    const char* name;
    int month, day, utcOffset;
};

class IndependentReckoning : public testing::TestWithParam<CheckRow> {};

TEST_P(IndependentReckoning, SunLineAgreesWithinAMinute)
{
    const CheckRow& row = GetParam();
    const SunLineFields got = ParseSunLine(MoscowSunLine(2010, row.month, row.day));
    const double rise = reckoning::EventMinutes(2010, row.month, row.day, row.utcOffset, true);
    const double set = reckoning::EventMinutes(2010, row.month, row.day, row.utcOffset, false);
    EXPECT_LE(std::labs(got.sunrise - std::lround(rise)), 1) << "sunrise " << got.sunrise;
    EXPECT_LE(std::labs(got.sunset - std::lround(set)), 1) << "sunset " << got.sunset;
    EXPECT_LE(std::labs(got.length - std::lround(set - rise)), 1) << "length " << got.length;
}

INSTANTIATE_TEST_SUITE_P(
    Moscow2010, IndependentReckoning,
    testing::Values(CheckRow{"January_1", 1, 1, 180}, CheckRow{"March_21", 3, 21, 180},
                    CheckRow{"March_27_last_winter_day", 3, 27, 180},
                    CheckRow{"March_28_first_summer_day", 3, 28, 240},
                    CheckRow{"June_21", 6, 21, 240}, CheckRow{"September_23", 9, 23, 240},
                    CheckRow{"October_30_last_summer_day", 10, 30, 240},
                    CheckRow{"October_31_first_winter_day", 10, 31, 180},
                    CheckRow{"December_22", 12, 22, 180}, CheckRow{"December_31", 12, 31, 180}),
    RowName());

// Every day of the year, and closer than the printed minute: the unrounded times stay
// within a quarter of a minute of the reckoning. Taking the Sun's position at noon for
// both events, instead of at the event, misses by up to three quarters of a minute.
TEST(SunTimes, WholeYearAgreesWithIndependentReckoning)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= kDays[month - 1]; ++day) {
            SCOPED_TRACE(testing::Message() << "2010-" << month << "-" << day);
            const int offset = MoscowUtcOffsetMinutes(2010, month, day);
            const SunEvents events = ComputeSunEvents(2010, month, day, kMoscowLatitude,
                                                      kMoscowLongitude, offset);
            EXPECT_EQ(events.kind, SunDay::Normal);
            EXPECT_NEAR(events.sunrise,
                        reckoning::EventMinutes(2010, month, day, offset, true), 0.25);
            EXPECT_NEAR(events.sunset,
                        reckoning::EventMinutes(2010, month, day, offset, false), 0.25);
            EXPECT_NE(ParseSunLine(MoscowSunLine(2010, month, day)).length, -1);
        }
    }
}

TEST(SunTimes, ImpossibleDateThrows)
{
    EXPECT_THROW(ComputeSunEvents(2010, 2, 29, kMoscowLatitude, kMoscowLongitude, 180),
                 std::invalid_argument);
    EXPECT_THROW(ComputeSunEvents(2010, 13, 1, kMoscowLatitude, kMoscowLongitude, 180),
                 std::invalid_argument);
    EXPECT_NO_THROW(ComputeSunEvents(2012, 2, 29, kMoscowLatitude, kMoscowLongitude, 180));
}

// Far enough north the Sun neither sets in June nor rises in December; the line must
// still come out whole, with a full day or none.
TEST(SunTimes, PolarDayAndNightGiveAWholeLine)
{
    const double latitude = 78.22;
    const double longitude = 15.65;
    const SunEvents june = ComputeSunEvents(2010, 6, 21, latitude, longitude, 120);
    const SunEvents december = ComputeSunEvents(2010, 12, 21, latitude, longitude, 60);
    EXPECT_EQ(june.kind, SunDay::PolarDay);
    EXPECT_EQ(december.kind, SunDay::PolarNight);
    EXPECT_EQ(ParseSunLine(FormatSunLine(june)).length, Minutes(24, 0));
    EXPECT_EQ(ParseSunLine(FormatSunLine(december)).length, 0);
}

// ---------------------------------------------------------------------------------------
// The sun line: the day length comes from the unrounded times, so it can be a minute off
// the difference of the two printed times, either way.

struct FormatRow {
    const char* name;
    double sunrise, sunset;
    const char* line;
};

class SunLineFormat : public testing::TestWithParam<FormatRow> {};

TEST_P(SunLineFormat, Formats)
{
    const FormatRow& row = GetParam();
    EXPECT_EQ(FormatSunLine({row.sunrise, row.sunset, SunDay::Normal}), row.line);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, SunLineFormat,
    testing::Values(
        // 960.8 minutes of day, though 21:00 - 05:00 is 16:00
        FormatRow{"LengthAMinuteLonger", 299.6, 1260.4, "05:00 21:00 16:01"},
        // 960.2 minutes of day, though 21:01 - 05:00 is 16:01
        FormatRow{"LengthAMinuteShorter", 300.4, 1260.6, "05:00 21:01 16:00"},
        FormatRow{"HalfMinuteRoundsUp", 539.5, 959.49, "09:00 15:59 07:00"},
        FormatRow{"RoundsIntoTheNextHour", 479.6, 1199.7, "08:00 20:00 12:00"},
        FormatRow{"SingleDigitsPadded", 65.0, 905.0, "01:05 15:05 14:00"}),
    RowName());

// ---------------------------------------------------------------------------------------
// Moscow's clock in 2010.

struct OffsetRow {
    const char* name;
    int month, day, offset;
};

class MoscowClock : public testing::TestWithParam<OffsetRow> {};

TEST_P(MoscowClock, Offset)
{
    const OffsetRow& row = GetParam();
    EXPECT_EQ(MoscowUtcOffsetMinutes(2010, row.month, row.day), row.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Year2010, MoscowClock,
    testing::Values(OffsetRow{"January_1", 1, 1, 180}, OffsetRow{"March_27", 3, 27, 180},
                    OffsetRow{"March_28", 3, 28, 240}, OffsetRow{"October_30", 10, 30, 240},
                    OffsetRow{"October_31", 10, 31, 180}, OffsetRow{"December_31", 12, 31, 180}),
    RowName());

TEST(MoscowClock, OtherYearsAndImpossibleDatesThrow)
{
    EXPECT_THROW(MoscowUtcOffsetMinutes(2011, 6, 1), std::out_of_range);
    EXPECT_THROW(MoscowUtcOffsetMinutes(2010, 2, 29), std::invalid_argument);
    EXPECT_THROW(MoscowSunLine(2010, 4, 31), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------
// The rewrite of the content files. A stand-in source makes the expected text readable;
// what the real source gives is checked above.

std::string FakeSunLine(int /*year*/, int month, int day)
{
    return "sun " + std::to_string(month) + "." + std::to_string(day);
}

struct RewriteRow {
    const char* name;
    const char* input;
    const char* expected;
};

class Rewrite : public testing::TestWithParam<RewriteRow> {};

TEST_P(Rewrite, GivesExpectedTextAndIsStable)
{
    const RewriteRow& row = GetParam();
    const std::string once = RewriteSunSections(row.input, 2010, FakeSunLine);
    EXPECT_EQ(once, row.expected);
    EXPECT_EQ(RewriteSunSections(once, 2010, FakeSunLine), once);
}

INSTANTIATE_TEST_SUITE_P(
    Content, Rewrite,
    testing::Values(
        RewriteRow{"OldSectionReplacedMissingOneAdded",
                   "*D01.01\n"
                   "Новый год\n"
                   "*I\n"
                   "Василий, Пётр\n"
                   "*A\n"
                   "«Шутка» — с кавычками…\n"
                   "*T\n"
                   "Совет\n"
                   "*H\n"
                   "09:00 16:07 07:07\n"
                   "лишняя строка старого раздела\n"
                   "*D01.02\n"
                   "Праздник\n"
                   "*I\n"
                   "Имя\n"
                   "*D00.00\n",
                   "*D01.01\n"
                   "Новый год\n"
                   "*I\n"
                   "Василий, Пётр\n"
                   "*A\n"
                   "«Шутка» — с кавычками…\n"
                   "*T\n"
                   "Совет\n"
                   "*H\n"
                   "sun 1.1\n"
                   "*D01.02\n"
                   "Праздник\n"
                   "*I\n"
                   "Имя\n"
                   "*H\n"
                   "sun 1.2\n"
                   "*D00.00\n"},
        RewriteRow{"EndLineStaysAsItIs", "*D12.31\nx\n*D00\n*H\nпосле конца\n",
                   "*D12.31\nx\n*H\nsun 12.31\n*D00\n*H\nпосле конца\n"},
        RewriteRow{"BlankLineInOldSectionGoes", "*D02.01\nx\n*H\n\n", "*D02.01\nx\n*H\nsun 2.1\n"},
        RewriteRow{"EmptyRecordsGetSections", "*D03.01\n*D03.02\n",
                   "*D03.01\n*H\nsun 3.1\n*D03.02\n*H\nsun 3.2\n"},
        RewriteRow{"MissingFinalNewlineAdded", "*D04.01\nтекст", "*D04.01\nтекст\n*H\nsun 4.1\n"},
        RewriteRow{"EmptyFile", "", ""}),
    RowName());

struct BadContentRow {
    const char* name;
    const char* input;
    std::size_t line;
};

class RewriteRejects : public testing::TestWithParam<BadContentRow> {};

TEST_P(RewriteRejects, NamesTheLine)
{
    const BadContentRow& row = GetParam();
    try {
        RewriteSunSections(row.input, 2010, FakeSunLine);
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.Line(), row.line) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Content, RewriteRejects,
    testing::Values(BadContentRow{"MonthOutOfRange", "*D01.01\nx\n*D13.01\ny\n", 3},
                    BadContentRow{"NoFebruary29In2010", "*D02.29\n", 1},
                    BadContentRow{"DayOutOfRange", "*D04.31\n", 1},
                    BadContentRow{"ShortHeader", "*D1.07\n", 1},
                    BadContentRow{"TrailingBlank", "*D01.07 \n", 1},
                    BadContentRow{"CrLfLineEnds", "*D01.01\r\nx\r\n", 1}),
    RowName());

// The real source end to end: the summer solstice record gets Moscow's line in summer time.
TEST(Rewrite, MoscowSourceWritesTheSunLine)
{
    const std::string text = "*D06.21\nДень\n*H\n00:00 00:00 00:00\n*D00\n";
    const std::string once = RewriteSunSections(text, 2010, MoscowSunLine);
    EXPECT_EQ(once, "*D06.21\nДень\n*H\n04:44 22:18 17:34\n*D00\n");
    EXPECT_EQ(RewriteSunSections(once, 2010, MoscowSunLine), once);
}

} // namespace
