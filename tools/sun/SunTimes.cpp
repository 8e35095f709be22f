#include "SunTimes.h"

#include "Dates.h"
#include "RecordFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tervalia {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Refraction at the horizon (34') plus the Sun's semidiameter (16'): the centre is this
// far below the horizon when the upper limb touches it.
constexpr double kEventZenith = 90.833;
constexpr double kMinutesPerDay = 1440.0;

// The Julian day of 00:00 UTC of the date (1970-01-01 00:00 UTC is JD 2440587.5).
double JulianDayAtUtcMidnight(int year, int month, int day)
{
    return static_cast<double>(DaysSince1970(Date{year, month, day})) + 2440587.5;
}

double Wrap360(double degrees)
{
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

struct SolarPosition {
    double declination;    // radians
    double equationOfTime; // minutes, apparent minus mean solar time
};

// The NOAA solar calculator's series, taken at one moment.
SolarPosition SolarPositionAt(double julianDay)
{
    const double t = (julianDay - 2451545.0) / 36525.0; // Julian centuries from J2000.0

    const double meanLongitude = Wrap360(280.46646 + t * (36000.76983 + t * 0.0003032));
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);

    const double m = meanAnomaly * kDegree;
    const double equationOfCentre =
        std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
        std::sin(2.0 * m) * (0.019993 - 0.000101 * t) + std::sin(3.0 * m) * 0.000289;
    const double trueLongitude = meanLongitude + equationOfCentre;

    // Nutation and aberration, folded into the longitude and the obliquity.
    const double omega = (125.04 - 1934.136 * t) * kDegree;
    const double apparentLongitude = trueLongitude - 0.00569 - 0.00478 * std::sin(omega);
    const double meanObliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = (meanObliquity + 0.00256 * std::cos(omega)) * kDegree;

    const double declination =
        std::asin(std::sin(obliquity) * std::sin(apparentLongitude * kDegree));

    const double y = std::pow(std::tan(obliquity / 2.0), 2.0);
    const double l0 = meanLongitude * kDegree;
    const double e = eccentricity;
    const double equationOfTime =
        4.0 / kDegree *
        (y * std::sin(2.0 * l0) - 2.0 * e * std::sin(m) +
         4.0 * e * y * std::sin(m) * std::cos(2.0 * l0) -
         0.5 * y * y * std::sin(4.0 * l0) - 1.25 * e * e * std::sin(2.0 * m));

    return {declination, equationOfTime};
}

struct Event {
    double minutes;
    SunDay kind;
};

// One event of the date. The first pass takes the Sun where it stands at local noon;
// the next ones where it stands at the event found so far. At Moscow's latitude the
// noon position alone puts spring and autumn events up to three quarters of a minute
// off, which is a wrong printed minute on many days; two or three more passes settle
// the time to well under a second.
Event ComputeEvent(double julianDayMidnightUtc, double latitude, double longitude,
                   int utcOffsetMinutes, bool rising)
{
    const double offset = static_cast<double>(utcOffsetMinutes);
    const double phi = latitude * kDegree;
    const double cosZenith = std::cos(kEventZenith * kDegree);

    double minutes = 720.0 - 4.0 * longitude + offset;
    SunDay kind = SunDay::Normal;
    for (int pass = 0; pass < 6; ++pass) {
        const double julianDay = julianDayMidnightUtc + (minutes - offset) / kMinutesPerDay;
        const SolarPosition sun = SolarPositionAt(julianDay);

        const double cosHourAngle =
            (cosZenith - std::sin(phi) * std::sin(sun.declination)) /
            (std::cos(phi) * std::cos(sun.declination));
        kind = cosHourAngle > 1.0    ? SunDay::PolarNight
               : cosHourAngle < -1.0 ? SunDay::PolarDay
                                     : SunDay::Normal;
        const double hourAngle = std::acos(std::clamp(cosHourAngle, -1.0, 1.0)) / kDegree;

        const double solarNoon = 720.0 - 4.0 * longitude - sun.equationOfTime + offset;
        const double next = rising ? solarNoon - 4.0 * hourAngle : solarNoon + 4.0 * hourAngle;
        const bool settled = std::fabs(next - minutes) < 1e-4;
        minutes = next;
        if (settled)
            break;
    }
    return {minutes, kind};
}

std::string TwoDigits(long value)
{
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// hh:mm of a count of minutes; a clock time wraps into the day, a length does not.
std::string FormatMinutes(long minutes)
{
    return TwoDigits(minutes / 60) + ":" + TwoDigits(minutes % 60);
}

long WrapIntoDay(long minutes)
{
    const long wrapped = minutes % 1440;
    return wrapped < 0 ? wrapped + 1440 : wrapped;
}

// "*Dmm.dd" alone gives month and day; anything else is not a header we can read.
bool ParseDayHeader(std::string_view line, int& month, int& day)
{
    const auto fields = record::HeaderDateOf(line);
    if (line.size() != 7 || !fields)
        return false;
    month = fields->month;
    day = fields->day;
    return true;
}

} // namespace

SunEvents ComputeSunEvents(int year, int month, int day, double latitude,
                           double longitude, int utcOffsetMinutes)
{
    if (!IsValidDate(year, month, day))
        throw std::invalid_argument("no such date: " + std::to_string(year) + "-" +
                                    std::to_string(month) + "-" + std::to_string(day));
    const double midnight = JulianDayAtUtcMidnight(year, month, day);
    const Event rise = ComputeEvent(midnight, latitude, longitude, utcOffsetMinutes, true);
    const Event set = ComputeEvent(midnight, latitude, longitude, utcOffsetMinutes, false);
    // The two passes can disagree about a polar day only on its very edge; the evening
    // has the last word, as it does for the day length.
    return {rise.minutes, set.minutes, set.kind};
}

std::string FormatSunLine(const SunEvents& events)
{
    const double length = std::clamp(events.sunset - events.sunrise, 0.0, kMinutesPerDay);
    return FormatMinutes(WrapIntoDay(std::lround(events.sunrise))) + " " +
           FormatMinutes(WrapIntoDay(std::lround(events.sunset))) + " " +
           FormatMinutes(std::lround(length));
}

int MoscowUtcOffsetMinutes(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        throw std::invalid_argument("no such date: " + std::to_string(year) + "-" +
                                    std::to_string(month) + "-" + std::to_string(day));
    if (year != record::kYear)
        throw std::out_of_range("Moscow's clock is known here for " + std::to_string(record::kYear) + " only, not " +
                                std::to_string(year));
    const int monthDay = month * 100 + day;
    return monthDay >= 328 && monthDay < 1031 ? 240 : 180;
}

std::string MoscowSunLine(int year, int month, int day)
{
    return FormatSunLine(ComputeSunEvents(year, month, day, kMoscowLatitude,
                                          kMoscowLongitude,
                                          MoscowUtcOffsetMinutes(year, month, day)));
}

std::string RewriteSunSections(std::string_view text, int year, const SunLineSource& source)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);

    bool inRecord = false;  // between a day header and the next "*D" line
    bool inSunSection = false;
    int month = 0;
    int day = 0;
    std::size_t headerLine = 0;

    const auto closeRecord = [&] {
        if (inRecord) {
            std::string sunLine;
            try {
                sunLine = source(year, month, day);
            } catch (const std::invalid_argument& e) {
                throw ContentError(headerLine, e.what());
            }
            out += record::kSunTag;
            out += '\n';
            out += sunLine;
            out += '\n';
        }
        inRecord = false;
        inSunSection = false;
    };

    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        const std::string_view line = text.substr(pos, end - pos);
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        ++lineNumber;

        if (line.find('\r') != std::string_view::npos)
            throw ContentError(lineNumber, "CR in the line; content files end lines with LF only");

        if (record::TagOf(line) == record::kHeaderTag) {
            closeRecord();
            // The end line and any other "*D00" close a record without opening one.
            if (!line.starts_with(record::kEndLine.substr(0, 4))) {
                if (!ParseDayHeader(line, month, day) || !IsValidDate(year, month, day))
                    throw ContentError(lineNumber, "not a day header of " +
                                                       std::to_string(year) + ": \"" +
                                                       std::string(line) + "\"");
                inRecord = true;
                headerLine = lineNumber;
            }
        } else if (inRecord && record::TagOf(line) == record::kSunTag) {
            // Content never begins with '*', so even a "*H" with something after it is the
            // old tag; its section goes, whatever it holds.
            inSunSection = true;
        }

        if (!inSunSection) {
            out += line;
            out += '\n';
        }
    }
    closeRecord();
    return out;
}

} // namespace tervalia
