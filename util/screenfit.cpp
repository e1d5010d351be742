#include "util/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <cmath>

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

// Set on a window that is to reckon with a minimum size (kept here) bounded by the screen's room.
const char minimumSizeProperty[] = "zkMinimumSize";
// Counts the changes of a shown window's geometry while it waits for its frame: the window is fitted once
// they have stopped for placedMs.
const char settleCountProperty[] = "zkSettleCount";
constexpr int placedMs = 100;

// A window that a window manager places stands where it stays only once the manager has framed, placed and
// mapped it and its geometry has settled: before that its frame may be one from an earlier showing, and its
// place where Qt put it (near the corner), or for a moment its place within the new frame.
bool isPlaced(const QWidget *window)
{
    if (!window->isVisible())
        return false;
    if (!platformDrawsFrames())
        return true;
    return window->windowHandle() && window->windowHandle()->isExposed() &&
           !window->property(framePendingProperty).toBool();
}

// The window whose platform window `window` is.
QWidget *widgetOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

// The ratio of device pixels to the window's pixels on its screen.
qreal pixelRatio(const QWidget *window)
{
    const QWidget *onScreen = window->parentWidget() ? window->parentWidget() : window;
    return onScreen->screen()->devicePixelRatio();
}

// Sizes a shown window again for its real frame once the window manager has placed it, and brings a frame
// that runs off the available area back onto it.
void fitPlaced(QWidget *window)
{
    if (!window->property(framePendingProperty).toBool() || !window->isVisible() || !window->windowHandle() ||
        !window->windowHandle()->isExposed())
        return;
    window->setProperty(framePendingProperty, QVariant());
    // Without a frame now, the window has none (no window manager): its size stands.
    if (!knownFrame(window).isNull()) {
        const QRect available = availableScreenArea(window);
        const QMargins frame = windowFrame(window);
        const QVariant minimum = window->property(minimumSizeProperty);
        if (minimum.isValid())
            window->setMinimumSize(fittedSize(minimum.toSize(), available, frame));
        const QVariant wanted = window->property(wantedSizeProperty);
        window->setProperty(wantedSizeProperty, QVariant());
        const QSize size = fittedSize(wanted.isValid() ? wanted.toSize() : window->size(), available, frame);
        if (size != window->size())
            window->resize(size);
    }
    keepOnScreen(window);
}

// Fits a shown window once the window manager has mapped it and its geometry has stopped changing.
class WindowKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        QWidget *window = nullptr;
        if (type == QEvent::Expose && watched->isWindowType())
            window = widgetOf(static_cast<QWindow *>(watched));
        else if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType())
            window = static_cast<QWidget *>(watched);
        if (!window || !isFramedWindow(window))
            return false;
        if (type == QEvent::Show)
            window->setProperty(framePendingProperty, true);
        else if (window->property(framePendingProperty).toBool() && window->windowHandle() &&
                 window->windowHandle()->isExposed())
            fitWhenSettled(window);
        return false;
    }

private:
    static void fitWhenSettled(QWidget *window)
    {
        const int count = window->property(settleCountProperty).toInt() + 1;
        window->setProperty(settleCountProperty, count);
        QTimer::singleShot(placedMs, window, [window, count] {
            if (window->property(settleCountProperty).toInt() == count)
                fitPlaced(window);
        });
    }
};

} // namespace

QMargins defaultFrame() { return QMargins(8, 32, 8, 8); }

QMargins coveringFrame(const QMargins &frame, qreal ratio)
{
    if (ratio <= 0)
        return frame;
    // A side of m pixels stands for fewer than (m + 1/2) * ratio device pixels.
    const auto cover = [ratio](int side) {
        if (side <= 0)
            return side;
        const int mostDevicePixels = int(std::ceil((side + 0.5) * ratio)) - 1;
        return int(std::ceil(mostDevicePixels / ratio - 1e-9));
    };
    return QMargins(cover(frame.left()), cover(frame.top()), cover(frame.right()), cover(frame.bottom()));
}

QRect usableArea(const QRect &available, qreal ratio)
{
    // Rounded to the window's pixels, the area and a window's size may each have gained half a pixel.
    if (ratio <= 0 || qFuzzyCompare(ratio, 1.0))
        return available;
    return available.adjusted(0, 0, -1, -1);
}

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
    return usableArea(onScreen->screen()->availableGeometry(), pixelRatio(window));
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
    // A window tells its frame once the window manager has framed it. A window that is not shown yet is not
    // made to create its platform window here: a window moved after that (a dialog centred when it is shown)
    // would be placed by its own corner, not by its frame's, before its frame is known.
    const QMargins own = knownFrame(window);
    if (own.isNull() && window->parentWidget())
        (void)knownFrame(window->parentWidget()->window());
    return coveringFrame(reckonedFrame(own, lastFrame, platformDrawsFrames()), pixelRatio(window));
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

void setMinimumSizeOnScreen(QWidget *window, const QSize &minimum)
{
    window->setProperty(minimumSizeProperty, minimum);
    window->setMinimumSize(fittedSize(minimum, availableScreenArea(window), windowFrame(window)));
}

QWidget *scrollingContent(QWidget *owner)
{
    auto *scrollArea = new QScrollArea(owner);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    auto *content = new QWidget;
    scrollArea->setWidget(content);
    content->setAutoFillBackground(false);
    scrollArea->viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    return content;
}

void keepOnScreen(QWidget *window)
{
    if (!isPlaced(window))
        return;
    // A placed window's frame is known, if it has one.
    const QRect frameRect = window->geometry().marginsAdded(coveringFrame(knownFrame(window), pixelRatio(window)));
    const QPoint placed = placedOnScreen(frameRect, availableScreenArea(window));
    if (placed != frameRect.topLeft())
        window->move(window->pos() + placed - frameRect.topLeft());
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
