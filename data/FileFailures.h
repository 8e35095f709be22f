#pragma once
// Says in the user's words (UTF-8) why a file could not be written or read.

#include <string>
#include <string_view>
#include <system_error>

namespace tervalia {

// "файл Dorvanta.dat не найден", "на диске не хватает места", ...
std::string DescribeFileFailure(std::error_code error, std::string_view fileName);

} // namespace tervalia
