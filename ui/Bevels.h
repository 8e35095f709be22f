#pragma once
// The one-pixel 3D edge that panels share: `topLeft` on the top and left edges,
// `bottomRight` on the bottom and right ones.

#include <QColor>
#include <QPainter>
#include <QRect>

inline void DrawBevel(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    painter.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    painter.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
}
