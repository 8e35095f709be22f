#pragma once
// Keeps every element of a window of fixed size within reach on a screen too small for
// it: where the window and its frame do not fit the screen's free area (the desktop's
// panels left out), as on a small screen or at a high scale, the window takes the free
// area and its page scrolls inside it; where it fits, it keeps its own size and shows
// its page as it is. Decided again when the window moves to another screen (one of a
// different scale) or the free area changes.

#include <QObject>
#include <QPointer>
#include <QSize>

class QRect;
class QScrollArea;
class QWidget;

class PageScroll : public QObject {
    Q_OBJECT

public:
    // Watches `window`, whose present size is its page's size.
    explicit PageScroll(QWidget* window);

    // The top-left corner that brings a frame of `outer` size placed at `corner` into
    // `freeArea`, as far as it fits.
    static QPoint Inside(const QPoint& corner, const QSize& outer, const QRect& freeArea);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();
    void Watch();
    // Moves the page's elements into a scroll area, once.
    void Wrap();

    QWidget* window_;
    const QSize page_;
    QPointer<QScrollArea> scroll_;
    bool watching_ = false;
    bool activated_ = false;
};
