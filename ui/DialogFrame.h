#pragma once
// The fixed dialog frame as an X11 window manager reads it: the window moves and
// closes, shows a title with its system menu and a border, and offers no resizing,
// no minimising and no maximising.

class QWidget;

// Call before the window is mapped (in its show event), when it has a native window.
// Does nothing off X11.
void SetFixedDialogFrame(QWidget* window);
