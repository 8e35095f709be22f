#include "MaskedDateEdit.h"

#include "Accessibility.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

constexpr QChar kBlankMark = QLatin1Char('_');
constexpr QChar kSeparator = QLatin1Char('.');
constexpr int kFirstMonthPosition = 3;

} // namespace

MaskedDateEdit::MaskedDateEdit(QWidget* parent) : QLineEdit(parent)
{
    InstallAccessibility();
    setInputMask(QStringLiteral("00.00;_"));
    setMaxLength(5);
    restore_ = text();
}

QString MaskedDateEdit::Value() const
{
    QString value = displayText().left(5);
    value.replace(kBlankMark, QLatin1Char(' '));
    return value.leftJustified(5, QLatin1Char(' '));
}

void MaskedDateEdit::Clear()
{
    setText(QString());
    restore_ = text();
}

void MaskedDateEdit::focusInEvent(QFocusEvent* event)
{
    restore_ = text();
    QLineEdit::focusInEvent(event);
}

void MaskedDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        setText(restore_);
        return;
    }
    const QString typed = event->text();
    const bool printable = typed.size() == 1 && typed[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable || (typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9'))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed[0] == kSeparator && cursorPosition() < kFirstMonthPosition) {
        setCursorPosition(kFirstMonthPosition);
        return;
    }
    QApplication::beep();
}
