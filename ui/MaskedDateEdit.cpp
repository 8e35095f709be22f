#include "MaskedDateEdit.h"

namespace {
constexpr QChar kBlankMark = QLatin1Char('_');
}

MaskedDateEdit::MaskedDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("00.00;_"));
    setMaxLength(5);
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
}
