/*
 * Maps an error code to a Russian sentence for the user, testing one group of causes after another
 * and returning at the first match. System errors are compared with portable std::errc conditions,
 * the program's own with DataErrc values.
 */
#include "FileFailures.h"

#include "DataErrors.h"

#include <cerrno>

namespace tervalia {

std::string DescribeFileFailure(std::error_code error, std::string_view fileName)
{
    const std::string name(fileName);
    if (error == std::errc::no_such_file_or_directory)
        return "файл " + name + " не найден";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system)
        return "нет права записи в файл " + name;
    // std::errc has no name for an exhausted disk quota, so EDQUOT is compared by its raw number.
    // The user reads the same text as for a full disk.
    if (error == std::errc::no_space_on_device || error == std::errc::file_too_large || error.value() == EDQUOT)
        return "на диске не хватает места";
    if (error == std::errc::is_a_directory || error == DataErrc::NotRegularFile)
        return name + " — не обычный файл";
    if (error == DataErrc::SameFile)
        return name + " указывает на исходный файл";
    if (error == DataErrc::Busy)
        return "файл " + name + " занят другой программой";
    if (error == DataErrc::FileShrank)
        return "файл " + name + " стал короче, пока его читали";
    if (error == DataErrc::HiddenByEndMark)
        return "в файле " + name + " перед другими строками стоит знак конца файла, и заметки за ним не было бы видно";
    if (error == DataErrc::NoThread)
        return "системе не хватило ресурсов, чтобы дождаться файла " + name;
    if (error == DataErrc::ForeignTail)
        return "файл " + name + " кончается оборванной строкой, которую записала не эта программа; файл оставлен как есть";
    // Any code not matched above still gives a usable text: the file name with the error
    // category's own message in brackets.
    return "ошибка при работе с файлом " + name + " (" + error.message() + ")";
}

} // namespace tervalia
