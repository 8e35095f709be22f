/*
 * Turns texts into integers and dates, dates back into text, and does day arithmetic on the
 * standard library's civil calendar. StrToInt and StrToDate move one position through the text and
 * accept it only when that position reaches the end and the value passes its range check. They
 * report a failure by throwing ConversionError with the quoted text, while ParseDayMonth returns
 * an empty optional. The day functions first turn a date into a day count and rely on the caller
 * for a valid date.
 */
#include "Dates.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace tervalia {
namespace {

namespace chrono = std::chrono;

chrono::year_month_day Civil(int year, int month, int day) noexcept
{
    return {chrono::year{year}, chrono::month{static_cast<unsigned>(month)}, chrono::day{static_cast<unsigned>(day)}};
}

chrono::sys_days Days(const Date& date) noexcept
{
    return Civil(date.year, date.month, date.day);
}

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view text, std::size_t& at) noexcept
{
    while (at < text.size() && text[at] == ' ')
        ++at;
}

// Reads up to four digits at `at`; false when there is none.
bool ReadNumber(std::string_view text, std::size_t& at, int& value) noexcept
{
    // Stopping after four digits keeps the value at 9999 or less. A fifth digit stays unread and
    // makes StrToDate fail: "1.1.20100" gives the year 2010 with a 0 left over.
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && IsDigit(text[at]) && at - start < 4)
        value = value * 10 + (text[at++] - '0');
    return at > start;
}

// The text as an error message quotes it: whole, for it may come from a file line
// with a NUL inside, which would end the message there, and with its control bytes
// made visible, as \r, \n or \xNN (a backslash doubled, so nothing reads two ways).
std::string Quoted(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "'";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative, count as control bytes and
        // index kHex out of range; as unsigned they pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            quoted += "\\\\";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else if (byte < 0x20 || byte == 0x7F)
            quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

bool IsValidDate(int year, int month, int day) noexcept
{
    // The date text has four digits for the year; the ranges keep the casts exact.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           Civil(year, month, day).ok();
}

int StrToInt(std::string_view text)
{
    const auto fail = [&] { return ConversionError(Quoted(text) + " is not a valid integer value"); };
    std::size_t at = 0;
    SkipBlanks(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size())
        throw fail();
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at]))
            throw fail();
        value = value * 10 + (text[at] - '0');
        // One past the maximum is let through until the sign is known, so "-2147483648" is
        // accepted while "2147483648" fails below. Testing after each digit stops a long number
        // before it can overflow long long.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            throw fail();
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        throw fail();
    return static_cast<int>(value);
}

Date StrToDate(std::string_view text)
{
    Date date;
    int* fields[] = {&date.day, &date.month, &date.year};
    std::size_t at = 0;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        SkipBlanks(text, at);
        ok = ReadNumber(text, at, *fields[i]);
        SkipBlanks(text, at);
        if (ok && i < 2)
            ok = at < text.size() && text[at++] == '.';
    }
    // Blanks after the year are already skipped, so "1.2.2010 " passes, while "31.4.2010" splits
    // properly but names no day.
    if (!ok || at != text.size() || !IsValidDate(date.year, date.month, date.day))
        throw ConversionError(Quoted(text) + " is not a valid date");
    return date;
}

std::optional<Date> ParseDayMonth(std::string_view text, int year)
{
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The size is tested first, so the indexes after it stay inside the text.
    if (text.size() != 5 || text[2] != '.' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return std::nullopt;
    const Date day{year, (text[3] - '0') * 10 + (text[4] - '0'), (text[0] - '0') * 10 + (text[1] - '0')};
    if (!IsValidDate(day.year, day.month, day.day))
        return std::nullopt;
    return day;
}

std::string DateToStr(const Date& date)
{
    char text[16];
    // The remainders bound the width of each field, so the text fits the buffer; a valid date is
    // unchanged by them.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day % 100, date.month % 100, date.year % 10000);
    return text;
}

Date AddDays(const Date& date, int days)
{
    // Adding to the day count carries over month ends and leap days: 28.02.2010 plus 1 is
    // 01.03.2010. Negative days go back.
    const chrono::year_month_day later{Days(date) + chrono::days{days}};
    return {static_cast<int>(later.year()), static_cast<int>(static_cast<unsigned>(later.month())),
            static_cast<int>(static_cast<unsigned>(later.day()))};
}

int IsoWeekday(const Date& date)
{
    return static_cast<int>(chrono::weekday{Days(date)}.iso_encoding());
}

long DaysSince1970(const Date& date)
{
    return Days(date).time_since_epoch().count();
}

} // namespace tervalia
