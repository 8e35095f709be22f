#include "Startup.h"

#include "DataFile.h"
#include "Dates.h"
#include "FileFailures.h"
#include "Seeding.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace tervalia {
namespace {

using record::kDataFileName;
using record::kYear;

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    StartOptions& options = line.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const bool takesValue = name == "--date" || name == "--folder" || name == "--pristine";
        if (takesValue && !value) {
            if (i + 1 == arguments.size()) {
                line.error = name + " needs a value (see --help)";
                return line;
            }
            value = arguments[++i];
        } else if (!takesValue && value) {
            line.error = name + " takes no value (see --help)";
            return line;
        }
        if (name == "--date") {
            options.date = ParseDayMonth(*value, kYear);
            if (!options.date) {
                line.error = "--date takes DD.MM, a day of 2010: '" + *value + "' is none";
                return line;
            }
        } else if (name == "--folder" || name == "--pristine") {
            if (value->empty()) {
                line.error = name + " needs a value (see --help)";
                return line;
            }
            (name == "--folder" ? options.folder : options.pristine) = *value;
        } else if (name == "--real-clock") {
            options.realClock = true;
        } else if (name == "--exit-after-paint") {
            options.exitAfterPaint = true;
        } else if (name == "-h" || name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            line.error = "unknown option " + arguments[i] + " (see --help)";
            return line;
        }
    }
    return line;
}

std::string UsageText()
{
    return "Usage: tervalia [--date DD.MM] [--real-clock] [--folder DIR | --pristine FILE]\n"
           "       tervalia --help | --version\n"
           "\n"
           "Opens the desk calendar for 2010 on today's day and month of 2010 (on 29 February,\n"
           "on the 28th), in the user's calendar folder $XDG_DATA_HOME/tervalia (by default\n"
           "~/.local/share/tervalia). Its Dorvanta.dat, which keeps the user's notes, is copied\n"
           "from the calendar that comes with the program when it is missing or empty, and\n"
           "never replaced otherwise.\n"
           "\n"
           "  --date DD.MM       open on this day of 2010 instead\n"
           "  --real-clock       take the computer's day as it is: outside 2010 the calendar\n"
           "                     says so and ends\n"
           "  --folder DIR       use the Dorvanta.dat in DIR as it is, copying nothing\n"
           "  --pristine FILE    copy a new calendar from FILE\n"
           "  --exit-after-paint end once the window has been painted (for timing the start)\n"
           "  --version          print the version and end\n"
           "  -h, --help         print this help and end\n";
}

std::optional<Date> CalendarDay(const StartOptions& options, const Date& today)
{
    if (options.realClock)
        return std::nullopt;
    if (options.date)
        return options.date;
    if (today.year == kYear)
        return std::nullopt;
    return Date{kYear, today.month, today.month == 2 && today.day == 29 ? 28 : today.day};
}

UserFolder ChooseUserFolder(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return {std::string(xdgDataHome) + "/tervalia", {}};
    if (home && home[0] == '/')
        return {std::string(home) + "/.local/share/tervalia", {}};
    return {{}, "не задана домашняя папка (HOME) и нет XDG_DATA_HOME"};
}

std::string InstalledFile(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    return (binary.parent_path().parent_path() / "share/tervalia" / name).string();
}

std::string EnterCalendarFolder(const StartOptions& options)
{
    const std::string notReady = "Календарь не подготовлен: ";
    std::string folder;
    if (options.folder) {
        folder = *options.folder;
    } else {
        const UserFolder user = ChooseUserFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (user.path.empty())
            return notReady + user.error + ".";
        folder = user.path;
        const SeedResult seeded = SeedDataFile(folder, options.pristine.value_or(InstalledFile(kDataFileName)));
        if (!seeded.Ok())
            return notReady + DescribeFileFailure(seeded.error, seeded.path) + ".";
    }
    if (::chdir(folder.c_str()) != 0)
        return notReady + DescribeFileFailure({errno, std::generic_category()}, folder) + ".";
    return {};
}

bool DisplayAvailable(const char* display, const char* waylandDisplay, const char* platform)
{
    const auto set = [](const char* value) { return value && *value; };
    const std::string_view chosen = set(platform) ? platform : "";
    if (!chosen.empty() && !chosen.starts_with("xcb") && !chosen.starts_with("wayland"))
        return true;
    return set(display) || set(waylandDisplay);
}

} // namespace tervalia
