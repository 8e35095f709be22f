#include "EtchedGroupBox.h"

#include "DevicePixels.h"

#include <QPainter>

namespace {
constexpr int kCaptionIndent = 8;
}

EtchedGroupBox::EtchedGroupBox(QWidget* parent) : QGroupBox(parent)
{
    // The box's colour fills its whole rectangle, so that it covers whatever an
    // earlier element drew beneath it (GroupBox4 the foot of GroupBox2's frame).
    setAutoFillBackground(true);
}

void EtchedGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    // The light line one device pixel right of and below the dark one makes the etch.
    {
        DevicePixels device(painter);
        const QRect frame = device.Map(QRect(0, lineHeight / 2 - 1, width(), height() - (lineHeight / 2 - 1)));
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        device.Frame(frame.adjusted(1, 1, 0, 0), light, light);
        device.Frame(frame.adjusted(0, 0, -1, -1), dark, dark);
    }
    if (title().isEmpty())
        return;
    const QRect caption(kCaptionIndent, 0, metrics.horizontalAdvance(title()), lineHeight);
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
