#pragma once
// Drawing on whole device pixels. At a scale of 1.25 or 1.5 a line one pixel wide
// would cover one or two device pixels by where it falls, and at 2 it would double;
// the window's thin lines are one device pixel at every scale instead, as the style
// draws the lines of buttons and edits.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QTransform>

class DevicePixels {
public:
    // While the guard lives the painter draws in device pixels, not antialiased.
    explicit DevicePixels(QPainter& painter) : painter_(painter), toDevice_(painter.deviceTransform())
    {
        painter_.save();
        painter_.setWorldTransform(toDevice_.inverted() * painter_.worldTransform());
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    ~DevicePixels() { painter_.restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

    // The device pixels whose centres a logical rectangle covers.
    QRect Map(const QRectF& logical) const
    {
        const QRectF area = toDevice_.mapRect(logical);
        return QRect(QPoint(qRound(area.left()), qRound(area.top())),
                     QPoint(qRound(area.right()) - 1, qRound(area.bottom()) - 1));
    }
    QRect Map(const QRect& logical) const { return Map(QRectF(logical)); }

    // A frame one device pixel wide on the outermost pixels of `device`: `topLeft` on
    // the top and left edges, `bottomRight` on the bottom and right ones.
    void Frame(const QRect& device, const QColor& topLeft, const QColor& bottomRight)
    {
        painter_.fillRect(device.left(), device.top(), device.width(), 1, topLeft);
        painter_.fillRect(device.left(), device.top(), 1, device.height(), topLeft);
        painter_.fillRect(device.left(), device.bottom(), device.width(), 1, bottomRight);
        painter_.fillRect(device.right(), device.top(), 1, device.height(), bottomRight);
    }

private:
    QPainter& painter_;
    QTransform toDevice_;
};
