// The fixed window on a Wayland compositor (run by tests/e2e/wayland.sh under weston):
// asked to maximise, fill the screen or grow, it stays alive at its own size with the
// note being typed kept; its message boxes stand over it.

#include "WaylandFrame.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using testsupport::CalendarWindow;
using tervalia::Date;

using Request = std::function<void(TMain&)>;

// A compositor without a seat activates no window: shown is what there is to wait for.
bool Shown(CalendarWindow& window)
{
    window->show();
    return QTest::qWaitForWindowExposed(&*window);
}
Q_DECLARE_METATYPE(Request)

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            QFAIL("run on a Wayland compositor (tests/e2e/wayland.sh)");
    }

    void theWindowKeepsItsSize_data()
    {
        QTest::addColumn<Request>("request");
        QTest::newRow("maximise") << Request([](TMain& w) { w.setWindowState(Qt::WindowMaximized); });
        QTest::newRow("full screen") << Request([](TMain& w) { w.setWindowState(Qt::WindowFullScreen); });
        QTest::newRow("maximise the surface") << Request([](TMain& w) { w.windowHandle()->showMaximized(); });
        QTest::newRow("full screen, then maximise") << Request([](TMain& w) {
            w.windowHandle()->setWindowStates(Qt::WindowFullScreen);
            w.windowHandle()->setWindowStates(Qt::WindowMaximized);
        });
        QTest::newRow("grow") << Request([](TMain& w) { w.windowHandle()->resize(1000, 800); });
    }

    // Had the compositor ended the connection, Qt would have ended the test with it.
    void theWindowKeepsItsSize()
    {
        QFETCH(Request, request);
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(Shown(window));
        const QSize own = window->size();
        auto* note = window.Find<Memo>("Memo4");
        note->insertPlainText(QStringLiteral("Купить цветы")); // weston without a seat has no keys
        request(*window);
        QTest::qWait(1500);
        QTRY_COMPARE(window->size(), own);
        QTRY_COMPARE(window->windowHandle()->windowStates(), Qt::WindowNoState);
        QVERIFY(window->isVisible());
        QCOMPARE(note->toPlainText(), QStringLiteral("Купить цветы"));
    }

    // Qt's frame, with its maximise and minimise buttons and resize edges, is gone; the
    // window's own bar closes it from its close box, and only from there.
    void theTitleBarOffersOnlyClose()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(Shown(window));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->windowHandle()->frameMargins(), QMargins());
        auto* bar = window->findChild<WaylandTitleBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(0, 0, window->width(), WaylandTitleBar::kHeight));
        // The bar is the frame's, which a screen reader learns of from the window itself.
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&*window);
        for (int i = 0; i < frame->childCount(); ++i)
            QVERIFY(frame->child(i)->object() != bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
        QVERIFY(window->isVisible());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 10, bar->height() / 2));
        QTRY_VERIFY(!window->isVisible());
    }

    // A box given no place by the compositor opens over the window it speaks for, wears
    // the window's bar, and lives through a maximise request.
    void aMessageBoxStandsOverTheWindow()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(Shown(window));
        tervalia::SetMessageHook({});
        QWindow* parent = nullptr;
        bool boxKeptItsSize = false, boxWearsTheBar = false;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                parent = box->windowHandle()->transientParent();
                auto* bar = box->findChild<WaylandTitleBar*>();
                boxWearsTheBar = box->windowFlags() & Qt::FramelessWindowHint && bar && bar->width() == box->width();
                look.stop();
                const QSize own = box->size();
                box->windowHandle()->setWindowStates(Qt::WindowMaximized);
                QTest::qWait(1000);
                boxKeptItsSize = box->size() == own;
                box->accept();
            }
        });
        look.start(100);
        tervalia::ShowMessage(QStringLiteral("Файл записан!"));
        QCOMPARE(parent, window->windowHandle());
        QVERIFY(boxWearsTheBar);
        QVERIFY(boxKeptItsSize);
    }
};

TERVALIA_WINDOW_TEST_MAIN(WaylandTest)
#include "wayland_test.moc"
