#include "PageScroll.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

PageScroll::PageScroll(QWidget* window) : QObject(window), window_(window), page_(window->size())
{
    window_->installEventFilter(this);
}

QPoint PageScroll::Inside(const QPoint& corner, const QSize& outer, const QRect& freeArea)
{
    const auto within = [](int at, int size, int low, int room) {
        return std::max(low, std::min(at, low + room - size));
    };
    return QPoint(within(corner.x(), outer.width(), freeArea.left(), freeArea.width()),
                  within(corner.y(), outer.height(), freeArea.top(), freeArea.height()));
}

bool PageScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Show) {
            Watch();
            Fit();
        } else if (event->type() == QEvent::ActivationChange && window_->isActiveWindow() && !activated_) {
            // The frame the window manager puts around the window is known only now.
            activated_ = true;
            Fit();
        } else if (event->type() == QEvent::Resize && scroll_) {
            scroll_->setGeometry(window_->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}

void PageScroll::Watch()
{
    QWindow* handle = window_->windowHandle();
    if (watching_ || !handle)
        return;
    watching_ = true;
    const auto watchScreen = [this](QScreen* screen) {
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, &PageScroll::Fit, Qt::UniqueConnection);
    };
    watchScreen(handle->screen());
    // Queued: the window system is still busy moving the window to the other screen.
    connect(handle, &QWindow::screenChanged, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        QMetaObject::invokeMethod(this, &PageScroll::Fit, Qt::QueuedConnection);
    });
}

void PageScroll::Fit()
{
    QScreen* screen = window_->screen();
    if (!screen)
        return;
    const QMargins frame = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    bool across = page_.width() > room.width();
    bool down = page_.height() > room.height();
    // A scroll bar takes room from the other direction.
    const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_);
    across = across || (down && page_.width() + bar > room.width());
    down = down || (across && page_.height() + bar > room.height());
    QSize size = page_;
    if (across || down) {
        Wrap();
        size = QSize(std::min(page_.width() + (down ? bar : 0), room.width()),
                     std::min(page_.height() + (across ? bar : 0), room.height()));
    }
    if (window_->minimumSize() == size && window_->size() == size)
        return;
    window_->setFixedSize(size);
    // The frame as it will be: the window system may not have taken the new size yet.
    const QPoint outer = window_->frameGeometry().topLeft();
    const QPoint corner = Inside(outer, size.grownBy(frame), screen->availableGeometry());
    if (window_->isVisible() && corner != outer)
        window_->move(window_->pos() + (corner - outer));
}

void PageScroll::Wrap()
{
    if (scroll_)
        return;
    // The tab order and the focus are the window's; moving the elements must not change them.
    QList<QWidget*> tabOrder;
    for (QWidget* w = window_->nextInFocusChain(); w && w != window_; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            tabOrder << w;
    QWidget* focus = window_->focusWidget();
    const QObjectList elements = window_->children();

    auto* page = new QWidget;
    page->setFixedSize(page_);
    for (QObject* element : elements)
        if (auto* widget = qobject_cast<QWidget*>(element); widget && !widget->isWindow()) {
            const QPoint at = widget->pos();
            const bool shown = !widget->isHidden();
            widget->setParent(page);
            widget->move(at);
            widget->setVisible(shown);
        }
    scroll_ = new QScrollArea(window_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Not a tab stop of its own: the elements keep the window's tab order.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(page);
    scroll_->setGeometry(window_->rect());
    scroll_->show();
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    if (focus)
        focus->setFocus();
}
