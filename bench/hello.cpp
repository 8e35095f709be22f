// The smallest Qt Widgets program with a window: what the calendar's start is measured
// against. It ends at its first paint, as the calendar does with --exit-after-paint.

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel hello(QStringLiteral("Привет"));
    const tervalia::ExitAfterFirstPaint timing(hello);
    hello.show();
    return QApplication::exec();
}
