#pragma once
// The classic style, and at a scale other than 1 the inside of a sunken edit or text
// pane filled up to its thin lines. The style draws those lines one device pixel wide,
// but the field's own colour starts two window pixels in, so at 2 a band of the
// window's colour would show between the lines and the field.

#include <QProxyStyle>

class HairlineStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
