#pragma once
// The day-month field: five positions, digits in 1-2 and 4-5, "." fixed in 3, "_"
// shown for a position without a digit. The logic reads it as five characters with
// a blank for every empty position: an empty field reads "  .  ".

#include <QLineEdit>

class MaskedDateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit MaskedDateEdit(QWidget* parent = nullptr);

    // Always five characters. QLineEdit::text() would drop the blanks, so the shown
    // text is read position by position.
    QString Value() const;
    // Blanks every digit position.
    void Clear();
};
