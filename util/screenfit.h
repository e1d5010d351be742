#pragma once
// A window's size and place within the part of its screen that windows may take, its frame counted.
//
// The window manager frames a window only once it is shown, so a window is sized before its frame is
// known: it reserves the frame of the program's last framed window, or a safe guess, and is sized and
// placed again once the manager has framed and placed it (keepWindowsOnScreen). A window opens where the
// manager places it, or centred over its parent; it is moved only to bring a frame that runs off the
// available area back onto it, from where it stands.
//
// At a fractional scale factor sizes, places and frames are rounded to whole pixels of the window: the
// frame and the available area are reckoned so that the frame still ends within the area in device pixels.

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

// `frame` (in the window's pixels, each side rounded to the nearest from device pixels at `ratio` device
// pixels a pixel) widened to cover every device pixel it may stand for.
QMargins coveringFrame(const QMargins &frame, qreal ratio);

// The part of `available` that a window's frame may take at `ratio` device pixels a pixel: less a pixel
// at the right and bottom where the ratio is not 1, which rounding may have added to the area or the window.
QRect usableArea(const QRect &available, qreal ratio);

// `wanted` bounded by the room that `available` leaves a window in `frame`; never below 1 x 1.
QSize fittedSize(const QSize &wanted, const QRect &available, const QMargins &frame);

// Where a window whose frame covers `frameRect` goes so that the frame lies on `available`: moved back
// past each edge it reaches over, its top left corner kept on the screen first.
QPoint placedOnScreen(const QRect &frameRect, const QRect &available);

// The part of the window's screen that windows may take (the window manager's work area; for a window with
// a parent, on the parent's screen), as usableArea() tells it.
QRect availableScreenArea(const QWidget *window);

// The window manager's frame around `window`, as reckonedFrame() tells it, covering its device pixels.
QMargins windowFrame(QWidget *window);

// The largest size of the window whose frame still fits the available screen area.
QSize screenRoom(QWidget *window);

// `wanted` bounded by screenRoom().
QSize boundedToScreen(QWidget *window, const QSize &wanted);

// Sizes the window to `wanted` bounded by screenRoom(). While the window's own frame is not known it
// remembers `wanted`: once the window manager has framed the shown window, it is sized again for its real
// frame (see keepWindowsOnScreen).
void fitToScreen(QWidget *window, const QSize &wanted);

// Gives the window `minimum` as its minimum size where the screen has room, else the screen's room; once the
// window manager has framed the shown window, bounded again for its real frame.
void setMinimumSizeOnScreen(QWidget *window, const QSize &minimum);

// Fills `owner` with a scroll area without a frame and returns the widget inside it, for the owner's content:
// the owner may become smaller than its content, which then scrolls. The content paints no background of its
// own.
QWidget *scrollingContent(QWidget *owner);

// Moves a window whose frame reaches past an edge of the available screen area back onto it, from where it
// stands. A window the window manager has not placed yet (not shown, or shown but not mapped yet) is left
// alone: keepWindowsOnScreen places it once the manager has.
void keepOnScreen(QWidget *window);

// From now on every top-level window of the program, once the window manager has framed and placed it after
// it was shown, is sized again for its real frame (to what fitToScreen was asked for before the frame was
// known, else at most the room the screen has; its minimum size as setMinimumSizeOnScreen asked) and moved
// whole onto the available screen where its frame runs off it. Call once, after the application is made.
void keepWindowsOnScreen();

} // namespace util
