#include "Memo.h"

#include "Accessibility.h"
#include "Cp1251.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    InstallAccessibility();
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &Memo::Refuse);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (blink_.isActive())
            LightCaret();
    });
}

void Memo::AddLine(const QString& line)
{
    AddLines({line});
}

void Memo::AddLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    appendPlainText(lines.join(QLatin1Char('\n')).replace(breaks, QStringLiteral("\n")));
}

QString Memo::Text() const
{
    // The raw text, for the plain text would turn a no-break space into a blank.
    QString text = document()->toRawText();
    return text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"))
        .replace(QChar::LineSeparator, QStringLiteral("\r\n"));
}

qsizetype Memo::StoredLength(const QString& text)
{
    return text.size() + text.count(QLatin1Char('\n')) - text.count(QStringLiteral("\r\n"));
}

void Memo::setMaxLength(int length)
{
    maxLength_ = length;
}

// Qt gives a read-only pane to the mouse alone: no caret, no keys. The keyboard user
// needs the caret to see where the focus is, and the keys to read and copy.
void Memo::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
}

// Qt keeps a read-only caret lit without a flash; here it flashes as in an editable
// pane, drawn with no width in the dark half of each flash.
void Memo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (isReadOnly())
        LightCaret();
}

void Memo::focusOutEvent(QFocusEvent* event)
{
    blink_.stop();
    SetCaretLit(true);
    QPlainTextEdit::focusOutEvent(event);
}

void Memo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blink_.timerId())
        SetCaretLit(!caretLit_);
    else
        QPlainTextEdit::timerEvent(event);
}

void Memo::LightCaret()
{
    SetCaretLit(true);
    const int flash = QApplication::cursorFlashTime();
    if (flash >= 2)
        blink_.start(flash / 2, this);
}

void Memo::SetCaretLit(bool lit)
{
    if (lit == caretLit_)
        return;
    caretLit_ = lit;
    setCursorWidth(lit ? -1 : 0); // -1: the style's width
    viewport()->update();
}

int Memo::margin() const
{
    return static_cast<int>(document()->documentMargin());
}

void Memo::setMargin(int pixels)
{
    document()->setDocumentMargin(pixels);
}

// Takes back, from the end of what was just inserted, the characters that Windows-1251
// cannot hold and those beyond maxLength.
void Memo::Refuse(int position, int, int added)
{
    // The document reports its closing paragraph mark too; it is not text.
    const int end = std::min(position + added, document()->characterCount() - 1);
    if (refusing_ || end <= position)
        return;
    refusing_ = true;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString inserted = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QString kept;
    for (const QChar c : inserted)
        if (c == QLatin1Char('\n') || (c != QLatin1Char('\r') && tervalia::cp1251::CanEncode(QStringView(&c, 1))))
            kept += c;
    if (maxLength_ > 0) {
        const qsizetype others = StoredLength(toPlainText()) - StoredLength(inserted);
        while (!kept.isEmpty() && others + StoredLength(kept) > maxLength_)
            kept.chop(1);
    }
    if (kept != inserted) {
        cursor.insertText(kept);
        setTextCursor(cursor);
        QApplication::beep();
    }
    refusing_ = false;
}
