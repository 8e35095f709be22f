#pragma once
// Today's date: the computer's clock, or a date a test has fixed.

#include "Dates.h"

#include <optional>

namespace tervalia {

Date Today();
// Nothing brings the computer's clock back.
void SetToday(std::optional<Date> date);

} // namespace tervalia
