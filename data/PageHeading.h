#pragma once
// The heading of a day's page (the year, the day number, the month and weekday names,
// and which of them are red) and the messages a page or a search shows: here, so that
// the window and dorvanta show the same page with the same words. Texts in UTF-8.

#include <string>
#include <string_view>

namespace tervalia {

struct PageHeading {
    std::string_view year;   // characters 7-10 of the date text
    std::string day;         // the day before the first ".", without a leading zero
    std::string_view month;  // the month's name; empty while not known
    std::string_view weekday; // the weekday's name; empty while not known
    bool dayRed = false;     // a public holiday
    bool weekdayRed = false; // Saturday or Sunday
};

// Fills `heading` from a date text in the order the page shows its parts: the year and
// the day, then the month, then the weekday and the two colours. A month text that is
// no month or a text that is no date throws ConversionError at that part and leaves the
// parts before it filled, for the page shows them all the same.
void FillHeading(std::string_view date, PageHeading& heading);

// Whether a date text is of the calendar's year.
bool IsOfTheYear(std::string_view date) noexcept;

inline constexpr std::string_view kNotTheYearText = "Это календарь на 2010 г.!";
inline constexpr std::string_view kDataFileMissingText = "Файл данных Dorvanta.dat не найден!";
inline constexpr std::string_view kDayNotDescribedText = "Такой день в календаре не описан!";
inline constexpr std::string_view kFragmentNotFoundText = "Фрагмент не найден!";

} // namespace tervalia
