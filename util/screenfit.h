#pragma once
// A window's size and place within the part of its screen that windows may take.

#include <QSize>

class QRect;
class QWidget;

namespace util {

// The part of the window's screen that windows may take (for a window with a parent, the parent's screen).
QRect availableScreenArea(const QWidget *window);

// The largest size of the window whose frame (as far as the window system tells before the window is
// shown) still fits the available screen area.
QSize screenRoom(QWidget *window);

// `wanted` bounded by screenRoom().
QSize boundedToScreen(QWidget *window, const QSize &wanted);

// Moves a shown window that reaches past an edge of the available screen area back onto it.
void keepOnScreen(QWidget *window);

} // namespace util
