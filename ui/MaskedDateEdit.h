#pragma once
// The day-month field: five positions, digits in 1-2 and 4-5, "." fixed in 3, "_"
// shown for a position without a digit. The logic reads it as five characters with
// a blank for every empty position: an empty field reads "  .  ".
//
// Keys: a digit replaces the position at the caret and moves on; anything else is
// refused with a beep, but for "." typed in the day, which moves to the month;
// deleting blanks positions; Escape brings back the text the field had when it last
// got the focus or was last set by the program.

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString restore_; // what Escape brings back
};
