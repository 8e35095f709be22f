// Saves a grab of the calendar window showing 8 March 2010, for comparing the window
// under different systems (fonts). Prints whether the system itself has PT Sans.
//   grab_window OUT.png

#include "Looks.h"
#include "support/Window.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: grab_window OUT.png\n");
        return 2;
    }
    const bool systemHasIt = QFontDatabase::families().contains(QString::fromLatin1(looks::kFontFamily));
    std::printf("system %s: %s\n", looks::kFontFamily, systemHasIt ? "yes" : "no");
    looks::ApplyToApplication(app);
    testsupport::CalendarWindow window(tervalia::Date{2010, 3, 8});
    return window->grab().toImage().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
