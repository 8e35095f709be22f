// Тервалия: a desk calendar for 2010.

#include "Browser.h"
#include "Clock.h"
#include "FirstPaint.h"
#include "Looks.h"
#include "Messages.h"
#include "Startup.h"
#include "UnitMain.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <langinfo.h>
#include <vector>

namespace {

// Help and version go to standard output, which may be a full disk or a closed pipe.
int Print(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("tervalia: cannot write to standard output");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit must fail a write with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const tervalia::CommandLine line = tervalia::ParseCommandLine({argv + std::min(argc, 1), argv + argc});
    const tervalia::StartOptions& options = line.options;
    if (!line.error.empty()) {
        std::fprintf(stderr, "tervalia: %s\n", line.error.c_str());
        return 2;
    }
    if (options.help)
        return Print(tervalia::UsageText());
    if (options.version)
        return Print("tervalia " TERVALIA_VERSION "\n");
    // Qt would abort with a core dump of its own where there is no screen.
    if (!tervalia::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                    std::getenv("QT_QPA_PLATFORM"))) {
        std::fputs("tervalia: no display to open the calendar on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    // The fixed window centres itself and keeps its own frame only under X11, so where
    // an X display is there (XWayland too) it runs on Qt's xcb platform unless the user
    // chose one; on Wayland only when that display cannot be reached. An argument, not
    // QT_QPA_PLATFORM: programs it starts must not inherit it.
    // The command line is the calendar's own: Qt gets the program's name only.
    std::vector<char*> args(argv, argv + std::min(argc, 1));
    char platformOption[] = "-platform", xcb[] = "xcb;wayland";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        args.insert(args.end(), {platformOption, xcb});
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    QApplication app(count, args.data());
    // Xlib writes the caption's WM_NAME in the characters of the locale, from the UTF-8
    // that Qt gives it: under a locale of another encoding (C, POSIX) a window manager
    // reading WM_NAME would show "Ð¢ÐµÑ...". Qt has just set the locale; Xlib reads it
    // when the window is created.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    // No application display name: Qt would add it to the window's caption, which a
    // window manager then shows as "Тервалия  — Тервалия". The message boxes carry
    // the application title themselves.
    QApplication::setDesktopFileName(QStringLiteral("tervalia"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    looks::ApplyToApplication(app);
    // Failures before the window are shown too: started from a menu, nobody reads stderr.
    if (const std::string failure = tervalia::EnterCalendarFolder(options); !failure.empty()) {
        std::fprintf(stderr, "tervalia: %s\n", failure.c_str());
        tervalia::ShowMessage(QString::fromStdString(failure), tervalia::MessageKind::Error);
        return 1;
    }
    tervalia::SetToday(tervalia::CalendarDay(options, tervalia::Today()));
    const tervalia::Browser browser;
    TMain window;
    std::optional<tervalia::ExitAfterFirstPaint> timing;
    if (options.exitAfterPaint)
        timing.emplace(window);
    window.show();
    return QApplication::exec();
}
