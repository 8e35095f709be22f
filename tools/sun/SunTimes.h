#pragma once
// Sunrise and sunset for the calendar's sun lines, and the rewrite of the sun sections of
// the content files. Qt-free: the generator is a build-time tool, and the tests run the
// very code the tool runs.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tervalia {

// The place the calendar is printed for: the centre of Moscow.
inline constexpr double kMoscowLatitude = 55.7558;  // degrees north
inline constexpr double kMoscowLongitude = 37.6173; // degrees east

enum class SunDay {
    Normal,
    PolarDay,   // the upper limb never goes below the horizon
    PolarNight, // the upper limb never comes above it
};

// Minutes since local midnight of the date asked for, unrounded. On a polar day sunrise
// and sunset lie half a day either side of solar noon; on a polar night both sit at noon,
// so the day length comes out as a full day or as nothing.
struct SunEvents {
    double sunrise = 0.0;
    double sunset = 0.0;
    SunDay kind = SunDay::Normal;
};

// Sunrise and sunset (the Sun's upper limb on a sea horizon, with the usual refraction:
// altitude of the centre -0.833 degrees) for a Gregorian date at the given place.
// Latitude is positive north, longitude positive east, the UTC offset is that of the
// local clock on that date. Throws std::invalid_argument for a date that does not exist.
SunEvents ComputeSunEvents(int year, int month, int day, double latitude,
                           double longitude, int utcOffsetMinutes);

// "hh:mm hh:mm hh:mm": sunrise and sunset rounded to the minute, and the day length
// taken from the unrounded times before it is rounded, so that it may differ by a
// minute from the difference of the two printed times. Always 17 characters.
std::string FormatSunLine(const SunEvents& events);

// Moscow's clock in 2010: UTC+3, summer time UTC+4 from Sunday 28 March to Sunday
// 31 October. A date gets the offset its sunrise and sunset see, and both lie well
// after the 02:00 and 03:00 switches. Throws std::invalid_argument for a date that does
// not exist and std::out_of_range for any other year, whose rules differ.
int MoscowUtcOffsetMinutes(int year, int month, int day);

// The sun line of a date of 2010 as the calendar prints it for Moscow.
std::string MoscowSunLine(int year, int month, int day);

// Gives the sun line for a date; the rewrite asks it once per day record.
using SunLineSource = std::function<std::string(int year, int month, int day)>;

// A fault in a content file, with the 1-based number of the line at fault.
class ContentError : public std::runtime_error {
public:
    ContentError(std::size_t line, const std::string& message)
        : std::runtime_error(message), line_(line)
    {
    }
    std::size_t Line() const noexcept { return line_; }

private:
    std::size_t line_;
};

// Rewrites the text of a content file so that every day record ("*Dmm.dd") ends with a
// fresh sun section: an old "*H" section (its tag line and all lines up to the next
// "*D" line) is dropped and "*H" with the line from `source` is put at the record's end.
// Lines beginning "*D00" close a record without opening one. All other bytes stay as
// they are; the result ends with LF, so rewriting it again gives the same text.
// Throws ContentError for a malformed or impossible day header, and for any CR: the
// content is LF only, and a CRLF file would get LF-only sun sections mixed into it.
std::string RewriteSunSections(std::string_view text, int year,
                               const SunLineSource& source);

} // namespace tervalia
