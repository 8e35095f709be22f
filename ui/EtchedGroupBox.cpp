#include "EtchedGroupBox.h"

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
    // The light line one pixel right of and below the dark one makes the etch.
    QRect frame(0, lineHeight / 2 - 1, width() - 1, height() - (lineHeight / 2 - 1) - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (title().isEmpty())
        return;
    const QRect caption(kCaptionIndent, 0, metrics.horizontalAdvance(title()), lineHeight);
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
