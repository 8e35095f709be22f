// Тервалия: a desk calendar for 2010.

#include "Looks.h"
#include "UnitMain.h"

#include <QApplication>
#include <QIcon>

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>

int main(int argc, char** argv)
{
    // A file-size limit must fail a write with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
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
    TMain window;
    window.show();
    return QApplication::exec();
}
