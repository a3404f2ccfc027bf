#pragma once

class QWidget;

// Keeps the top-level window off the taskbar, which Qt's window flags cannot do on their own.
// Call it before the window is first shown. Does nothing on platforms without a taskbar or
// without a way to ask for this (offscreen, Wayland).
void keepOffTaskbar(QWidget& window);
