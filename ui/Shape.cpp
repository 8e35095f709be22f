#include "Shape.h"

#include "DevicePixels.h"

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
    const QColor fill = fill_.isValid() ? fill_ : palette().color(QPalette::Button);
    DevicePixels device(painter);
    if (!circle_) {
        // The outline lies on the outermost device pixels, inside the bounds.
        const QRect bounds = device.Map(rect());
        painter.fillRect(bounds, fill);
        device.Frame(bounds, Qt::black, Qt::black);
        return;
    }
    const int side = std::min(width(), height());
    const QRect square = device.Map(QRect((width() - side) / 2, (height() - side) / 2, side, side));
    // A cosmetic pen is one device pixel wide at any scale.
    QPen outline(Qt::black, 1);
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawEllipse(square.adjusted(0, 0, -1, -1));
}
