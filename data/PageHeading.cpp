#include "PageHeading.h"

#include "Dates.h"
#include "RecordFormat.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tervalia {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь",
};

// Monday first, as the ISO weekday counts.
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье",
};

// Month and day text of the public holidays. The day text as the page shows it, so
// that a day typed with a blank in it ("8 ") is no holiday, as it never was.
constexpr std::array<std::pair<int, std::string_view>, 12> kHolidays = {{
    {1, "1"}, {1, "2"}, {1, "3"}, {1, "4"}, {1, "5"}, {1, "7"},
    {2, "23"}, {3, "8"}, {5, "1"}, {5, "9"}, {6, "12"}, {11, "4"},
}};

} // namespace

void FillHeading(std::string_view date, PageHeading& heading)
{
    heading.year = YearOf(date);
    const std::size_t dot = date.find('.');
    std::string_view day = date.substr(0, dot);
    if (!day.empty() && day[0] == '0')
        day = day.substr(1, 1);
    heading.day = day;

    const std::string_view monthText = dot == std::string_view::npos ? std::string_view() : date.substr(dot + 1, 2);
    const int month = StrToInt(monthText);
    if (month < 1 || month > 12)
        throw ConversionError("'" + std::string(monthText) + "' is not a valid month");
    heading.month = kMonthNames[static_cast<std::size_t>(month - 1)];

    const int weekday = IsoWeekday(StrToDate(date));
    heading.weekday = kWeekdayNames[static_cast<std::size_t>(weekday - 1)];
    heading.weekdayRed = weekday >= 6;
    const std::pair<int, std::string_view> shown{month, heading.day};
    heading.dayRed = std::find(kHolidays.begin(), kHolidays.end(), shown) != kHolidays.end();
}

bool IsOfTheYear(std::string_view date) noexcept
{
    return YearOf(date) == record::kYearText;
}

} // namespace tervalia
