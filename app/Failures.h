#pragma once
// Says in the user's words why a file could not be written or read.

#include <QString>

#include <system_error>

namespace tervalia {

// "файл Dorvanta.dat не найден", "на диске не хватает места", ...
QString DescribeFileFailure(std::error_code error, const QString& fileName);

} // namespace tervalia
