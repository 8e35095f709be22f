#include "Picture.h"

#include "DevicePixels.h"
#include "JpegImage.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

QImage Load(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? DecodeJpeg(file.readAll()) : QImage();
}

// The same picture for screens of twice the density: "face.jpg" has "face@2x.jpg".
QString DoubleSource(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
}

} // namespace

Picture::Picture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Picture::setSource(const QString& path)
{
    source_ = path;
    image_ = Load(path);
    double_ = Load(DoubleSource(path)); // none for most pictures
    scaled_ = QImage();
    update();
}

void Picture::setStretch(bool on)
{
    stretch_ = on;
    update();
}

QImage Picture::ForDevice(const QSize& devicePixels)
{
    if (devicePixels == image_.size() || double_.isNull())
        return image_;
    if (devicePixels == double_.size())
        return double_;
    // Between the two densities (1.25, 1.5) the finer source, made smaller once.
    if (scaled_.size() != devicePixels)
        scaled_ = double_.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled_;
}

void Picture::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image_);
        return;
    }
    // At its natural size the picture covers whole device pixels, from a source of
    // the screen's density where there is one.
    DevicePixels device(painter);
    const QRect place = device.Map(QRect(QPoint(0, 0), image_.size()));
    const QImage shown = ForDevice(place.size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, shown);
}
