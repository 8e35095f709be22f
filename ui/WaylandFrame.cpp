#include "WaylandFrame.h"

#include "Bevels.h"
#include "DialogFrame.h"
#include "Looks.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// The classic active caption: a dark blue that fades to a light one, in white bold.
const QColor kCaptionLeft(0, 0, 128);
const QColor kCaptionRight(16, 132, 208);

} // namespace

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SetWaylandFrame(QWidget* window)
{
    if (!OnWayland())
        return;
    // Qt drops the frameless hint beside any hint of a title or its buttons.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const QList<QWidget*> elements = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* element : elements)
        element->move(element->pos() + QPoint(0, WaylandTitleBar::kHeight));
    new WaylandTitleBar(window);
    window->setFixedSize(window->width(), window->height() + WaylandTitleBar::kHeight);
    // A maximum would make the window refuse the size a compositor gives a maximised
    // window, which ends the connection: the minimum is the window's own size.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

namespace {

// A box wears the window's bar above its contents, and, should the compositor maximise
// it all the same, lets the compositor stretch it, as the window does, and asks at once
// for the normal state, in which the compositor gives its size back.
class BoxFrame : public QObject {
public:
    BoxFrame(QWidget* box, WaylandTitleBar* bar) : QObject(box), bar_(bar) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* box = static_cast<QWidget*>(object);
        if (event->type() == QEvent::Resize)
            bar_->resize(box->width(), WaylandTitleBar::kHeight);
        // The box fixes its size as it is shown and laid out, after this filter.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(
                box, [box] { box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }, Qt::QueuedConnection);
        if (event->type() == QEvent::WindowStateChange && (box->windowState() & kStretched))
            QMetaObject::invokeMethod(
                box, [box] { box->setWindowState(box->windowState() & ~kStretched); }, Qt::QueuedConnection);
        return false;
    }

private:
    WaylandTitleBar* bar_;
};

} // namespace

void SetWaylandBoxFrame(QWidget* box)
{
    if (!OnWayland())
        return;
    box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box->setContentsMargins(0, WaylandTitleBar::kHeight, 0, 0);
    box->installEventFilter(new BoxFrame(box, new WaylandTitleBar(box)));
    QWidget* over = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!over && window != box && window->isVisible() && window->windowHandle())
            over = window;
    if (!over || over == box)
        return;
    box->winId(); // the box's native window, to be given its parent
    box->windowHandle()->setTransientParent(over->windowHandle());
}

WaylandTitleBar::WaylandTitleBar(QWidget* window) : QWidget(window)
{
    setGeometry(0, 0, window->width(), kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect WaylandTitleBar::CloseBox() const
{
    return QRect(width() - 2 - 16, (kHeight - 14) / 2, 16, 14);
}

void WaylandTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient fade(0, 0, width(), 0);
    fade.setColorAt(0, kCaptionLeft);
    fade.setColorAt(1, kCaptionRight);
    painter.fillRect(rect(), fade);

    QFont caption = looks::WindowFont();
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(4, 0, -(width() - CloseBox().left()) - 4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     window()->windowTitle().trimmed());

    // The close box: a raised button face in the window's colours, sunk while it is
    // held, with a cross of two-pixel strokes that moves with it.
    const QRect box = CloseBox();
    const bool sunk = closePressed_;
    const QPalette& colours = palette();
    const QColor outerLit = colours.color(QPalette::Light), outerShade = colours.color(QPalette::Shadow);
    const QColor innerLit = colours.color(QPalette::Midlight), innerShade = colours.color(QPalette::Dark);
    painter.fillRect(box, colours.color(QPalette::Button));
    DrawBevel(painter, box, sunk ? outerShade : outerLit, sunk ? outerLit : outerShade);
    DrawBevel(painter, box, sunk ? innerShade : innerLit, sunk ? innerLit : innerShade, 1);
    const QPoint cross = box.topLeft() + QPoint(4, 3) + (sunk ? QPoint(1, 1) : QPoint());
    for (int i = 0; i < 7; ++i) {
        painter.fillRect(cross.x() + i, cross.y() + i, 2, 1, Qt::black);
        painter.fillRect(cross.x() + 6 - i, cross.y() + i, 2, 1, Qt::black);
    }
}

void WaylandTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (CloseBox().contains(event->position().toPoint())) {
        closeHeld_ = closePressed_ = true;
        update();
    } else if (QWindow* handle = window()->windowHandle()) {
        handle->startSystemMove();
    }
}

void WaylandTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    const bool pressed = closeHeld_ && CloseBox().contains(event->position().toPoint());
    if (pressed != closePressed_) {
        closePressed_ = pressed;
        update();
    }
}

void WaylandTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !closeHeld_)
        return;
    const bool close = closePressed_;
    closeHeld_ = closePressed_ = false;
    update();
    if (close)
        window()->close();
}
