// Тервалия: a desk calendar for 2010.

#include "Browser.h"
#include "Looks.h"
#include "UnitMain.h"

#include <QApplication>
#include <QIcon>

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <vector>

int main(int argc, char** argv)
{
    // A file-size limit must fail a write with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The fixed window centres itself and keeps its own frame only under X11, so where
    // an X display is there (XWayland too) it runs on Qt's xcb platform unless the user
    // chose one; on Wayland only when that display cannot be reached. An argument, not
    // QT_QPA_PLATFORM: programs it starts must not inherit it.
    std::vector<char*> args(argv, argv + argc);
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
    const tervalia::Browser browser;
    TMain window;
    window.show();
    return QApplication::exec();
}
