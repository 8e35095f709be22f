// Тервалия: a desk calendar for 2010.

#include "Looks.h"
#include "Messages.h"
#include "UnitMain.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit must fail a write with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(tervalia::kApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("tervalia"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    looks::ApplyToApplication(app);
    TMain window;
    window.show();
    return QApplication::exec();
}
