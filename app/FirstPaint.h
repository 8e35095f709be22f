#pragma once
// Ends the program once its window has been painted for the first time: the start-up
// benchmark times a start up to the first picture on the screen, the same way for the
// calendar and for the smallest Qt program it is compared with.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace tervalia {

class ExitAfterFirstPaint : public QObject {
public:
    explicit ExitAfterFirstPaint(QObject& window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the window's children paint and the picture reaches the screen
            // within this delivery, before the loop takes the next event.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace tervalia
