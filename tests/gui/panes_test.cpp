// The read-only panes under the keyboard: a focused pane shows its blinking caret, the
// keys move it through the text and select, Ctrl+C copies, and nothing changes the text.

#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using testsupport::CalendarWindow;
using tervalia::Date;

// Drives the read-only Memo panes inside a real calendar window. One test grabs a pane without and
// with the focus and compares the pixels, once for each pane name its data rows give. The other
// fills one pane with forty lines, sends it keys and checks cursor, selection, clipboard and text.
// Each test builds its own window, so the widgets start fresh; the clipboard is the application's
// and is cleared before use.
class PanesTest : public QObject {
    Q_OBJECT

    static QImage Grab(Memo* pane) { return pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The pixels where two grabs differ.
    static QRect Difference(const QImage& a, const QImage& b)
    {
        // Joins single-pixel rectangles into one bounding box: changes at (3, 2) and (5, 9) give
        // the rectangle from (3, 2) to (5, 9), and equal images give an empty one. Only the bounds
        // of a are walked, so both grabs must have the same size.
        QRect changed;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        return changed;
    }

private slots:
    void aFocusedPaneShowsItsBlinkingCaret_data()
    {
        QTest::addColumn<QString>("pane");
        for (const char* pane : {"Memo5", "Memo6", "Memo1", "Memo2", "Memo3"})
            QTest::newRow(pane) << QString::fromLatin1(pane);
    }

    void aFocusedPaneShowsItsBlinkingCaret()
    {
        QFETCH(QString, pane);
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        auto* memo = window.Find<Memo>(pane.toLatin1().constData());
        // Memo5 has the focus once the window is active, so the focus moves away first; otherwise
        // the reference grab could hold the caret itself.
        window.Find<QLineEdit>("Edit5")->setFocus();
        const QImage away = Grab(memo);

        memo->setFocus();
        QVERIFY(memo->hasFocus());
        const QRect caret = Difference(Grab(memo), away);
        QVERIFY2(!caret.isEmpty(), "no caret in the focused pane");
        QVERIFY2(memo->cursorRect().adjusted(-1, -1, 1, 1).contains(caret), "more than the caret changed");
        // It blinks: off, then on again.
        QTRY_COMPARE(Grab(memo), away);
        QTRY_VERIFY(Grab(memo) != away);
    }

    void theKeysReadAndCopyButChangeNothing()
    {
        CalendarWindow window(Date{2010, 1, 1});
        QVERIFY(window.ShowAndActivate());
        auto* memo = window.Find<Memo>("Memo1");
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("Строка %1").arg(i);
        memo->clear();
        memo->AddLines(lines);
        const QString text = memo->toPlainText();
        memo->setFocus();
        memo->moveCursor(QTextCursor::Start);
        const auto line = [memo] { return memo->textCursor().blockNumber(); };

        QTest::keyClick(memo, Qt::Key_Down);
        QTest::keyClick(memo, Qt::Key_Right);
        QCOMPARE(line(), 1);
        // Down and Right leave the cursor after the first letter of "Строка 2", which is why
        // Shift+End selects "трока 2".
        QCOMPARE(memo->textCursor().positionInBlock(), 1);
        QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("трока 2"));
        QApplication::clipboard()->clear();
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("трока 2"));

        QTest::keyClick(memo, Qt::Key_PageDown);
        const int pageDown = line();
        QVERIFY2(pageDown > 3 && pageDown < 39, qPrintable(QString::number(pageDown)));
        QVERIFY(!memo->textCursor().hasSelection());
        QTest::keyClick(memo, Qt::Key_PageUp);
        QVERIFY(line() < pageDown);
        // The selection matters below too: in an editable pane the next typed key would replace
        // it.
        QTest::keyClick(memo, Qt::Key_PageDown, Qt::ShiftModifier);
        QVERIFY(memo->textCursor().hasSelection());

        // What would edit an editable pane: typing, deleting, cutting, pasting, undoing.
        QTest::keyClick(memo, Qt::Key_X);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("трока 2"));
    }
};

TERVALIA_WINDOW_TEST_MAIN(PanesTest)
#include "panes_test.moc"
