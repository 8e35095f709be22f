#pragma once
// The thin 3D edge that panels share: `topLeft` on the top and left edges,
// `bottomRight` on the bottom and right ones; `inset` edges in from the bounds (a
// lowered inner bevel lies just inside the raised outer one). One device pixel wide.

#include "DevicePixels.h"

inline void DrawBevel(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight, int inset = 0)
{
    DevicePixels device(painter);
    device.Frame(device.Map(r).adjusted(inset, inset, -inset, -inset), topLeft, bottomRight);
}
