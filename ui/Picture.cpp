#include "Picture.h"

#include "JpegImage.h"

#include <QFile>
#include <QPainter>

Picture::Picture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Picture::setSource(const QString& path)
{
    source_ = path;
    QFile file(path);
    image_ = file.open(QIODevice::ReadOnly) ? DecodeJpeg(file.readAll()) : QImage();
    update();
}

void Picture::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void Picture::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image_);
    } else {
        painter.drawImage(QPoint(0, 0), image_);
    }
}
