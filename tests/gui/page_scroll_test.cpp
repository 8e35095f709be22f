// The window on a screen too small for it: the offscreen screen of 800 x 600 at a scale
// of 1.5 leaves 533 x 400 for a page of 700 x 583. The window keeps to the screen, its
// page scrolls, the tab order and the first focus are those of the whole window, and
// each element that takes the focus scrolls into sight.

#include "Looks.h"
#include "support/Window.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using testsupport::CalendarWindow;
using tervalia::Date;

class PageScrollTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().height() < 583);
    }

    void theWindowKeepsToTheScreenAndItsPageScrolls()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(free.contains(window->frameGeometry()));
        QCOMPARE(window->minimumSize(), window->size());
        auto* scroll = window->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->widget()->size(), QSize(700, 583));
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->horizontalScrollBar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), window.Find<QWidget>("Memo5"));
    }

    void theTabOrderIsTheWindowsAndEachStopComesIntoSight()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        auto* scroll = window->findChild<QScrollArea*>();
        QVERIFY(scroll);
        const QStringList order{"Memo5", "Memo6", "BitBtn2", "Memo1", "Memo2", "BitBtn3", "Memo3",
                                "Memo4", "MaskEdit1", "BitBtn1", "BitBtn4", "Edit5", "BitBtn5", "Memo5"};
        QStringList forward{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            forward << focus->objectName();
            QVERIFY2(scroll->viewport()->isAncestorOf(focus), qPrintable(focus->objectName()));
            // At least a corner of it shows: the stop is where the user can see it.
            const QRect inView(focus->mapTo(scroll->viewport(), QPoint(0, 0)), focus->size());
            QVERIFY2(scroll->viewport()->rect().intersects(inView), qPrintable(focus->objectName()));
        }
        QCOMPARE(forward, order);
    }
};

int main(int argc, char** argv)
{
    // Before the application: the scale of the whole program.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    looks::ApplyToApplication(app);
    QApplication::setQuitOnLastWindowClosed(false);
    PageScrollTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "page_scroll_test.moc"
