#include "util/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace util {

namespace {

// What fitToScreen was asked for while the window's own frame was not known, kept on the window for the
// second fit.
const char wantedSizeProperty[] = "zkWantedSize";
// Set while a shown window waits for its frame.
const char framePendingProperty[] = "zkFramePending";

// The frame of the program's last framed window; null while none was.
QMargins lastFrame;

bool platformDrawsFrames()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The frame the window system reports around the window; null while the window manager has not framed it
// (an X window manager frames a window when it is first shown). Right after the window is mapped the window
// system may still report a nonsensical frame (negative widths).
QMargins knownFrame(const QWidget *window)
{
    if (!window->windowHandle())
        return QMargins();
    const QMargins frame = window->windowHandle()->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return QMargins();
    if (!frame.isNull())
        lastFrame = frame;
    return frame;
}

bool isFramedWindow(const QWidget *widget)
{
    if (!widget->isWindow() || widget->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// Sizes and places a shown window again once the window manager has framed it.
class WindowKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!isFramedWindow(window))
            return false;
        if (type == QEvent::Show)
            window->setProperty(framePendingProperty, true);
        if (window->property(framePendingProperty).toBool())
            fitFramed(window);
        return false;
    }

private:
    static void fitFramed(QWidget *window)
    {
        const QMargins frame = knownFrame(window);
        if (frame.isNull())
            return;
        window->setProperty(framePendingProperty, QVariant());
        const QRect available = availableScreenArea(window);
        const QVariant wanted = window->property(wantedSizeProperty);
        window->setProperty(wantedSizeProperty, QVariant());
        const QSize size = fittedSize(wanted.isValid() ? wanted.toSize() : window->size(), available, frame);
        if (size != window->size())
            window->resize(size);
        keepOnScreen(window);
    }
};

} // namespace

QMargins defaultFrame() { return QMargins(8, 32, 8, 8); }

QSize fittedSize(const QSize &wanted, const QRect &available, const QMargins &frame)
{
    const QSize room = available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

QPoint placedOnScreen(const QRect &frameRect, const QRect &available)
{
    QRect placed = frameRect;
    placed.moveRight(qMin(placed.right(), available.right()));
    placed.moveBottom(qMin(placed.bottom(), available.bottom()));
    placed.moveLeft(qMax(placed.left(), available.left()));
    placed.moveTop(qMax(placed.top(), available.top()));
    return placed.topLeft();
}

QRect availableScreenArea(const QWidget *window)
{
    const QWidget *onScreen = window->parentWidget() ? window->parentWidget() : window;
    return onScreen->screen()->availableGeometry();
}

QMargins reckonedFrame(const QMargins &own, const QMargins &last, bool platformDrawsFrames)
{
    if (!own.isNull())
        return own;
    if (!last.isNull())
        return last;
    return platformDrawsFrames ? defaultFrame() : QMargins();
}

QMargins windowFrame(QWidget *window)
{
    // A window tells its frame once its platform window exists, which show() would create anyway. A window
    // with a parent is not made to create it here: winId() would make every child of the parent native too.
    // Its parent's frame stands in for it until it is framed itself.
    if (!window->parentWidget())
        (void)window->winId();
    const QMargins own = knownFrame(window);
    if (own.isNull() && window->parentWidget())
        (void)knownFrame(window->parentWidget()->window());
    return reckonedFrame(own, lastFrame, platformDrawsFrames());
}

QSize screenRoom(QWidget *window)
{
    return fittedSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), availableScreenArea(window), windowFrame(window));
}

QSize boundedToScreen(QWidget *window, const QSize &wanted) { return wanted.boundedTo(screenRoom(window)); }

void fitToScreen(QWidget *window, const QSize &wanted)
{
    const QMargins frame = windowFrame(window);
    window->setProperty(wantedSizeProperty, knownFrame(window).isNull() ? QVariant(wanted) : QVariant());
    window->resize(fittedSize(wanted, availableScreenArea(window), frame));
}

void keepOnScreen(QWidget *window)
{
    if (!window->isVisible())
        return;
    const QPoint placed = placedOnScreen(window->frameGeometry(), availableScreenArea(window));
    if (placed != window->frameGeometry().topLeft())
        window->move(placed);
}

void keepWindowsOnScreen()
{
    static QPointer<WindowKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new WindowKeeper(qApp);
    qApp->installEventFilter(keeper);
}

} // namespace util
