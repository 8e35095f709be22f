// Opens the window on the offscreen platform in the current folder with today fixed at
// the date given (DD.MM, of 2010), shows its first page and ends: what the window takes
// for the first page of a data file, measured from outside (time, peak memory).
//   first_page DD.MM

#include "Clock.h"
#include "Messages.h"
#include "UnitMain.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]).size() != 5) {
        std::fputs("usage: first_page DD.MM\n", stderr);
        return 2;
    }
    const std::string day = argv[1];
    QApplication application(argc, argv);
    tervalia::SetToday(tervalia::Date{2010, std::stoi(day.substr(3, 2)), std::stoi(day.substr(0, 2))});
    tervalia::SetMessageHook([](tervalia::MessageKind, const QString&, const QString& text) {
        std::fprintf(stderr, "message: %s\n", text.left(200).toUtf8().constData());
    });
    TMain window;
    window.show();
    QApplication::processEvents();
    return 0;
}
