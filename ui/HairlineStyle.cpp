#include "HairlineStyle.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

namespace {

// A frame around a field of the base colour: an edit, or a text pane.
bool FramesAField(QStyle::PrimitiveElement element, const QWidget* widget)
{
    if (element == QStyle::PE_PanelLineEdit || element == QStyle::PE_FrameLineEdit)
        return true;
    return element == QStyle::PE_Frame && qobject_cast<const QAbstractScrollArea*>(widget);
}

} // namespace

void HairlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (FramesAField(element, widget) && painter->device()->devicePixelRatio() != 1)
        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
