// Turning pages, going to a date, writing notes, searching and converting, driven
// through the window's own buttons and fields.

#include "Codec.h"
#include "DataFile.h"
#include "MaskedDateEdit.h"
#include "support/Privileges.h"
#include "support/TinyDisk.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

using testsupport::CalendarWindow;
using testsupport::Cp;
using testsupport::ReadBytes;
using tervalia::Date;

namespace {

// These texts are compared character for character with what the window reports, so a change of
// wording there has to be made here too.
const QString kYear = QStringLiteral("Это календарь на 2010 г.!");
const QString kNotDescribed = QStringLiteral("Такой день в календаре не описан!");

// The button is found by its object name and gets a real press and release through QTest, so the
// tests go through the window's own signal connections and call no handler directly.
void Click(CalendarWindow& window, const char* button)
{
    QTest::mouseClick(window.Find<QPushButton>(button), Qt::LeftButton);
}

// Types a day-month entry: digits where it has them, the positions it leaves blank skipped.
void TypeEntry(CalendarWindow& window, const QString& entry)
{
    // The field is emptied and the cursor put at 0 first, because digits land at the cursor and a
    // blank position is only stepped over, not erased. "12. 5" becomes the keys 1, 2, Right, 5:
    // the dot needs no key, since the field passes it by itself.
    auto* field = window.Find<MaskedDateEdit>("MaskEdit1");
    field->Clear();
    field->setFocus();
    field->setCursorPosition(0);
    for (const QChar c : entry) {
        if (c == QLatin1Char('.'))
            continue;
        if (c.isDigit())
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::keyClick(field, Qt::Key_Right);
    }
    // Checks that the keys really gave the entry wanted. A mismatch marks the test as failed but
    // returns from this helper only, so the calling test still runs on.
    QCOMPARE(field->Value(), entry);
}

QString Entry(CalendarWindow& window)
{
    return window.Find<MaskedDateEdit>("MaskEdit1")->Value();
}

QWidget* Focused()
{
    // Null when no widget of the application has the focus, so tests that ask for it show and
    // activate the window first.
    return QApplication::focusWidget();
}

// The logical lines of the data file after its end line.
QStringList NoteLines(CalendarWindow& window)
{
    // The file is read through the program's own decoder, so a note typed on several lines comes
    // back as one entry with its breaks inside. The conversion to QString makes size() count
    // characters, not bytes.
    tervalia::LineReader reader(window.DataFile());
    QStringList notes;
    bool afterEnd = false;
    while (!reader.AtEnd()) {
        const std::string line = tervalia::ReadDataLine(reader);
        if (afterEnd)
            notes << QString::fromStdString(testsupport::Utf8(line));
        // Set after the append above, so the end line itself is left out and the list starts with
        // the line that follows it. Once set it stays set.
        afterEnd = afterEnd || line == "*D00.00";
    }
    return notes;
}

} // namespace

// Each test builds its own CalendarWindow and reads what the window said from the messages it
// recorded. TakeMessages also empties that record, so a second call gives only what came after the
// first. A slot ending in _data fills the table for the test of the same name, which Qt Test then
// runs once per row.
class HandlersTest : public QObject {
    Q_OBJECT

private slots:

    // --- turning pages

    void turn_data()
    {
        QTest::addColumn<Date>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        // True where the step leaves 2010: the window then gives the year message and is no longer
        // visible.
        QTest::addColumn<bool>("ends");
        QTest::newRow("1 March back") << Date{2010, 3, 1} << "BitBtn2" << "28.02.2010" << QStringList{kNotDescribed} << false;
        QTest::newRow("28 February on") << Date{2010, 2, 28} << "BitBtn3" << "01.03.2010" << QStringList{kNotDescribed} << false;
        QTest::newRow("month end") << Date{2010, 3, 31} << "BitBtn3" << "01.04.2010" << QStringList{kNotDescribed} << false;
        // Two messages, because 31.12 has no page in the file either, as goTo_data also expects.
        // The row below has one: a page is looked up by day and month without the year, so
        // 01.01.2011 finds the page of 1 January.
        QTest::newRow("1 January back") << Date{2010, 1, 1} << "BitBtn2" << "31.12.2009" << QStringList{kYear, kNotDescribed} << true;
        QTest::newRow("31 December on") << Date{2010, 12, 31} << "BitBtn3" << "01.01.2011" << QStringList{kYear} << true;
    }

    void turn()
    {
        QFETCH(Date, from);
        QFETCH(QString, button);
        CalendarWindow window(from);
        QVERIFY(window.ShowAndActivate());
        // Opening on a day without a page, such as 28 February, already gives a message. It is
        // dropped here so that only those of the click are compared.
        window.TakeMessages();
        Click(window, button.toLatin1().constData());
        QTEST(window.TakeMessages(), "messages");
        QTEST(QString::fromStdString(window->ShownDate()), "shown");
        QFETCH(bool, ends);
        // The window is hidden only by a step out of 2010, and the date it reached can still be
        // read from it afterwards, as the check above does.
        QCOMPARE(window->isVisible(), !ends);
    }

    // --- the day-month entry check, through go-to-date: a row of each outcome (the
    // rules themselves, entry by entry, are notes_test's table)

    void goTo_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("entryAfter");
        QTest::addColumn<QString>("shown");
        const QString empty = QStringLiteral("Не введёна дата !");
        const QString invalid = QStringLiteral("Неверно задана дата !");
        // A blank in the first day position counts as no date even when the other positions are
        // filled. The entry stays in the field and the page does not turn.
        for (const char* entry : {"  .  ", " 5.03"})
            QTest::newRow(entry) << entry << empty << entry << "01.01.2010";
        // 2010 is not a leap year and April has 30 days. Unlike an empty date, an invalid one is
        // wiped from the field.
        for (const char* entry : {"29.02", "31.04"})
            QTest::newRow(entry) << entry << invalid << "  .  " << "01.01.2010";
        // Valid dates without a page: the window still goes to the day, and the message only says
        // that nothing is described there.
        for (const char* entry : {"28.02", "31.12"})
            QTest::newRow(entry) << entry << kNotDescribed << entry << QString(entry) + ".2010";
        QTest::newRow("08.03") << "08.03" << "" << "08.03" << "08.03.2010";
        // A blank first digit of the month is accepted, and the shown date keeps it as typed, "12.
        // 5.2010", instead of filling in a zero.
        QTest::newRow("12. 5") << "12. 5" << kNotDescribed << "12. 5" << "12. 5.2010";
        // Here the blank follows the digit, so "1 " fails as a number. The conversion error is
        // reported, and both the entry and the page stay as they were.
        QTest::newRow("1 .05") << "1 .05" << "'1 ' is not a valid integer value" << "1 .05" << "01.01.2010";
    }

    void goTo()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        // The messages are not emptied before the click, so the start date must be one that has a
        // page. A day without one would add its own message to the list compared below.
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        TypeEntry(window, entry);
        Click(window, "BitBtn4");
        QCOMPARE(window.TakeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        QTEST(Entry(window), "entryAfter");
        QTEST(QString::fromStdString(window->ShownDate()), "shown");
        // Both refusals of an entry begin with "Не", while the message for a day without a page
        // begins with "Такой". The focus is therefore required back in the date field for an empty
        // or invalid date, but not after a page turn or a failed number conversion.
        const bool rejected = message.startsWith(QStringLiteral("Не")) || message.startsWith(QStringLiteral("'"));
        if (rejected && !message.startsWith(QStringLiteral("'")))
            QCOMPARE(Focused(), window.Find<QWidget>("MaskEdit1"));
    }

    void afterGoToTheNextDayFollowsTheDate()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        // The blank in the shown "12. 5.2010" must not stop the arithmetic: the next day is
        // 13.05.2010, written with both digits. The second half checks that a step back starts
        // from the date just gone to, 8 March, and not from the page before it.
        TypeEntry(window, QStringLiteral("12. 5"));
        Click(window, "BitBtn4");
        Click(window, "BitBtn3");
        QCOMPARE(window->ShownDate(), std::string("13.05.2010"));
        TypeEntry(window, QStringLiteral("08.03"));
        Click(window, "BitBtn4");
        Click(window, "BitBtn2");
        QCOMPARE(window->ShownDate(), std::string("07.03.2010"));
    }

    // --- notes

    void noteMessages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("entryAfter");
        QTest::newRow("no date") << "  .  " << "текст" << "Не введёна дата заметки!" << "MaskEdit1" << "  .  ";
        // Blanks and line breaks alone count as no text.
        QTest::newRow("no text") << "08.03" << " \n  " << "Не введён текст заметки!" << "Memo4" << "08.03";
        // The entry "1 .05" would fail as a number, yet the missing text is reported. This fixes
        // the order of the checks: date left empty, then text, then whether the date is valid.
        QTest::newRow("no text comes before the date check") << "1 .05" << "" << "Не введён текст заметки!" << "Memo4" << "1 .05";
        QTest::newRow("bad date") << "31.04" << "текст" << "Неверно задана дата заметки!" << "MaskEdit1" << "  .  ";
        // An empty focus column means that the focus is not checked for this row.
        QTest::newRow("no integer") << "1 .05" << "текст" << "'1 ' is not a valid integer value" << "" << "1 .05";
    }

    void noteMessages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, note);
        QFETCH(QString, focus);
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        // Kept to show that a refused note leaves the data file the same byte for byte.
        const std::string before = ReadBytes(window.DataFile());
        TypeEntry(window, entry);
        testsupport::Type(window.Find<Memo>("Memo4"), note);
        Click(window, "BitBtn1");
        // Joined with a bar, so an unexpected second message makes the text differ instead of
        // passing unnoticed.
        QTEST(window.TakeMessages().join(QLatin1Char('|')), "message");
        QTEST(Entry(window), "entryAfter");
        if (!focus.isEmpty())
            QCOMPARE(Focused(), window.Find<QWidget>(focus.toLatin1().constData()));
        QCOMPARE(ReadBytes(window.DataFile()), before);
    }

    void notesAreStoredAsTyped()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        TypeEntry(window, QStringLiteral("10.03"));
        auto* memo = window.Find<Memo>("Memo4");
        testsupport::Type(memo, QStringLiteral("  Сдать отчёт\nПозвонить в банк \n"));
        Click(window, "BitBtn1");
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("Заметка записана!")});
        // Storing clears neither the text nor the date, so a second click appends the same note
        // again. The file must then end with two equal lines.
        Click(window, "BitBtn1");
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("Заметка записана!")});
        QCOMPARE(memo->Text(), QStringLiteral("  Сдать отчёт\r\nПозвонить в банк \r\n"));
        QCOMPARE(Entry(window), QStringLiteral("10.03"));
        const std::string stored = ReadBytes(window.DataFile());
        // The blank after the date is a separator and the typed text follows untouched, so two
        // typed blanks give three in the line. The breaks inside the note are encoded with it, and
        // only the last CR LF ends the physical line.
        const std::string line = tervalia::EncodeLine(Cp("*C10.03   Сдать отчёт\r\nПозвонить в банк \r\n")) + "\r\n";
        // Without this check a file that is too short would make the unsigned subtraction below
        // wrap round, and substr would throw.
        QVERIFY(stored.size() >= 2 * line.size());
        QCOMPARE(stored.substr(stored.size() - 2 * line.size()), line + line);
        // Read back on its day's page, after turning away and back.
        TypeEntry(window, QStringLiteral("10.03"));
        Click(window, "BitBtn4");
        // The page shows what follows the date, separator included, hence three blanks in front.
        // The blank at the end of the second line is not expected, nor is an empty line for the
        // final break.
        QCOMPARE(window.Lines("Memo3"), (QStringList{QStringLiteral("   Сдать отчёт"), QStringLiteral("Позвонить в банк"),
                                                     QStringLiteral("   Сдать отчёт"), QStringLiteral("Позвонить в банк")}));
        QVERIFY(window.Empty("Memo4"));
    }

    void aNoBreakSpaceIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("between words") << QStringLiteral("10\u00a0000 рублей");
        // No-break spaces count as text: a note of nothing else is accepted, while one of plain
        // blanks is refused in noteMessages.
        QTest::newRow("nothing else") << QStringLiteral("\u00a0\u00a0");
        QTest::newRow("around a blank") << QStringLiteral("\u00a0 \u00a0");
    }

    void aNoBreakSpaceIsStoredAsTyped()
    {
        QFETCH(QString, typed);
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        TypeEntry(window, QStringLiteral("10.03"));
        auto* memo = window.Find<Memo>("Memo4");
        testsupport::Type(memo, typed);
        // Qt's toPlainText() turns no-break spaces into plain ones, so the pane's own Text() has
        // to be the one that keeps them.
        QCOMPARE(memo->Text(), typed);
        Click(window, "BitBtn1");
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("Заметка записана!")});
        const std::string stored = ReadBytes(window.DataFile());
        const std::string line = tervalia::EncodeLine("*C10.03 " + Cp(typed.toStdString())) + "\r\n";
        QVERIFY(stored.size() >= line.size());
        QCOMPARE(stored.substr(stored.size() - line.size()), line);
        // Guards the comparison above: if the conversion to the code page lost the character, both
        // sides would lose it alike and still be equal.
        QVERIFY(Cp(typed.toStdString()).find('\xA0') != std::string::npos);
    }

    // The limit is 128 characters of text. With the eight of "*C01.01 " in front, a full note
    // makes a line of 8 + 128 = 136.
    void aFullNoteGivesA136CharacterLine()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        TypeEntry(window, QStringLiteral("01.01"));
        auto* memo = window.Find<Memo>("Memo4");
        testsupport::Type(memo, QString(126, QLatin1Char('z')) + QStringLiteral("\nyy"));
        // The break counts two: 126 + 2 leave no room for "yy".
        QCOMPARE(memo->Text(), QString(126, QLatin1Char('z')) + QStringLiteral("\r\n"));
        memo->clear();
        testsupport::Type(memo, QString(130, QChar(0x0436)));
        QCOMPARE(memo->Text().size(), 128);
        Click(window, "BitBtn1");
        QCOMPARE(NoteLines(window).last().size(), 136);
    }

    void aNoteWithABlankInTheMonthIsListedOnNoPage()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        TypeEntry(window, QStringLiteral("12. 5"));
        testsupport::Type(window.Find<Memo>("Memo4"), QStringLiteral("майская"));
        Click(window, "BitBtn1");
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("Заметка записана!")});
        QCOMPARE(NoteLines(window).last(), QStringLiteral("*C12. 5 майская"));
        // The page of 12.05 looks for the month "05", which the stored " 5" does not match, so the
        // note is in the file but not on this page.
        window->ShowDate("12.05.2010");
        QVERIFY(window.Empty("Memo3"));
    }

    void aNoteThatCannotBeWrittenSaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only") << "read-only" << "Заметка не записана: нет права записи в файл Dorvanta.dat!";
        QTest::newRow("deleted") << "deleted" << "Заметка не записана: файл Dorvanta.dat не найден!";
        QTest::newRow("a folder") << "folder" << "Заметка не записана: Dorvanta.dat — не обычный файл!";
    }

    void aNoteThatCannotBeWrittenSaysWhy()
    {
        QFETCH(QString, fault);
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        const std::string path = window.DataFile();
        std::string before = ReadBytes(path);
        // The fault is made after the window has opened and read its page, so it is the writing of
        // the note that meets it.
        if (fault == QStringLiteral("read-only")) {
            ::chmod(path.c_str(), 0444);
        } else {
            std::filesystem::remove(path);
            // A missing file reads back as empty, which is what the comparison after the click
            // expects for the deleted file.
            before.clear();
            if (fault == QStringLiteral("folder"))
                std::filesystem::create_directory(path);
        }
        // Root may write to a file whatever its mode, so the read-only row tests something only
        // without that privilege. The object has to live until the end of the test.
        testsupport::WithoutPermissionOverride asUser;
        TypeEntry(window, QStringLiteral("08.03"));
        testsupport::Type(window.Find<Memo>("Memo4"), QStringLiteral("не запишется"));
        Click(window, "BitBtn1");
        QTEST(window.TakeMessages().join(QLatin1Char('|')), "message");
        if (fault != QStringLiteral("folder"))
            QCOMPARE(ReadBytes(path), before);
        // A failed note must not create the data file anew.
        QVERIFY(fault != QStringLiteral("deleted") || !std::filesystem::exists(path));
    }

    void aNoteOnAFullDiskIsNotWritten()
    {
        CalendarWindow window(Date{2010, 1, 1});
        const std::string folder = window.Folder().File("disk");
        std::filesystem::create_directory(folder);
        const testsupport::TinyDisk disk(folder);
        if (!disk.Ok())
            QSKIP("mounting a small disk needs root");
        // Empty lines up to a whole block leave the note no slack to slip into.
        std::string content = ReadBytes(window.DataFile());
        // A size of 5000 leaves 904 over a block, so 3192 line ends bring it to 8192. The outer
        // remainder makes the count 0, not 4096, when the size is already a whole number of
        // blocks.
        content.append((4096 - content.size() % 4096) % 4096, '\n');
        testsupport::WriteBytes(folder + "/Dorvanta.dat", content);
        QDir::setCurrent(QString::fromStdString(folder));
        // The disk is filled only after the data file is on it, or the file itself would not fit.
        disk.Fill();
        const std::string before = ReadBytes("Dorvanta.dat");
        QVERIFY(window.ShowAndActivate());
        TypeEntry(window, QStringLiteral("08.03"));
        testsupport::Type(window.Find<Memo>("Memo4"), QString(128, QLatin1Char('n')));
        Click(window, "BitBtn1");
        QCOMPARE(window.TakeMessages(), QStringList{QStringLiteral("Заметка не записана: на диске не хватает места!")});
        QCOMPARE(ReadBytes("Dorvanta.dat"), before);
    }

    void fieldsRefuseWhatWindows1251CannotHold()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        auto* memo = window.Find<Memo>("Memo4");
        testsupport::Type(memo, QStringLiteral("a→b😀c"));
        QCOMPARE(memo->Text(), QStringLiteral("abc"));
        // Text inserted without key presses must pass the same filter. The minus sign U+2212 and
        // "≈" are dropped but the blanks on both sides of "≈" stay, which gives two in a row.
        memo->insertPlainText(QStringLiteral("−1 ≈ ё"));
        QCOMPARE(memo->Text(), QStringLiteral("abc1  ё"));
        auto* edit = window.Find<QLineEdit>("Edit5");
        testsupport::Type(edit, QStringLiteral("год→"));
        QCOMPARE(edit->text(), QStringLiteral("год"));
    }

    // --- search

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        const QStringList notFound{QStringLiteral("Фрагмент не найден!")};
        QTest::newRow("first day in file order") << "Рождество" << "07.01.2010" << QStringList();
        QTest::newRow("blanks around are trimmed") << "  Тарас \t" << "10.03.2010" << QStringList();
        QTest::newRow("inner blanks must match") << "женский  день" << "02.02.2010" << notFound;
        QTest::newRow("case matters") << "новый год" << "02.02.2010" << notFound;
        QTest::newRow("not across lines") << "год Новогодние" << "02.02.2010" << notFound;
        QTest::newRow("not in the sun section") << "18:25" << "02.02.2010" << notFound;
        QTest::newRow("only in a note") << "Купить цветы" << "08.03.2010" << QStringList();
        // Once trimmed, the fragment is empty. It is answered as not found, although an empty text
        // could be said to occur in every line.
        QTest::newRow("empty") << "   " << "02.02.2010" << notFound;
    }

    void search()
    {
        QFETCH(QString, typed);
        CalendarWindow window(Date{2010, 2, 2});
        QVERIFY(window.ShowAndActivate());
        window.TakeMessages();
        testsupport::Type(window.Find<QLineEdit>("Edit5"), typed);
        // The second click must give the same day and the same messages: a search starts from the
        // top of the file each time and does not go on from the last hit.
        for (int repeat = 0; repeat < 2; ++repeat) {
            Click(window, "BitBtn5");
            QTEST(window.TakeMessages(), "messages");
            QTEST(QString::fromStdString(window->ShownDate()), "shown");
        }
    }

    void aHeaderWithANulIsReportedWhole()
    {
        auto lines = testsupport::FixtureLines("calendar.txt");
        // The literal is split because "\01" would be read as a single octal escape, and the
        // length 7 is given because the string would otherwise end at the NUL. A *D header has the
        // month first, so this is day 29 of month "\0" "1", as the message below shows it.
        lines.insert(lines.begin(), {std::string("*D\0" "1.29", 7), "загадка"});
        CalendarWindow window(Date{2010, 3, 8}, lines);
        QVERIFY(window.ShowAndActivate());
        testsupport::Type(window.Find<QLineEdit>("Edit5"), QStringLiteral("загадка"));
        Click(window, "BitBtn5");
        QCOMPARE(window.Messages().size(), std::size_t{1});
        QCOMPARE(window.Messages().back().kind, tervalia::MessageKind::Error);
        QCOMPARE(window.Messages().back().text, QStringLiteral("'29.\\x001.2010' is not a valid date"));
        QCOMPARE(window->ShownDate(), std::string("08.03.2010"));
    }

    // A failed search must leave the date that the page buttons count from untouched: one step on
    // from 8 March is 9 March.
    void afterAFailedSearchThePagesTurnFromThePageShown()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        testsupport::Type(window.Find<QLineEdit>("Edit5"), QStringLiteral("нигде"));
        Click(window, "BitBtn5");
        Click(window, "BitBtn3");
        QCOMPARE(window->ShownDate(), std::string("09.03.2010"));
    }

    // --- Enter

    void enterInAFieldDoesWhatItsButtonDoes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("search") << "Edit5" << "Тарас" << "10.03.2010" << QStringList();
        QTest::newRow("search, not found") << "Edit5" << "нигде" << "02.02.2010"
                                           << QStringList{QStringLiteral("Фрагмент не найден!")};
        QTest::newRow("go to a date") << "MaskEdit1" << "0803" << "08.03.2010" << QStringList();
        QTest::newRow("go to no date") << "MaskEdit1" << "" << "02.02.2010" << QStringList{QStringLiteral("Не введёна дата !")};
        QTest::newRow("note: a new line") << "Memo4" << "строка" << "02.02.2010" << QStringList();
    }

    void enterInAFieldDoesWhatItsButtonDoes()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        CalendarWindow window(Date{2010, 2, 2});
        QVERIFY(window.ShowAndActivate());
        window.TakeMessages();
        const std::string before = ReadBytes(window.DataFile());
        auto* widget = window.Find<QWidget>(field.toLatin1().constData());
        widget->setFocus();
        if (auto* entry = qobject_cast<MaskedDateEdit*>(widget))
            entry->setCursorPosition(0);
        // The line break at the end stands for pressing Enter.
        testsupport::Type(widget, typed + QLatin1Char('\n'));
        QTEST(window.TakeMessages(), "messages");
        QTEST(QString::fromStdString(window->ShownDate()), "shown");
        if (field == QStringLiteral("Memo4"))
            QCOMPARE(window.Find<Memo>("Memo4")->Text(), typed + QStringLiteral("\r\n"));
        // Holds for every row: in the note pane Enter only adds a line break and does not store
        // the note.
        QCOMPARE(ReadBytes(window.DataFile()), before);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Return, previous day") << "BitBtn2" << int(Qt::Key_Return) << 0 << "01.02.2010";
        QTest::newRow("keypad Enter, next day") << "BitBtn3" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                               << "03.02.2010";
        QTest::newRow("Space, next day") << "BitBtn3" << int(Qt::Key_Space) << 0 << "03.02.2010";
        QTest::newRow("Return, go to a date") << "BitBtn4" << int(Qt::Key_Return) << 0 << "08.03.2010";
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        CalendarWindow window(Date{2010, 2, 2});
        QVERIFY(window.ShowAndActivate());
        // Only the go-to-date row uses this entry. The page buttons ignore it and step from 2
        // February.
        window.Find<MaskedDateEdit>("MaskEdit1")->setText(QStringLiteral("08.03"));
        auto* widget = window.Find<QPushButton>(button.toLatin1().constData());
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(QString::fromStdString(window->ShownDate()), "shown");
        // A held key turns one page only.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        // Space clicks a Qt button on release and not on press, so a lone repeated press would
        // show nothing for that row.
        if (key != Qt::Key_Space) {
            // The event is built by hand with its auto-repeat flag set, since QTest::keyClick
            // sends a fresh press and release each time.
            QCoreApplication::sendEvent(widget, &repeat);
            QTEST(QString::fromStdString(window->ShownDate()), "shown");
        }
    }

    // --- the hidden conversion button

    void convert_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("output");
        // Each line is encoded on its own: "1" gives "MQ==", the empty line stays empty and "3"
        // gives "Mw==". The last line gets a CR LF although the source has none there.
        QTest::newRow("source") << "source" << "Файл записан!" << "MQ==\r\n\r\nMw==\r\n";
        // A missing source still produces the output file, with nothing in it, and the message
        // says so.
        QTest::newRow("no source") << "" << "Файл Dorvanta.ddt записан пустым: файл Dorvanta.txt не найден!" << "";
        QTest::newRow("output is a folder") << "source folder" << "Файл не записан: Dorvanta.ddt — не обычный файл!" << "";
    }

    void convert()
    {
        QFETCH(QString, setup);
        CalendarWindow window(Date{2010, 1, 1});
        const auto& folder = window.Folder();
        if (setup.contains(QStringLiteral("source")))
            testsupport::WriteBytes(folder.File("Dorvanta.txt"), "1\r\n\r\n3");
        if (setup.contains(QStringLiteral("folder")))
            std::filesystem::create_directory(folder.File("Dorvanta.ddt"));
        window.TakeMessages();
        // Pressed through click(), as the button is hidden and this test never shows the window,
        // so there is nothing to aim a mouse at.
        window.Find<QPushButton>("Button1")->click();
        QTEST(window.TakeMessages().join(QLatin1Char('|')), "message");
        if (!setup.contains(QStringLiteral("folder")))
            QTEST(QString::fromStdString(ReadBytes(folder.File("Dorvanta.ddt"))), "output");
        QVERIFY(!window.Find<QWidget>("Button1")->isVisible());
    }
};

TERVALIA_WINDOW_TEST_MAIN(HandlersTest)
#include "handlers_test.moc"
