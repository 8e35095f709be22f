// Тервалия: a desk calendar for 2010.

#include "Browser.h"
#include "Looks.h"
#include "Messages.h"
#include "UnitMain.h"

#include <QApplication>
#include <QIcon>

#include <csignal>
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
    QApplication::setApplicationDisplayName(tervalia::kApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("tervalia"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    looks::ApplyToApplication(app);
    const tervalia::Browser browser;
    TMain window;
    window.show();
    return QApplication::exec();
}
