#include "Dates.h"

#include <cstdio>
#include <limits>

namespace tervalia {
namespace {

bool IsLeap(int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long DaysFromCivil(int y, int m, int d) noexcept
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date CivilFromDays(long z) noexcept
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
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
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeap(year));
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
    if (!ok || at != text.size() || !IsValidDate(date.year, date.month, date.day))
        throw ConversionError(Quoted(text) + " is not a valid date");
    return date;
}

std::string DateToStr(const Date& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day % 100, date.month % 100, date.year % 10000);
    return text;
}

Date AddDays(const Date& date, int days)
{
    return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days);
}

int IsoWeekday(const Date& date)
{
    // 1970-01-01 was a Thursday.
    const long days = DaysFromCivil(date.year, date.month, date.day);
    const long weekday = (days % 7 + 7 + 3) % 7; // Monday 0
    return static_cast<int>(weekday) + 1;
}

} // namespace tervalia
