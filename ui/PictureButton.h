#pragma once
// A push button with a glyph, a caption or both, centred together with the glyph left
// of the caption, 4 pixels apart. The colour of the glyph's bottom-left pixel is
// transparent; a glyph twice as wide as high holds two images, the second one for
// the disabled button.

#include <QImage>
#include <QPushButton>

class PictureButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph)

public:
    explicit PictureButton(QWidget* parent = nullptr);

    QString glyph() const { return glyphPath_; }
    void setGlyph(const QString& path);
    // The image the button shows now, transparency applied.
    QImage shownGlyph() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString glyphPath_;
    QImage normal_;
    QImage disabled_;
};
