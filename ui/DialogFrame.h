#pragma once
// The fixed dialog frame as an X11 window manager reads it: the window moves and
// closes, shows a title with its system menu and a border, and offers no resizing,
// no minimising and no maximising.

class QWidget;

// Call before the window is mapped (in its show event), when it has a native window.
// Does nothing off X11.
void SetFixedDialogFrame(QWidget* window);

// Asks the window manager to take the window out of the full-screen and maximised
// states, whatever Qt believes them to be: Qt misses a state set anew after the window
// manager deleted the property that held it.
void LeaveStretchedStates(QWidget* window);
