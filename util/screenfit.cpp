#include "util/screenfit.h"

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace util {

QRect availableScreenArea(const QWidget *window)
{
    const QWidget *onScreen = window->parentWidget() ? window->parentWidget() : window;
    return onScreen->screen()->availableGeometry();
}

QSize screenRoom(QWidget *window)
{
    // The native window tells its frame once it exists; show() would create it anyway.
    (void)window->winId();
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    return availableScreenArea(window).size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

QSize boundedToScreen(QWidget *window, const QSize &wanted) { return wanted.boundedTo(screenRoom(window)); }

void keepOnScreen(QWidget *window)
{
    if (!window->isVisible())
        return;
    const QRect available = availableScreenArea(window);
    // Past an edge: moved back, the top left corner kept on the screen first.
    QRect placed = window->frameGeometry();
    placed.moveRight(qMin(placed.right(), available.right()));
    placed.moveBottom(qMin(placed.bottom(), available.bottom()));
    placed.moveLeft(qMax(placed.left(), available.left()));
    placed.moveTop(qMax(placed.top(), available.top()));
    if (placed.topLeft() != window->frameGeometry().topLeft())
        window->move(placed.topLeft());
}

} // namespace util
