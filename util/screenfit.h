#pragma once
// A window's size and place within the part of its screen that windows may take, its frame counted.
//
// The window manager frames a window only once it is shown, so a window is sized before its frame is
// known: it reserves the frame of the program's last framed window, or a safe guess, and is sized and
// placed again once its own frame is known (keepWindowsOnScreen).

#include <QMargins>
#include <QPoint>
#include <QSize>

class QRect;
class QWidget;

namespace util {

// The frame reserved for a window whose frame is not known yet, before any window of the program was framed.
QMargins defaultFrame();

// The frame to reckon with for a window: its own once the window manager has framed it (`own` not null),
// else the frame of the program's last framed window (`last`, null while none was), else defaultFrame()
// where the platform draws frames at all.
QMargins reckonedFrame(const QMargins &own, const QMargins &last, bool platformDrawsFrames);

// `wanted` bounded by the room that `available` leaves a window in `frame`; never below 1 x 1.
QSize fittedSize(const QSize &wanted, const QRect &available, const QMargins &frame);

// Where a window whose frame covers `frameRect` goes so that the frame lies on `available`: moved back
// past each edge it reaches over, its top left corner kept on the screen first.
QPoint placedOnScreen(const QRect &frameRect, const QRect &available);

// The part of the window's screen that windows may take (for a window with a parent, the parent's screen).
QRect availableScreenArea(const QWidget *window);

// The window manager's frame around `window`, as reckonedFrame() tells it.
QMargins windowFrame(QWidget *window);

// The largest size of the window whose frame still fits the available screen area.
QSize screenRoom(QWidget *window);

// `wanted` bounded by screenRoom().
QSize boundedToScreen(QWidget *window, const QSize &wanted);

// Sizes the window to `wanted` bounded by screenRoom(). While the window's own frame is not known it
// remembers `wanted`: once the window manager has framed the shown window, it is sized again for its real
// frame (see keepWindowsOnScreen).
void fitToScreen(QWidget *window, const QSize &wanted);

// Moves a shown window that reaches past an edge of the available screen area back onto it.
void keepOnScreen(QWidget *window);

// From now on every top-level window of the program, once the window manager has framed it after it was
// shown, is sized again for its real frame (to what fitToScreen was asked for before the frame was known,
// else at most the room the screen has) and moved whole onto the available screen. Call once, after the
// application is made.
void keepWindowsOnScreen();

} // namespace util
