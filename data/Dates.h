#pragma once
// Date and number conversions of the calendar: date texts dd.mm.yyyy, day arithmetic,
// the ISO weekday, and text to integer; the project's one date arithmetic, on the
// standard library's civil calendar. A text that names no date or number is a
// ConversionError whose text the window shows as it is; the text quotes what failed
// whole, its control bytes made visible ("'29.\x001.2010' is not a valid date").

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tervalia {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

bool IsValidDate(int year, int month, int day) noexcept;

// Leading blanks are skipped, a sign is allowed, nothing may follow the last digit:
// " 5" is 5, "1 " fails with "'1 ' is not a valid integer value".
int StrToInt(std::string_view text);

// Day, month and year separated by "."; blanks before a number or a separator are
// skipped, so "12. 5.2010" is 12 May 2010. Fails with "'...' is not a valid date".
Date StrToDate(std::string_view text);

// "08.03": exactly two digits, a dot and two digits, naming a day of `year`.
std::optional<Date> ParseDayMonth(std::string_view text, int year);

// The date text: two-digit day and month, four-digit year, separated by ".".
std::string DateToStr(const Date& date);

Date AddDays(const Date& date, int days);

// Monday 1 to Sunday 7.
int IsoWeekday(const Date& date);

// Days from 1970-01-01 to the date, which may lie before it.
long DaysSince1970(const Date& date);

// Characters [first, first + count) of a text, 1-based, cut short at its end: date texts
// and the data file's lines are taken apart by such fixed places.
constexpr std::string_view Chars(std::string_view text, std::size_t first, std::size_t count) noexcept
{
    return first - 1 < text.size() ? text.substr(first - 1, count) : std::string_view();
}

// The parts of a date text dd.mm.yyyy, by their places; shorter texts give less.
constexpr std::string_view DayOf(std::string_view date) noexcept { return Chars(date, 1, 2); }
constexpr std::string_view MonthOf(std::string_view date) noexcept { return Chars(date, 4, 2); }
constexpr std::string_view YearOf(std::string_view date) noexcept { return Chars(date, 7, 4); }

} // namespace tervalia
