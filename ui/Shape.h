#pragma once
// A shape: a rectangle filling its bounds, or a circle of the smaller side centred in
// them, with a one-pixel black outline and a fill colour.

#include <QColor>
#include <QWidget>

class Shape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool circle READ circle WRITE setCircle)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)

public:
    explicit Shape(QWidget* parent = nullptr);

    bool circle() const { return circle_; }
    void setCircle(bool on);
    // An invalid colour means the button face of the palette.
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool circle_ = false;
    QColor fill_;
};
