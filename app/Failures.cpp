#include "Failures.h"

#include "DataErrors.h"

namespace tervalia {

QString DescribeFileFailure(std::error_code error, const QString& fileName)
{
    if (error == std::errc::no_such_file_or_directory)
        return QStringLiteral("файл %1 не найден").arg(fileName);
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system)
        return QStringLiteral("нет права записи в файл %1").arg(fileName);
    if (error == std::errc::no_space_on_device || error == std::errc::file_too_large ||
        error.value() == EDQUOT)
        return QStringLiteral("на диске не хватает места");
    if (error == std::errc::is_a_directory || error == DataErrc::NotRegularFile)
        return QStringLiteral("%1 — не обычный файл").arg(fileName);
    if (error == DataErrc::SameFile)
        return QStringLiteral("%1 указывает на исходный файл").arg(fileName);
    return QStringLiteral("ошибка при работе с файлом %1 (%2)").arg(fileName, QString::fromStdString(error.message()));
}

} // namespace tervalia
