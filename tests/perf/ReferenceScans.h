#pragma once
// The day page and the search read the plain way: every line taken with std::getline,
// decoded whole into a string of its own and trimmed, nothing skipped. Slow on purpose:
// the fast scans must give exactly what this gives, and the benchmarks measure them
// against it.

#include "Scans.h"

#include <string>
#include <string_view>

namespace reference {

tervalia::DayPage ScanDay(const std::string& path, std::string_view day, std::string_view month);
tervalia::SearchResult ScanSearch(const std::string& path, std::string_view fragment, std::string_view year);

} // namespace reference
