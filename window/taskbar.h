#pragma once

class QWidget;

// Keeps the top-level window off the taskbar, which Qt's window flags cannot do on their own; on
// X11 the window becomes a dialog window too, so that window managers still give it the keyboard.
// Call it before the window is first shown. Does nothing on platforms without a taskbar or
// without a way to ask for this (offscreen, Wayland).
void keepOffTaskbar(QWidget& window);
