#pragma once
// What a start asks for: the command line, the day the calendar opens on and the
// folder it keeps its calendar in. No window is needed for any of it, so the program
// can answer --help, refuse a wrong option and find its folder before it starts Qt.

#include "Dates.h"

#include <optional>
#include <string>
#include <vector>

namespace tervalia {

struct StartOptions {
    std::optional<Date> date{};          // --date DD.MM: that day of 2010
    bool realClock = false;              // --real-clock: the computer's day, whatever its year
    std::optional<std::string> folder{}; // --folder DIR: the calendar in DIR as it is
    std::optional<std::string> pristine{}; // --pristine FILE: what a new calendar is copied from
    bool help = false;
    bool version = false;
    bool exitAfterPaint = false;         // --exit-after-paint: for the start-up benchmark
};

struct CommandLine {
    StartOptions options;
    std::string error; // a one-line complaint about the arguments; empty when they are good
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

// The day the window opens on, or nothing for the computer's own day. The calendar
// lives in 2010: in any other year it opens on today's day and month of 2010 (a
// 29 February on the 28th), unless --real-clock asks for the year test.
std::optional<Date> CalendarDay(const StartOptions& options, const Date& today);

struct UserFolder {
    std::string path;
    std::string error; // why there is none, in the user's words
};

// $XDG_DATA_HOME/tervalia, or ~/.local/share/tervalia when that is unset, empty or
// relative (a relative one is to be ignored).
UserFolder ChooseUserFolder(const char* xdgDataHome, const char* home);

// A file that comes with the program (the pristine calendar, the user guide):
// share/tervalia/NAME beside the folder of the program's own binary, wherever the
// program was installed.
std::string InstalledFile(const std::string& name);

// Makes the calendar's folder the current one (the window reads Dorvanta.dat there):
// DIR of --folder as it is, else the user's folder, seeded when it needs a calendar.
// Returns why it could not, in the user's words; empty when all is ready.
std::string EnterCalendarFolder(const StartOptions& options);

// Whether Qt has a screen to open the window on: an X or Wayland display, or a
// platform the user named that needs neither.
bool DisplayAvailable(const char* display, const char* waylandDisplay, const char* platform);

} // namespace tervalia
