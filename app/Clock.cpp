#include "Clock.h"

#include <ctime>

namespace tervalia {
namespace {

std::optional<Date>& Fixed()
{
    static std::optional<Date> date;
    return date;
}

} // namespace

Date Today()
{
    if (Fixed())
        return *Fixed();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetToday(std::optional<Date> date)
{
    Fixed() = date;
}

} // namespace tervalia
