#include "wheel.h"

#include "util/wheelfocus.h"

#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

namespace zktest {

namespace {

// The time stamps of the notches: a wheel turned briskly, unless the test lets it rest.
ulong wheelClock = 1000;

} // namespace

void turnWheelAt(QWidget *window, const QPoint &at, int notches)
{
    wheelClock += 100;
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), wheelClock, at, window->mapToGlobal(at), QPoint(),
                                             QPoint(0, 120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
}

void turnWheel(QWidget *widget, int notches)
{
    turnWheelAt(widget->window(), widget->mapTo(widget->window(), widget->rect().center()), notches);
}

void restWheel() { wheelClock += ulong(util::wheelRestMilliseconds) + 500; }

} // namespace zktest
