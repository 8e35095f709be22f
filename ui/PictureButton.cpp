#include "PictureButton.h"

#include "DevicePixels.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int kGlyphSpacing = 4;

QImage WithTransparentBackground(const QImage& glyph)
{
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == background)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

// A glyph is pixel art: at a higher scale each of its pixels becomes a block of whole
// device pixels (at 1.5 some blocks are a pixel wider than others), never a blur.
void DrawPixelArt(QPainter& painter, const QRect& place, const QImage& glyph)
{
    DevicePixels device(painter);
    const QRect target = device.Map(place);
    painter.drawImage(target.topLeft(), glyph.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent)
{
}

void PictureButton::setGlyph(const QString& path)
{
    glyphPath_ = path;
    const QImage glyph(path);
    if (glyph.isNull()) {
        normal_ = disabled_ = QImage();
    } else if (glyph.width() == 2 * glyph.height()) {
        const int side = glyph.height();
        normal_ = WithTransparentBackground(glyph.copy(0, 0, side, side));
        disabled_ = WithTransparentBackground(glyph.copy(side, 0, side, side));
    } else {
        normal_ = disabled_ = WithTransparentBackground(glyph);
    }
    update();
}

QImage PictureButton::shownGlyph() const
{
    return isEnabled() ? normal_ : disabled_;
}

QSize PictureButton::sizeHint() const
{
    return QPushButton::sizeHint();
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Qt gives Enter to a button only inside a dialog; a held key presses it once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        click();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QImage glyph = shownGlyph();
    const QString caption = text();
    const QFontMetrics metrics = fontMetrics();
    const int captionWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
    const int glyphWidth = glyph.isNull() ? 0 : glyph.width();
    const int gap = glyphWidth && captionWidth ? kGlyphSpacing : 0;
    int x = (width() - glyphWidth - gap - captionWidth) / 2;
    // A pressed button moves its face one pixel down and right, as classic buttons do.
    const int shift = isDown() ? 1 : 0;
    if (!glyph.isNull()) {
        DrawPixelArt(painter, QRect(QPoint(x + shift, (height() - glyph.height()) / 2 + shift), glyph.size()), glyph);
        x += glyphWidth + gap;
    }
    if (!caption.isEmpty()) {
        const QRect area(x + shift, shift, captionWidth, height());
        painter.drawItemText(area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), caption, QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
