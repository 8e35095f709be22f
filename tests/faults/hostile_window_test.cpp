// The window on data files no writer of ours makes, and on a data file that goes away
// or is replaced while the window runs: each page, search and note ends with the
// page or the message it gives, never with a crash, a hang or a note put somewhere else.

#include "Codec.h"
#include "FileLock.h"
#include "HostileFiles.h"
#include "LineReader.h"
#include "LockHolder.h"
#include "MaskedDateEdit.h"
#include "support/Privileges.h"
#include "support/ReaderHooks.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include <optional>
#include <unistd.h>

using testsupport::CalendarWindow;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using tervalia::Date;

namespace {

const QString kNotDescribed = QStringLiteral("Такой день в календаре не описан!");
const QString kNoFile = QStringLiteral("Файл данных Dorvanta.dat не найден!");
const QString kNotFound = QStringLiteral("Фрагмент не найден!");
const QString kUneven = QStringLiteral("Uneven size in DecodeToStream.");

void Click(CalendarWindow& window, const char* button)
{
    QTest::mouseClick(window.Find<QPushButton>(button), Qt::LeftButton);
}

void Search(CalendarWindow& window, const QString& text)
{
    window.Find<QLineEdit>("Edit5")->setText(text);
    Click(window, "BitBtn5");
}

// A note as a user writes it: the digits typed into the date field, the text into the note.
void WriteNote(CalendarWindow& window, const QString& entry, const QString& text)
{
    auto* field = window.Find<MaskedDateEdit>("MaskEdit1");
    field->Clear();
    field->setFocus();
    field->setCursorPosition(0);
    for (const QChar c : entry)
        if (c.isDigit())
            QTest::keyClick(field, c.toLatin1());
    QCOMPARE(field->Value(), entry);
    testsupport::Type(window.Find<Memo>("Memo4"), text);
    Click(window, "BitBtn1");
}

// The panes of the page on screen, one text.
QString Page(CalendarWindow& window)
{
    QStringList panes;
    for (const char* memo : {"Memo6", "Memo5", "Memo1", "Memo2", "Memo3"})
        panes << window.Find<Memo>(memo)->toPlainText();
    return panes.join(QLatin1Char('|'));
}

// A window whose data file holds exactly these bytes.
std::unique_ptr<CalendarWindow> WindowOn(Date today, const std::string& bytes)
{
    return std::make_unique<CalendarWindow>(today, std::vector<std::string>{}, bytes);
}

// Puts a new file in the place of the data file, as an editor that saves by renaming does.
void Replace(const std::string& path, const std::string& bytes)
{
    WriteBytes(path + ".new", bytes);
    std::filesystem::rename(path + ".new", path);
}

} // namespace

class HostileWindowTest : public QObject {
    Q_OBJECT

private slots:

    // Only a regular file is the data file: a FIFO reads as missing and is never waited on.
    void aFifoIsAMissingFile()
    {
        CalendarWindow window(Date{2010, 3, 8}, std::nullopt);
        faults::MakeFifo(window.DataFile());
        window->ShowDate("08.03.2010");
        QVERIFY(window.ShowAndActivate());
        QCOMPARE(window.TakeMessages(), (QStringList{kNotDescribed, kNotDescribed, kNoFile}));
        QVERIFY(!window->isVisible());
    }

    // A file it may not read is an empty file to every reader; the note says why it failed.
    void aFileWithoutReadPermission()
    {
        CalendarWindow window(Date{2010, 1, 1}, std::nullopt);
        WriteBytes(window.DataFile(), faults::CalendarBytes());
        ::chmod(window.DataFile().c_str(), 0200);
        testsupport::WithoutPermissionOverride asUser;
        window->ShowDate("08.03.2010");
        QVERIFY(window.ShowAndActivate());
        QCOMPARE(window.TakeMessages(), (QStringList{kNotDescribed, kNotDescribed}));
        QVERIFY(window->isVisible());
        Search(window, QStringLiteral("Рождество"));
        QCOMPARE(window.TakeMessages(), QStringList{kNotFound});
        WriteNote(window, QStringLiteral("08.03"), QStringLiteral("не запишется"));
        QCOMPARE(window.TakeMessages(),
                 QStringList{QStringLiteral("Заметка не записана: нет права записи в файл Dorvanta.dat!")});
        ::chmod(window.DataFile().c_str(), 0600);
        QCOMPARE(ReadBytes(window.DataFile()), faults::CalendarBytes());
    }

    // Garbage reads as a bad line at once or as a file without the day; the window goes on.
    void binaryGarbage()
    {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const auto window = WindowOn(Date{2010, 3, 8}, faults::Garbage(64 * 1024, seed));
            QVERIFY(window->ShowAndActivate());
            Click(*window, "BitBtn3");
            Search(*window, QStringLiteral("Рождество"));
            // A bad line at start-up leaves no page shown, so the next day is no date
            // either: both go to the error box with their own texts.
            for (const auto& message : window->Messages())
                QVERIFY2(message.kind == tervalia::MessageKind::Error || message.text == kNotDescribed ||
                             message.text == kNotFound,
                         qPrintable(message.text));
            QVERIFY((*window)->isVisible());
        }
    }

    // End marks anywhere: every page is the page of the file cut at the first one.
    void endMarksAnywhere()
    {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const std::string bytes = faults::WithEndMarks(seed);
            QStringList pages[2];
            QStringList messages[2];
            for (int cut = 0; cut < 2; ++cut) {
                const auto window = WindowOn(Date{2010, 1, 1}, cut ? faults::BeforeTheFirstMark(bytes) : bytes);
                for (const char* date : {"01.01.2010", "06.01.2010", "07.01.2010", "08.03.2010", "03.08.2010"}) {
                    // Called directly, a line cut short by a mark throws what the window would report.
                    try {
                        (*window)->ShowDate(date);
                    } catch (const std::exception& error) {
                        pages[cut] << QString::fromLatin1(error.what());
                    }
                    pages[cut] << Page(*window);
                }
                Search(*window, QStringLiteral("котиков"));
                pages[cut] << QString::fromStdString((*window)->ShownDate());
                messages[cut] = window->TakeMessages();
            }
            QCOMPARE(pages[0], pages[1]);
            QCOMPARE(messages[0], messages[1]);
        }
    }

    // A line of 200 MB among the notes: the page and the search read past it.
    void aLineOfTwoHundredMegabytes()
    {
        CalendarWindow window(Date{2010, 3, 8}, std::nullopt);
        faults::WriteWithALongLine(window.DataFile(), 200u << 20);
        window.TakeMessages();
        window->ShowDate("08.03.2010");
        QCOMPARE(window.TakeMessages(), QStringList{});
        QCOMPARE(window.Lines("Memo3"), (QStringList{QStringLiteral(" Купить цветы"), QStringLiteral(" После длинной строки")}));
        Search(window, QStringLiteral("длинной строки"));
        QCOMPARE(window.TakeMessages(), QStringList{});
        QCOMPARE(window->ShownDate(), std::string("08.03.2010"));
        std::filesystem::remove(window.DataFile());
    }

    // A pane shows the first part of a huge list or line and says in its last line how
    // much it leaves out; lists and lines within the limits are shown whole.
    void aPaneShowsAFirstPartOfAHugeList()
    {
        const auto line = [](const std::string& logical) { return tervalia::EncodeLine(logical) + "\r\n"; };
        std::string bytes = line("*D03.08") + line("*T") + line("*A") + line("*A" + std::string(10, 'y')) +
                            line(std::string(100000, 'x')) + line("after the long line");
        bytes += line("*I") + line("one") + line("two") + line("*D00.00");
        for (int n = 0; n < 3000; ++n)
            bytes += line("*C08.03 note " + std::to_string(n));
        const auto window = WindowOn(Date{2010, 3, 8}, bytes);
        QCOMPARE(window->TakeMessages(), QStringList{});
        const QStringList notes = window->Lines("Memo3");
        QCOMPARE(notes.size(), 1001);
        QCOMPARE(notes.front(), QStringLiteral(" note 0"));
        QCOMPARE(notes[999], QStringLiteral(" note 999"));
        QCOMPARE(notes.back(), QStringLiteral("… не показано строк: 2000"));
        const QStringList humour = window->Lines("Memo1");
        QCOMPARE(humour.size(), 2);
        QCOMPARE(humour.front().size(), 64 * 1024);
        QCOMPARE(humour.back(), QStringLiteral("… не показано строк: 1, знаков: %1").arg(100000 - 64 * 1024));
        QCOMPARE(window->Lines("Memo5"), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(window->Lines("Memo2"), QStringList{QString()});
    }

    // The file goes away, or another takes its place, between start-up and the next step.
    void changedUnderTheWindow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("memo6"); // of the page after the step
        const QString note = QStringLiteral("Заметка записана!");
        QTest::newRow("deleted, page turn") << "delete" << "turn" << QStringList{kNotDescribed} << "";
        QTest::newRow("deleted, search") << "delete" << "search" << QStringList{kNotFound} << "Новый год\nНовогодние каникулы";
        QTest::newRow("deleted, note") << "delete" << "note"
                                       << QStringList{QStringLiteral("Заметка не записана: файл Dorvanta.dat не найден!")}
                                       << "Новый год\nНовогодние каникулы";
        QTest::newRow("replaced, page turn") << "replace" << "turn" << QStringList{} << "Второе января, новый файл";
        QTest::newRow("replaced, search") << "replace" << "search" << QStringList{} << "Второе января, новый файл";
        QTest::newRow("replaced, note") << "replace" << "note" << QStringList{note} << "Новый год\nНовогодние каникулы";
        QTest::newRow("a FIFO, page turn") << "fifo" << "turn" << QStringList{kNotDescribed} << "";
        QTest::newRow("a FIFO, note") << "fifo" << "note"
                                      << QStringList{QStringLiteral("Заметка не записана: Dorvanta.dat — не обычный файл!")}
                                      << "Новый год\nНовогодние каникулы";
    }

    void changedUnderTheWindow()
    {
        QFETCH(QString, change);
        QFETCH(QString, step);
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        QCOMPARE(window.TakeMessages(), QStringList{});
        const std::string path = window.DataFile();
        const std::string replacement = tervalia::EncodeLine("*D01.02") + "\r\n" +
                                        tervalia::EncodeLine(testsupport::Cp("Второе января, новый файл")) + "\r\n" +
                                        tervalia::EncodeLine("*D00.00") + "\r\n";
        std::filesystem::remove(path);
        if (change == QStringLiteral("replace"))
            Replace(path, replacement);
        else if (change == QStringLiteral("fifo"))
            faults::MakeFifo(path);

        if (step == QStringLiteral("turn"))
            Click(window, "BitBtn3");
        else if (step == QStringLiteral("search"))
            Search(window, QStringLiteral("Второе января"));
        else
            WriteNote(window, QStringLiteral("02.01"), QStringLiteral("в новый файл"));
        QTEST(window.TakeMessages(), "messages");
        QTEST(window.Find<Memo>("Memo6")->toPlainText(), "memo6");
        QVERIFY(window->isVisible());
        if (change == QStringLiteral("replace") && step == QStringLiteral("note")) {
            // The note went into the file that stands there now, and shows on its day.
            QCOMPARE(ReadBytes(path), replacement + tervalia::EncodeLine(testsupport::Cp("*C02.01 в новый файл")) + "\r\n");
            Click(window, "BitBtn3");
            QCOMPARE(window.Lines("Memo3"), QStringList{QStringLiteral(" в новый файл")});
        }
        if (change == QStringLiteral("delete"))
            QVERIFY(!std::filesystem::exists(path));
    }

    // Another program cuts the file while a page or a search reads it: the error box says
    // the file was not read to its end, and no part of a page passes for the whole.
    void aFileCutWhileRead()
    {
        std::string bytes = faults::CalendarBytes();
        for (int i = 0; i < 20000; ++i)
            bytes += tervalia::EncodeLine(testsupport::Cp("*C02.01 заметка " + std::to_string(i))) + "\r\n";
        CalendarWindow window(Date{2010, 1, 1}, std::vector<std::string>{}, bytes);
        QVERIFY(window.ShowAndActivate());
        window.TakeMessages();
        const QString shrank = QStringLiteral("Не удалось дочитать файл: файл Dorvanta.dat стал короче, пока его читали!");
        int fills = 0;
        const testsupport::ReaderHooks hooks(64 * 1024, [&] {
            if (++fills == 2) {
                QCOMPARE(::truncate(window.DataFile().c_str(), 8192), 0);
            }
        });
        Click(window, "BitBtn3");
        QCOMPARE(window.Lines("Memo3").size() < 20000, true);
        fills = 0;
        WriteBytes(window.DataFile(), bytes);
        Search(window, QStringLiteral("нигде нет"));
        const auto messages = window.Messages();
        QCOMPARE(messages.size(), 2);
        for (const auto& message : messages) {
            QCOMPARE(message.text, shrank);
            QCOMPARE(message.kind, tervalia::MessageKind::Error);
        }
    }

    // What the note writer does with a file another program holds or left unfinished.
    void aNoteToAFileInTrouble_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("notes"); // of 08.03 afterwards
        const QStringList written{QStringLiteral("Заметка записана!")};
        const QStringList both{QStringLiteral(" Купить цветы"), QStringLiteral(" сегодня")};
        QTest::newRow("locked too long") << "lock"
                                         << QStringList{QStringLiteral("Заметка не записана: файл Dorvanta.dat занят другой программой!")}
                                         << QStringList{QStringLiteral(" Купить цветы")};
        QTest::newRow("an end mark before other lines")
            << "mark"
            << QStringList{QStringLiteral("Заметка не записана: в файле Dorvanta.dat перед другими строками стоит знак конца "
                                          "файла, и заметки за ним не было бы видно!")}
            << QStringList{QStringLiteral(" Купить цветы")};
        QTest::newRow("no thread for the wait")
            << "no thread"
            << QStringList{QStringLiteral("Заметка не записана: системе не хватило ресурсов, чтобы дождаться файла Dorvanta.dat!")}
            << QStringList{QStringLiteral(" Купить цветы")};
        QTest::newRow("a torn last note") << "torn" << written << both;
        QTest::newRow("a torn last note that decodes") << "torn decodes" << written << both;
        QTest::newRow("an end mark and a line end") << "marked" << written << both;
    }

    void aNoteToAFileInTrouble()
    {
        QFETCH(QString, trouble);
        std::string bytes = faults::CalendarBytes();
        if (trouble == QStringLiteral("mark"))
            bytes += "\x1a" + tervalia::EncodeLine("*C09.03 x") + "\r\n";
        else if (trouble == QStringLiteral("torn"))
            bytes += "KkMwOC4wMyBoabc";
        else if (trouble == QStringLiteral("torn decodes"))
            bytes += "KkMwOC4w";
        else if (trouble == QStringLiteral("marked"))
            bytes += "\x1a\r\n";
        CalendarWindow window(Date{2010, 3, 8}, std::vector<std::string>{}, bytes);
        QVERIFY(window.ShowAndActivate());
        window.TakeMessages();
        std::optional<faults::LockHolder> holder;
        if (trouble == QStringLiteral("lock") || trouble == QStringLiteral("no thread"))
            holder.emplace(window.DataFile());
        tervalia::SetNoThreadsForTests(trouble == QStringLiteral("no thread"));
        WriteNote(window, QStringLiteral("08.03"), QStringLiteral("сегодня"));
        tervalia::SetNoThreadsForTests(false);
        holder.reset();
        QTEST(window.TakeMessages(), "messages");
        window->ShowDate("08.03.2010");
        QTEST(window.Lines("Memo3"), "notes");
        QCOMPARE(window.TakeMessages(), QStringList{});
    }

    // The sun texts are the file's own characters, whatever they look like.
    void sunTextsAreNeverMarkup()
    {
        const auto window = WindowOn(Date{2010, 3, 8}, tervalia::EncodeLine("*D03.08") + "\r\n" + tervalia::EncodeLine("*H") +
                                                           "\r\n" + tervalia::EncodeLine("<b>1< &lt;2 <i>3<") + "\r\n");
        for (const auto& [label, text] : {std::pair{"Label7", "<b>1<"}, std::pair{"Label9", "&lt;2"}, std::pair{"Label11", "<i>3<"}}) {
            auto* shown = window->Find<QLabel>(label);
            QCOMPARE(shown->text(), QString::fromLatin1(text));
            // All five characters take room: none of them was taken for a tag.
            QVERIFY(shown->width() >= shown->fontMetrics().horizontalAdvance(QString::fromLatin1(text)));
        }
    }

    // The search field keeps no limit of its own; a very long paste is searched at once.
    void aVeryLongPasteIsSearchedAtOnce()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        auto* edit = window.Find<QLineEdit>("Edit5");
        const QString longText = QString(QStringLiteral("Рождество ")).repeated(100000);
        QApplication::clipboard()->setText(longText);
        edit->setFocus();
        edit->paste();
        if (edit->text().isEmpty()) // a platform without a clipboard: typed in one go
            edit->insert(longText);
        QCOMPARE(edit->text().size(), longText.size());
        Click(window, "BitBtn5");
        QCOMPARE(window.TakeMessages(), QStringList{kNotFound});
        QCOMPARE(window->ShownDate(), std::string("01.01.2010"));
    }
};

TERVALIA_WINDOW_TEST_MAIN(HostileWindowTest)
#include "hostile_window_test.moc"
