#pragma once
// The fixed window's frame on Wayland, drawn by the program itself. Qt's own title bar
// there offers minimising, maximising and resize edges to every window, fixed or not,
// and a compositor ends the program whose maximised window does not fill the space it
// was given. This bar shows the caption and a close box, and dragging it moves the
// window; the compositor may stretch the window for a moment, and the window takes
// its own size back itself.

#include <QWidget>

// The platform is one of Qt's Wayland ones.
bool OnWayland();

// Call in the window's constructor once its size and flags are set: on Wayland the
// window loses Qt's frame, gains the bar above its elements (it grows by the bar's
// height) and keeps only a minimum size. Does nothing elsewhere.
void SetWaylandFrame(QWidget* window);

// On Wayland a box wears the window's bar and lives through a maximise request as the
// window does; having no place of its own there, it opens over the window it speaks
// for (the active one, else the first shown). Call before the box is shown; does
// nothing elsewhere.
void SetWaylandBoxFrame(QWidget* box);

class WaylandTitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 20;
    explicit WaylandTitleBar(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect CloseBox() const;
    bool closePressed_ = false; // a press began on the close box and is still held there
    bool closeHeld_ = false;    // a press began on the close box
};
