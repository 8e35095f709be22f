// Start-up and the day page, on real widgets.

#include "DataFile.h"
#include "Looks.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <filesystem>

using testsupport::CalendarWindow;
using tervalia::Date;

namespace {

// Builds a calendar window for a chosen "today" and data file, lets it fill its page or asks it
// for another date, and compares texts, colours, panes and recorded messages with what is
// expected. The page is filled while the window is created, and the data file is checked for at
// activation, so the start-up tests take the messages once before and once after ShowAndActivate.
// Each take returns just the messages since the one before. One test also runs the command-line
// tool on the same file and expects the same page from it.
const QString kYear = QStringLiteral("Это календарь на 2010 г.!");
const QString kNotDescribed = QStringLiteral("Такой день в календаре не описан!");
const QString kNoFile = QStringLiteral("Файл данных Dorvanta.dat не найден!");

// The panel carries its text colour in the property "fontColor". A misspelt property name would
// not fail here but give an invalid QColor, as QVariant does for a missing value.
QColor FontColor(CalendarWindow& window, const char* panel)
{
    return window.Find<QWidget>(panel)->property("fontColor").value<QColor>();
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:

    void startUp_data()
    {
        QTest::addColumn<Date>("today");
        QTest::addColumn<bool>("withFile");
        // The messages are split by phase: whileCreating holds those of the constructor,
        // atActivation those that come once the window is shown. The column ends says whether
        // activation closes the window again.
        QTest::addColumn<QStringList>("whileCreating");
        QTest::addColumn<QStringList>("atActivation");
        QTest::addColumn<bool>("ends");
        QTest::newRow("2010 with the file") << Date{2010, 3, 8} << true << QStringList() << QStringList() << false;
        // The year message comes twice during creation. Activation adds nothing, yet the window
        // still ends, although its data file is there.
        QTest::newRow("another year") << Date{2011, 3, 8} << true << QStringList{kYear, kYear} << QStringList() << true;
        QTest::newRow("no data file") << Date{2010, 3, 8} << false << QStringList{kNotDescribed} << QStringList{kNoFile}
                                      << true;
        // Both causes together fix the order: the year twice, then the day that is not described,
        // and the missing file only at activation.
        QTest::newRow("another year, no file")
            << Date{2009, 12, 31} << false << QStringList{kYear, kYear, kNotDescribed} << QStringList{kNoFile} << true;
    }

    void startUp()
    {
        QFETCH(Date, today);
        QFETCH(bool, withFile);
        QFETCH(QStringList, whileCreating);
        QFETCH(QStringList, atActivation);
        QFETCH(bool, ends);
        // An empty optional means that no data file is there. The lines are wrapped in
        // std::optional because both branches of the conditional need a common type.
        CalendarWindow window(today, withFile ? std::optional(testsupport::FixtureLines("calendar.txt")) : std::nullopt);
        QCOMPARE(window.TakeMessages(), whileCreating);
        QVERIFY(!window->isVisible());
        QVERIFY(window.ShowAndActivate());
        QCOMPARE(window.TakeMessages(), atActivation);
        QCOMPARE(window->isVisible(), !ends);
        // Ending shows in two ways that must agree: the window is hidden again and has a close
        // request recorded.
        QCOMPARE(window->CloseRequested(), ends);
        for (const auto& message : window.Messages())
            QCOMPARE(message.caption, QStringLiteral("Тервалия"));
    }

    // A wrong year brings messages but does not stop the fill. The weekday is that of 2011, when 8
    // March was a Tuesday, while the celebration comes from the same record that serves 2010.
    void anotherYearStillFillsThePage()
    {
        CalendarWindow window(Date{2011, 3, 8});
        QCOMPARE(window.TextOf("Panel7"), QStringLiteral("2011"));
        QCOMPARE(window.TextOf("Panel1"), QStringLiteral("Вторник"));
        QCOMPARE(window.Lines("Memo6"), QStringList{QStringLiteral("Международный женский день")});
        QCOMPARE(window->ShownDate(), std::string("08.03.2011"));
    }

    void activationRunsOnce()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        // With the file gone, a second run of the activation check would report it missing and
        // close the window. The message box and the renewed activation are the occasions for such
        // a second run, so only the box's own text may turn up.
        std::filesystem::remove(window.DataFile());
        tervalia::ShowMessage(QStringLiteral("a box in between"));
        window->activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("a box in between")});
        QVERIFY(window->isVisible());
    }

    void aBadLineAtStartIsReportedAndTheWindowRuns()
    {
        // The extra line has five characters, a length the decoder refuses with an error. The page
        // of 1 January still gets its two celebrations, and the window goes on to activate as
        // usual.
        CalendarWindow window(Date{2010, 1, 1}, testsupport::FixtureLines("calendar.txt"), "abcde\r\n");
        QCOMPARE(window.Messages().size(), std::size_t{1});
        QCOMPARE(window.Messages().back().kind, tervalia::MessageKind::Error);
        QCOMPARE(window.Messages().back().text, QStringLiteral("Uneven size in DecodeToStream."));
        QCOMPARE(window.Lines("Memo6").size(), 2);
        QVERIFY(window.ShowAndActivate());
        QVERIFY(window->isVisible());
    }

    void aDataFileThatIsAFolderIsMissing()
    {
        CalendarWindow window(Date{2010, 3, 8}, std::nullopt);
        // The path now exists but is no file. The outcome must equal that of the "no data file"
        // row in startUp_data, so mere existence of the path is not enough.
        std::filesystem::create_directory(window.DataFile());
        QVERIFY(window.ShowAndActivate());
        QCOMPARE(window.TakeMessages(), (QStringList{kNotDescribed, kNoFile}));
        QVERIFY(!window->isVisible());
    }

    // Day and weekday have separate colour columns because they follow different rules: 1 January
    // is a red number on a black Friday, the plain Saturday a black number under a red weekday.
    // That Saturday has no record either, hence the empty celebrations and the message.
    void page_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("dayRed");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<bool>("weekdayRed");
        QTest::addColumn<QString>("celebrations");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("1 January") << "01.01.2010" << "1" << true << "Январь" << "Пятница" << false
                                   << "Новый год\nНовогодние каникулы" << QStringList();
        QTest::newRow("6 January") << "06.01.2010" << "6" << false << "Январь" << "Среда" << false << "Сочельник"
                                   << QStringList();
        QTest::newRow("7 January") << "07.01.2010" << "7" << true << "Январь" << "Четверг" << false
                                   << "Рождество Христово" << QStringList();
        QTest::newRow("a plain Saturday") << "06.03.2010" << "6" << false << "Март" << "Суббота" << true << ""
                                          << QStringList{kNotDescribed};
        QTest::newRow("5 March") << "05.03.2010" << "5" << false << "Март" << "Пятница" << false << "Пятое марта"
                                 << QStringList();
        QTest::newRow("10 March") << "10.03.2010" << "10" << false << "Март" << "Среда" << false << "Десятое марта"
                                  << QStringList();
        QTest::newRow("8 March, a holiday") << "08.03.2010" << "8" << true << "Март" << "Понедельник" << false
                                            << "Международный женский день" << QStringList();
        QTest::newRow("3 August") << "03.08.2010" << "3" << false << "Август" << "Вторник" << false
                                  << "Третье августа, Рождество котиков" << QStringList();
    }

    void page()
    {
        QFETCH(QString, date);
        CalendarWindow window(Date{2010, 2, 2});
        // Drops what the start on 2 February reported, so that the comparison below sees only the
        // messages of ShowDate.
        window.TakeMessages();
        window->ShowDate(date.toStdString());
        QTEST(window.TakeMessages(), "messages");
        QTEST(window.TextOf("Panel2"), "day");
        QTEST(window.TextOf("Panel3"), "month");
        QTEST(window.TextOf("Panel1"), "weekday");
        QCOMPARE(window.TextOf("Panel7"), QStringLiteral("2010"));
        QFETCH(bool, dayRed);
        QFETCH(bool, weekdayRed);
        QCOMPARE(FontColor(window, "Panel2"), dayRed ? looks::kRed : looks::kBlack);
        QCOMPARE(FontColor(window, "Panel1"), weekdayRed ? looks::kRed : looks::kBlack);
        QTEST(window.Find<Memo>("Memo6")->toPlainText(), "celebrations");
        QCOMPARE(window->ShownDate(), date.toStdString());
        // The window keeps day and month with two digits although the panel drops the zero: for
        // "08.03.2010" Panel2 shows "8", while Day() gives "08" and Month() gives "03".
        QCOMPARE(window->Day(), date.left(2).toStdString());
        QCOMPARE(window->Month(), date.mid(3, 2).toStdString());
    }

    void theToolShowsTheSamePage_data()
    {
        QTest::addColumn<QString>("date");
        for (const char* date : {"01.01.2010", "06.01.2010", "07.01.2010", "08.03.2010", "03.08.2010"})
            QTest::newRow(date) << date;
    }

    // Rebuilds the tool's output from the widgets, one "name, tab, text" line for each item, and
    // compares the two lists whole. Order therefore counts as much as content, and a change to the
    // order or the names on either side breaks this test.
    void theToolShowsTheSamePage()
    {
        QFETCH(QString, date);
        CalendarWindow window(Date{2010, 1, 1});
        window->ShowDate(date.toStdString());
        // The heading, with the colours as the tool marks them.
        const auto red = [&](const char* panel) {
            return FontColor(window, panel) == looks::kRed ? QStringLiteral("\tred") : QString();
        };
        QStringList fromWindow{QStringLiteral("year\t") + window.TextOf("Panel7"),
                               QStringLiteral("day\t") + window.TextOf("Panel2") + red("Panel2"),
                               QStringLiteral("month\t") + window.TextOf("Panel3"),
                               QStringLiteral("weekday\t") + window.TextOf("Panel1") + red("Panel1")};
        for (const auto& [section, pane] : {std::pair{"celebrations", "Memo6"}, std::pair{"namedays", "Memo5"},
                                            std::pair{"humour", "Memo1"}, std::pair{"technology", "Memo2"},
                                            std::pair{"note", "Memo3"}}) {
            // The sun line stands between technology and note in the tool's output, so it is added
            // just before the note pane is read.
            if (QString::fromLatin1(section) == QStringLiteral("note"))
                fromWindow << QStringLiteral("sun\t%1 %2 %3").arg(window.TextOf("Label7"), window.TextOf("Label9"), window.TextOf("Label11"));
            // An empty pane adds no line at all, just as the tool prints none for a section
            // without text.
            if (!window.Empty(pane))
                for (const QString& line : window.Lines(pane))
                    fromWindow << QString::fromLatin1(section) + QLatin1Char('\t') + line;
        }
        QProcess tool;
        // The tool gets day and month only, "08.03" for "08.03.2010", and still has to print the
        // year that the window shows.
        tool.start(QStringLiteral(DORVANTA_PATH), {QStringLiteral("show"), QString::fromStdString(window.DataFile()), date.left(5)});
        QVERIFY(tool.waitForFinished());
        QStringList fromTool = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // For a day without a sun section the window keeps the sun texts of 1 January, while the
        // tool has no earlier page and prints no sun line. The window's line is dropped only then;
        // when the tool does print one, the two must match.
        if (!std::any_of(fromTool.begin(), fromTool.end(), [](const QString& l) { return l.startsWith(QStringLiteral("sun\t")); }))
            fromWindow.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("sun\t")); });
        QCOMPARE(fromTool, fromWindow);
    }

    void sectionsSunAndNotes()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QCOMPARE(window.Lines("Memo5"), QStringList{QStringLiteral("Илья, Пётр")});
        QCOMPARE(window.Lines("Memo1").size(), 2);
        QCOMPARE(window.Lines("Memo2"), QStringList{QStringLiteral("Ctrl+S сохраняет документ.")});
        // The three labels are checked as one string: 08:58, 16:06 and 07:08, the last being the
        // time between the first two.
        QCOMPARE(window.TextOf("Label7") + window.TextOf("Label9") + window.TextOf("Label11"),
                 QStringLiteral("08:5816:0607:08"));
        QCOMPARE(window.Lines("Memo3"), QStringList{QStringLiteral(" Вторая заметка о Рождестве")});
        window->ShowDate("06.01.2010");
        QVERIFY(window.Empty("Memo5"));
        QCOMPARE(window.TextOf("Label7") + window.TextOf("Label9") + window.TextOf("Label11"),
                 QStringLiteral("08:5716:1107:14"));
        window->ShowDate("07.01.2010");
        // No sun section: the sun texts of the last page stay.
        QCOMPARE(window.TextOf("Label7"), QStringLiteral("08:57"));
        QVERIFY(window.Empty("Memo3"));
    }

    void theFirstPageKeepsTheSunTextsOfTheDefinition()
    {
        // 5 March is described but has no sun section, and no page came before it, so the labels
        // still hold the texts they were created with.
        CalendarWindow window(Date{2010, 3, 5});
        QCOMPARE(window.TextOf("Label7"), QStringLiteral("Label7"));
        QCOMPARE(window.TextOf("Label11"), QStringLiteral("Label11"));
    }

    void notesOfTheDayOnlyWithTheirBreaks()
    {
        auto lines = testsupport::FixtureLines("calendar.txt");
        lines.push_back("*C08.03 Сдать отчёт\r\nПозвонить в банк");
        CalendarWindow window(Date{2010, 3, 8}, lines);
        // The blank after the date in "*C08.03 Сдать отчёт" stays at the front of the shown line.
        // The text after the line break has no such blank, so it starts at the margin, and one
        // note fills two lines of the pane.
        QCOMPARE(window.Lines("Memo3"),
                 (QStringList{QStringLiteral(" Купить цветы"), QStringLiteral(" Сдать отчёт"), QStringLiteral("Позвонить в банк")}));
    }

    void aMissingDayEmptiesThePanesAndLeavesTheFileFree()
    {
        CalendarWindow window(Date{2010, 1, 1});
        // Memo4 takes the user's own note. It is filled here to show that a missing day empties it
        // along with the other panes.
        window.Find<Memo>("Memo4")->setPlainText(QStringLiteral("набираю заметку"));
        window->ShowDate("06.03.2010");
        QCOMPARE(window.TakeMessages(), QStringList{kNotDescribed});
        for (const char* pane : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6"})
            QVERIFY2(window.Empty(pane), pane);
        QCOMPARE(window->ShownDate(), std::string("06.03.2010"));
        QCOMPARE(window.TextOf("Label7"), QStringLiteral("08:58"));
        // Appending gives back something false on success. It is tried right after the failed
        // search, when a data file still held open could block the write.
        QVERIFY(!tervalia::AppendDataLine(window.DataFile(), "*C06.03 x"));
    }

    void aBadLineInARecordKeepsWhatWasShown()
    {
        // The record tag has the month first, "*D01.06" for 6 January, unlike the day-first
        // "*C08.03" of a note. The bad line follows the joke, so both sections read before it stay
        // on the page.
        CalendarWindow window(Date{2010, 1, 6}, std::vector<std::string>{"*D01.06", "Сочельник", "*A", "шутка"}, "Zm9\r\n");
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("Uneven size in DecodeToStream.")});
        QCOMPARE(window.Lines("Memo6"), QStringList{QStringLiteral("Сочельник")});
        QCOMPARE(window.Lines("Memo1"), QStringList{QStringLiteral("шутка")});
        // The shown date is still empty because the read broke off before the end, whereas the day
        // was already set.
        QCOMPARE(window->ShownDate(), std::string());
        QCOMPARE(window->Day(), std::string("06"));
    }

    void aDateThatIsNoDateStopsAfterTheDayNumber()
    {
        CalendarWindow window(Date{2010, 1, 1});
        // Day and month are written before the weekday has to be worked out, and only that step
        // needs a real date. So Panel2 and Panel3 change, Panel1 keeps the Friday of 1 January,
        // the panes are already empty, and ShownDate stays at the last page that was completed.
        QVERIFY_THROWS_EXCEPTION(tervalia::ConversionError, window->ShowDate("30.02.2010"));
        QCOMPARE(window.TextOf("Panel2"), QStringLiteral("30"));
        QCOMPARE(window.TextOf("Panel3"), QStringLiteral("Февраль"));
        QCOMPARE(window.TextOf("Panel1"), QStringLiteral("Пятница"));
        QVERIFY(window.Empty("Memo6"));
        QCOMPARE(window->ShownDate(), std::string("01.01.2010"));
    }
};

TERVALIA_WINDOW_TEST_MAIN(WindowTest)
#include "window_test.moc"
