#include "Cp1251LineEdit.h"

#include "Cp1251.h"

#include <QValidator>

namespace {

class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return tervalia::cp1251::CanEncode(input) ? Acceptable : Invalid;
    }
};

} // namespace

Cp1251LineEdit::Cp1251LineEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new Cp1251Validator(this));
}
