#include "Shape.h"

#include <QPainter>

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setCircle(bool on)
{
    circle_ = on;
    update();
}

void Shape::setFillColor(const QColor& color)
{
    fill_ = color;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(fill_.isValid() ? fill_ : palette().color(QPalette::Button));
    if (!circle_) {
        // The outline lies on the outermost pixels, inside the bounds.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawEllipse(square.adjusted(0, 0, -1, -1));
}
