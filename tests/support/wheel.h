#pragma once

class QPoint;
class QWidget;

namespace zktest {

// Notches of a mouse wheel at `at` in `window`, through the window system as a mouse's wheel comes: QApplication
// gives the focus by the widget's policy, then delivers the wheel to the widget under the pointer and up to its
// parents while none accepts it. Negative notches turn towards the user (scroll down). The notches of one call
// come 100 ms after those of the call before, on a clock of their own.
void turnWheelAt(QWidget *window, const QPoint &at, int notches);

// Notches over the middle of `widget`.
void turnWheel(QWidget *widget, int notches);

// Lets the wheel rest: the next notch begins a new gesture.
void restWheel();

} // namespace zktest
