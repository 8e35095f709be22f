#include "BevelPanel.h"

#include "Accessibility.h"
#include "Bevels.h"
#include "Looks.h"

#include <QAccessible>
#include <QPainter>

namespace {

void Tell(QObject* panel, QAccessible::Event change)
{
    QAccessibleEvent event(panel, change);
    QAccessible::updateAccessibility(&event);
}

} // namespace

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent)
{
    InstallAccessibility();
}

void BevelPanel::setText(const QString& text)
{
    text_ = text;
    update();
    Tell(this, QAccessible::NameChanged);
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
    const QString words = ColourInWords();
    fontColor_ = color;
    update();
    if (ColourInWords() != words)
        Tell(this, QAccessible::DescriptionChanged);
}

void BevelPanel::setRedMeans(const QString& words)
{
    redMeans_ = words;
}

QString BevelPanel::ColourInWords() const
{
    return fontColor_ == looks::kRed ? redMeans_ : QString();
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), color_.isValid() ? color_ : colours.color(QPalette::Button));
    DrawBevel(painter, rect(), colours.color(QPalette::Light), colours.color(QPalette::Dark));
    if (innerBevel_)
        DrawBevel(painter, rect(), colours.color(QPalette::Dark), colours.color(QPalette::Light), 1);
    if (text_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(fontColor_.isValid() ? fontColor_ : colours.color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}
