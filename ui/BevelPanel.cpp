#include "BevelPanel.h"

#include "Bevels.h"

#include <QPainter>

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent)
{
}

void BevelPanel::setText(const QString& text)
{
    text_ = text;
    update();
}

void BevelPanel::setInnerBevel(bool on)
{
    innerBevel_ = on;
    update();
}

void BevelPanel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void BevelPanel::setFontColor(const QColor& color)
{
    fontColor_ = color;
    update();
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), color_.isValid() ? color_ : colours.color(QPalette::Button));
    QRect frame = rect();
    DrawBevel(painter, frame, colours.color(QPalette::Light), colours.color(QPalette::Dark));
    if (innerBevel_)
        DrawBevel(painter, frame.adjusted(1, 1, -1, -1), colours.color(QPalette::Dark), colours.color(QPalette::Light));
    if (text_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(fontColor_.isValid() ? fontColor_ : colours.color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}
