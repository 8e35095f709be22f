#pragma once
// A picture: shown from its top-left corner at its natural size and clipped to the
// bounds, or stretched to fill them exactly without keeping its aspect ratio.

#include <QImage>
#include <QWidget>

class Picture : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)

public:
    explicit Picture(QWidget* parent = nullptr);

    // A JPEG file, usually from the program's resources (":/pictures/pen.jpg"). A file
    // beside it named with "@2x" ("pen@2x.jpg") serves screens of higher density.
    QString source() const { return source_; }
    void setSource(const QString& path);
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture for a natural size of so many device pixels.
    QImage ForDevice(const QSize& devicePixels);

    QString source_;
    QImage image_;
    QImage double_;
    QImage scaled_;
    bool stretch_ = false;
};
