// Every page of the shipped calendar in the real window: each day of 2010 is described,
// fills its four panes and its sun times, and the two small panes, which cannot scroll,
// show all of their text.

#include "Dates.h"
#include "Scans.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <memory>

using testsupport::CalendarWindow;
using tervalia::Date;

class ContentPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shipped file byte for byte, not lines written again by the test; the first
        // page, made before the file is there, reports its day as not described.
        window_ = std::make_unique<CalendarWindow>(Date{2010, 1, 1}, std::nullopt);
        std::filesystem::copy_file(TERVALIA_DATA_FILE, window_->DataFile());
        window_->TakeMessages();
        // Shown, so that the panes are laid out at their real size and font.
        QVERIFY(window_->ShowAndActivate());
        window_->TakeMessages();
    }

    void cleanupTestCase() { window_.reset(); }

    void everyDay_data()
    {
        QTest::addColumn<Date>("date");
        for (Date date{2010, 1, 1}; date.year == 2010; date = tervalia::AddDays(date, 1))
            QTest::newRow(tervalia::DateToStr(date).substr(0, 5).c_str()) << date;
    }

    void everyDay()
    {
        QFETCH(Date, date);
        CalendarWindow& window = *window_;
        const std::string text = tervalia::DateToStr(date);
        window->ShowDate(text);
        QCoreApplication::processEvents();

        QCOMPARE(window.TakeMessages(), QStringList());
        QCOMPARE(window->ShownDate(), text);
        for (const char* pane : {"Memo6", "Memo5", "Memo1", "Memo2"})
            QVERIFY2(!window.Empty(pane), pane);
        for (const char* pane : {"Memo6", "Memo5"})
            QVERIFY2(window.Find<Memo>(pane)->verticalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("%1 needs scrolling: %2").arg(pane, window.Find<Memo>(pane)->toPlainText())));

        const auto sun = tervalia::ScanDay(window.DataFile(), text.substr(0, 2), text.substr(3, 2)).sun;
        QVERIFY(sun);
        QCOMPARE(window.TextOf("Label7"), QString::fromStdString(sun->sunrise));
        QCOMPARE(window.TextOf("Label9"), QString::fromStdString(sun->sunset));
        QCOMPARE(window.TextOf("Label11"), QString::fromStdString(sun->length));
    }

private:
    std::unique_ptr<CalendarWindow> window_;
};

TERVALIA_WINDOW_TEST_MAIN(ContentPagesTest)
#include "pages_test.moc"
