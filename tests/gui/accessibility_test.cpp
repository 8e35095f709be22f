// What a screen reader is told of the window, through Qt's accessibility interfaces:
// the date of the page with the meaning of its red, the date field's five positions,
// and a name or text for every element that shows a text. (The site link as a screen
// reader presses it: looks_test, beside the link's other tests.)

#include "BevelPanel.h"
#include "MaskedDateEdit.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QTest>

#include <functional>

using testsupport::CalendarWindow;
using tervalia::Date;

namespace {

QAccessibleInterface* Of(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    return iface;
}

QString Name(QWidget* widget)
{
    return Of(widget)->text(QAccessible::Name);
}

QString Description(QWidget* widget)
{
    return Of(widget)->text(QAccessible::Description);
}

QString WholeText(QWidget* widget)
{
    QAccessibleTextInterface* text = Of(widget)->textInterface();
    return text ? text->text(0, text->characterCount()) : QString();
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:

    void theDateOfThePageInWords_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("said"); // year, month, day, weekday
        QTest::addColumn<QString>("dayRedMeans");
        QTest::addColumn<QString>("weekdayRedMeans");
        QTest::newRow("a holiday") << "08.03.2010" << QStringList{"2010", "Март", "8", "Понедельник"} << "праздник" << "";
        QTest::newRow("a Saturday") << "06.03.2010" << QStringList{"2010", "Март", "6", "Суббота"} << "" << "выходной";
        QTest::newRow("a holiday on a Sunday") << "03.01.2010" << QStringList{"2010", "Январь", "3", "Воскресенье"}
                                               << "праздник" << "выходной";
        QTest::newRow("a working day") << "10.03.2010" << QStringList{"2010", "Март", "10", "Среда"} << "" << "";
    }

    // Read after a page turn, from the page of a holiday on a Thursday.
    void theDateOfThePageInWords()
    {
        QFETCH(QString, date);
        QFETCH(QStringList, said);
        CalendarWindow window(Date{2010, 1, 7});
        window->ShowDate(date.toStdString());
        const char* panels[] = {"Panel7", "Panel3", "Panel2", "Panel1"};
        for (int i = 0; i < 4; ++i) {
            auto* panel = window.Find<QWidget>(panels[i]);
            QCOMPARE(Name(panel), said[i]);
            QCOMPARE(Of(panel)->role(), QAccessible::StaticText);
        }
        QTEST(Description(window.Find<QWidget>("Panel2")), "dayRedMeans");
        QTEST(Description(window.Find<QWidget>("Panel1")), "weekdayRedMeans");
        // The panels that hold the pages are panes, not texts.
        QCOMPARE(Of(window.Find<QWidget>("Panel5"))->role(), QAccessible::Pane);
    }

    void theDateFieldReadsBackItsWholeEntry_data()
    {
        QTest::addColumn<QString>("typed"); // digits; "_" leaves a position blank
        QTest::addColumn<QString>("read");
        QTest::newRow("empty") << "" << "  .  ";
        QTest::newRow("whole") << "0803" << "08.03";
        QTest::newRow("second day digit only") << "_5" << " 5.  ";
        QTest::newRow("day and first month digit") << "1_5" << "1 .5 ";
    }

    void theDateFieldReadsBackItsWholeEntry()
    {
        QFETCH(QString, typed);
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        auto* field = window.Find<MaskedDateEdit>("MaskEdit1");
        field->setFocus();
        field->setCursorPosition(0);
        for (const QChar c : typed)
            QTest::keyClick(field, c == QLatin1Char('_') ? Qt::Key_Right : Qt::Key(c.toLatin1()));
        QTEST(WholeText(field), "read");
        QTEST(Of(field)->text(QAccessible::Value), "read");
        QCOMPARE(Of(field)->textInterface()->cursorPosition(), field->cursorPosition());
        QCOMPARE(Of(field)->role(), QAccessible::EditableText);
        QCOMPARE(Name(field), QStringLiteral("дата (дд.мм):"));
    }

    // The window is a frame named by the application title; what only decorates, and
    // what is hidden, is not in the reader's way.
    void theReaderHearsTheWindowAndWhatItShows()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QAccessibleInterface* frame = Of(&*window);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Тервалия"));
        QStringList heard;
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                QCOMPARE(node->indexOfChild(child), i);
                QCOMPARE(child->parent()->object(), node->object());
                heard << child->object()->objectName();
                walk(child);
            }
        };
        walk(frame);
        for (const char* name : {"Shape1", "Shape10", "Image1", "Image4", "Button1", "GroupBox3"})
            QVERIFY2(!heard.contains(QLatin1String(name)), name);
        // A pane's viewport and scroll bars, Qt's parts of it, have no name of their own.
        for (const QString& name : heard)
            QVERIFY2(name.startsWith(QLatin1String("Memo")) || !name.startsWith(QLatin1String("qt_")), qPrintable(name));
        for (const char* name : {"Panel5", "Memo1", "BitBtn2", "Label12", "GroupBox5", "Edit5"})
            QVERIFY2(heard.contains(QLatin1String(name)), name);
    }

    // A pane is one text named by its heading: read-only panes give their caret and
    // selection to the reader, the note pane takes text as typing would, within its limit.
    void aPaneIsOneNamedText()
    {
        CalendarWindow window(Date{2010, 3, 8});
        auto* holiday = window.Find<Memo>("Memo6");
        QAccessibleInterface* pane = Of(holiday);
        QCOMPARE(pane->role(), QAccessible::EditableText);
        QCOMPARE(pane->childCount(), 0);
        QCOMPARE(Name(holiday), QStringLiteral("Что отмечаем?"));
        QVERIFY(!holiday->toPlainText().isEmpty());
        QCOMPARE(WholeText(holiday), holiday->toPlainText());
        QVERIFY(pane->state().readOnly && pane->state().multiLine);
        QVERIFY(!pane->editableTextInterface());
        pane->textInterface()->setSelection(0, 1, 3);
        QCOMPARE(holiday->textCursor().selectedText(), holiday->toPlainText().mid(1, 2));
        QCOMPARE(pane->textInterface()->cursorPosition(), 3);

        auto* note = window.Find<Memo>("Memo4");
        QAccessibleEditableTextInterface* editable = Of(note)->editableTextInterface();
        QVERIFY(editable);
        editable->insertText(0, QStringLiteral("Купить цветы"));
        editable->insertText(0, QString(note->maxLength(), QLatin1Char('x')));
        QCOMPARE(note->toPlainText().size(), note->maxLength());
        QVERIFY(note->toPlainText().endsWith(QStringLiteral("Купить цветы")));
        QCOMPARE(WholeText(note), note->toPlainText());
    }

    // Whatever shows a text says it: as its name, or as the text it holds.
    void everyTextOnScreenReachesTheScreenReader()
    {
        CalendarWindow window(Date{2010, 1, 1});
        int checked = 0;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(widget))
                shown = label->text();
            else if (auto* panel = qobject_cast<BevelPanel*>(widget))
                shown = panel->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                shown = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(widget))
                shown = box->title();
            else if (auto* memo = qobject_cast<Memo*>(widget))
                shown = memo->toPlainText();
            shown = shown.trimmed();
            if (shown.isEmpty() || !widget->isVisibleTo(&*window))
                continue;
            ++checked;
            QVERIFY2(Name(widget).contains(shown) || WholeText(widget).contains(shown),
                     qPrintable(QStringLiteral("%1 shows \"%2\", says \"%3\"").arg(widget->objectName(), shown, Name(widget))));
        }
        QVERIFY(checked > 20);
    }
};

TERVALIA_WINDOW_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
