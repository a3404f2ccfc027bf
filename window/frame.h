#pragma once

#include <QMargins>

class QWidget;

// The frame that the window system will draw around a top-level window, known before the window
// is first shown, so that the window can be placed as a whole. No margins where there is no
// frame, or where the window system cannot tell in advance.
QMargins expectedFrame(QWidget& window);
