#pragma once
// A single-line edit that, like the program's files, holds only what Windows-1251 can:
// a character without a form there is refused as it is typed, pasted or dropped.

#include <QLineEdit>

class Cp1251LineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit Cp1251LineEdit(QWidget* parent = nullptr);
};
