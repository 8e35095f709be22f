#pragma once
// A panel: its colour, a raised outer bevel, optionally a lowered inner bevel, and one
// line of text centred in its own font and colour. Panels also hold other elements.

#include <QColor>
#include <QWidget>

class BevelPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool innerBevel READ innerBevel WRITE setInnerBevel)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)

public:
    explicit BevelPanel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool innerBevel() const { return innerBevel_; }
    void setInnerBevel(bool on);
    // An invalid colour means the button face of the palette.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // An invalid colour means the window text of the palette.
    QColor fontColor() const { return fontColor_; }
    void setFontColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool innerBevel_ = false;
    QColor color_;
    QColor fontColor_;
};
