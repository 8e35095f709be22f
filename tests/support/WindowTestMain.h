#pragma once
// The main of a window test: the application dressed as the calendar dresses it, and
// kept running when a test closes its last window.

#include "Looks.h"

#include <QApplication>
#include <QTest>

#define TERVALIA_WINDOW_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        looks::ApplyToApplication(app);                                                                                \
        QApplication::setQuitOnLastWindowClosed(false);                                                                \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
