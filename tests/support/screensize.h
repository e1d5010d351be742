#pragma once

// The screen size a widget test runs at. Qt 5.15's offscreen platform has one screen of 800 x 600 and
// no setting for another size; this gives its screen the size a test names, as the window system
// would report a changed screen: QScreen::geometry() and availableGeometry() follow, and with them
// the first size Qt gives a window (at most two thirds of the screen) and what programs read of it.

#include <QSize>

namespace zktest {

// Makes the primary screen `size` large, with `available` of it free for windows (all of it when
// not given), its top-left corner at (0, 0).
void setScreenSize(const QSize &size, const QSize &available = QSize());

// Sets a screen size for its lifetime and restores the size it found.
class ScreenSize
{
public:
    explicit ScreenSize(const QSize &size, const QSize &available = QSize());
    ~ScreenSize();
    ScreenSize(const ScreenSize &) = delete;
    ScreenSize &operator=(const ScreenSize &) = delete;

private:
    QSize m_previous;
    QSize m_previousAvailable;
};

} // namespace zktest
