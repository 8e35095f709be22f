#pragma once
// A panel: its colour, a raised outer bevel, optionally a lowered inner bevel, and one
// line of text centred in its own font and colour. Panels also hold other elements.
// A screen reader reads the text, and hears what a red text means in words.

#include <QColor>
#include <QWidget>

class BevelPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool innerBevel READ innerBevel WRITE setInnerBevel)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QString redMeans READ redMeans WRITE setRedMeans)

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
    // What the red of the text means, for those who do not see it ("праздник").
    QString redMeans() const { return redMeans_; }
    void setRedMeans(const QString& words);
    // The colour of the text in words: redMeans while the text is red, else nothing.
    QString ColourInWords() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool innerBevel_ = false;
    QColor color_;
    QColor fontColor_;
    QString redMeans_;
};
