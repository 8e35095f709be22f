#pragma once
// The fixed dialog frame as an X11 window manager reads it: the window moves and
// closes, shows a title with its system menu and a border, and offers no resizing,
// no minimising and no maximising.

#include <QMargins>
#include <Qt>

class QWidget;

// Call before the window is mapped (in its show event), when it has a native window.
// Does nothing off X11.
void SetFixedDialogFrame(QWidget* window);

// The states in which a window manager stretches a window beyond its own size.
inline constexpr Qt::WindowStates kStretched = Qt::WindowMaximized | Qt::WindowFullScreen;

// Asks the window manager to take the window out of the full-screen and maximised
// states, whatever Qt believes them to be: Qt misses a state set anew after the window
// manager deleted the property that held it.
void LeaveStretchedStates(QWidget* window);

// The frame the window manager puts around the window, in its own words
// (_NET_FRAME_EXTENTS). Before the window is mapped it is asked for, where the window
// manager takes such a request, so that the window can be placed by its outer size
// from the start. None off X11, without a window manager, or from one that will not say.
QMargins FrameExtents(QWidget* window);
