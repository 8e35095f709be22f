#pragma once
// A group box: a frame drawn as an etched two-tone line whose top edge runs through
// the middle of the caption line, and the caption 8 pixels in, on the box's colour,
// interrupting the line. The box's colour fills all of its rectangle.

#include <QGroupBox>

class EtchedGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit EtchedGroupBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
