// The rules that fit a window to the available screen with its window manager's frame counted: which frame
// is reckoned with, the size a window gets and where its frame goes; then the same on real widgets offscreen.

#include "util/screenfit.h"

#include "application.h"
#include "screensize.h"

#include <QApplication>
#include <QDialog>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QMargins none;
// What openbox puts around a window: a title bar above, a border below and one pixel beside.
const QMargins openbox(1, 20, 1, 5);

// The screen and the frames as the window system reports them in device pixels; sizes and places in the
// window's own pixels, `ratio` device pixels each (a scale factor).
struct FitCase
{
    const char *name;
    QRect available;
    QMargins own;  // the window's own frame: null while it is not shown or not framed yet
    QMargins last; // the program's last framed window's frame; null while none was
    bool platformDrawsFrames;
    QSize wanted;
    QPoint framePlace; // where the window's frame stands before it is placed
    QSize size;        // expected
    QPoint placed;     // expected top left corner of the frame
    qreal ratio = 1;
};

void PrintTo(const FitCase &c, std::ostream *out) { *out << c.name; }

// What the window system tells the program at `ratio`: each figure rounded to the nearest pixel.
QMargins inWindowPixels(const QMargins &m, qreal ratio)
{
    return QMargins(qRound(m.left() / ratio), qRound(m.top() / ratio), qRound(m.right() / ratio),
                    qRound(m.bottom() / ratio));
}

QRect inWindowPixels(const QRect &r, qreal ratio)
{
    return QRect(qRound(r.x() / ratio), qRound(r.y() / ratio), qRound(r.width() / ratio), qRound(r.height() / ratio));
}

class FitRules : public testing::TestWithParam<FitCase>
{};

TEST_P(FitRules, SizeAndPlaceWithTheFrameCounted)
{
    const FitCase &c = GetParam();
    const QRect available = util::usableArea(inWindowPixels(c.available, c.ratio), c.ratio);
    const QMargins frame = util::coveringFrame(
        util::reckonedFrame(inWindowPixels(c.own, c.ratio), inWindowPixels(c.last, c.ratio), c.platformDrawsFrames),
        c.ratio);
    const QSize size = util::fittedSize(c.wanted, available, frame);
    EXPECT_EQ(size, c.size);
    const QRect frameRect(c.framePlace, size.grownBy(frame));
    const QPoint placed = util::placedOnScreen(frameRect, available);
    EXPECT_EQ(placed, c.placed);
    if (frameRect.width() <= available.width() && frameRect.height() <= available.height()) {
        // Where the window system puts the window, its corner and size rounded to device pixels, with its
        // real frame.
        const QPoint corner = placed + QPoint(frame.left(), frame.top());
        const QRect window(qRound(corner.x() * c.ratio), qRound(corner.y() * c.ratio), qRound(size.width() * c.ratio),
                           qRound(size.height() * c.ratio));
        const QMargins deviceFrame = c.own.isNull() ? frame * c.ratio : c.own;
        EXPECT_TRUE(c.available.contains(window.marginsAdded(deviceFrame)));
    }
}

const QRect laptop(0, 0, 1366, 768);
const QRect fullHd(0, 0, 1920, 1080);
// A panel of 24 pixels along the top.
const QRect laptopBelowPanel(0, 24, 1366, 744);

const FitCase fitCases[] = {
    // The configurator's main window, shown before any window of the program was framed: a safe frame.
    {"MainWindowBeforeAnyFrame", laptop, none, none, true, {1000, 800}, {0, 0}, {1000, 728}, {0, 0}},
    // The same once openbox has framed it: the real frame, the screen's height taken.
    {"MainWindowOnceFramed", laptop, openbox, none, true, {1000, 800}, {0, 0}, {1000, 743}, {0, 0}},
    // A dialog not shown yet reckons with the frame the main window got.
    {"DialogBeforeItsFrameKnown", laptop, none, openbox, true, {302, 1535}, {500, -20}, {302, 743}, {500, 0}},
    // Its own frame, once known, wins over the last one.
    {"OwnFrameWins", laptop, QMargins(2, 30, 2, 2), openbox, true, {400, 900}, {0, 0}, {400, 736}, {0, 0}},
    // Room enough: the wanted size stands, wherever the window is placed.
    {"RoomEnough", fullHd, none, none, true, {1000, 800}, {100, 100}, {1000, 800}, {100, 100}},
    {"RoomEnoughFramed", laptop, openbox, openbox, true, {553, 600}, {300, 50}, {553, 600}, {300, 50}},
    // Past the bottom and the right edge: moved back.
    {"PastBottomRight", laptop, openbox, openbox, true, {873, 942}, {900, 200}, {873, 743}, {491, 0}},
    // Above and left of the screen: moved down and right, the title bar on the screen.
    {"AboveTheTop", laptop, openbox, openbox, true, {269, 2159}, {-40, -20}, {269, 743}, {0, 0}},
    // Wider and higher than the screen in both directions.
    {"LargerBothWays", QRect(0, 0, 800, 600), openbox, none, true, {1150, 1000}, {0, 0}, {798, 575}, {0, 0}},
    // The available area below a panel.
    {"BelowAPanel", laptopBelowPanel, openbox, none, true, {1000, 800}, {0, 0}, {1000, 719}, {0, 24}},
    // A platform that draws no frames (offscreen) reckons with none.
    {"NoFramesOffscreen", laptop, none, none, false, {1000, 800}, {0, 0}, {1000, 768}, {0, 0}},
    // A screen smaller than the frame still leaves a window of one pixel.
    {"ScreenSmallerThanTheFrame", QRect(0, 0, 10, 10), none, none, true, {300, 200}, {5, 5}, {1, 1}, {0, 0}},
    // At a scale factor of 1.5 the screen is 1280 x 720 and openbox's frame 1, 13, 1, 3 of the window's pixels,
    // each rounded to the nearest: reckoned whole, the frame ends within the screen's last device pixel.
    {"OneAndAHalfMainWindow", fullHd, openbox, none, true, {1000, 800}, {0, 0}, {1000, 701}, {0, 0}, 1.5},
    {"OneAndAHalfPastTheBottom", fullHd, openbox, openbox, true, {400, 300}, {300, 600}, {400, 300}, {300, 401}, 1.5},
    {"OneAndAHalfBeforeItsFrameKnown", fullHd, none, openbox, true, {302, 1535}, {500, -20}, {302, 701}, {500, 0},
     1.5},
    // At 1.25 above a task bar of 26 device pixels.
    {"OneAndAQuarterAboveATaskBar", QRect(0, 0, 1920, 1054), openbox, none, true, {1000, 900}, {0, 0}, {1000, 822},
     {0, 0}, 1.25},
    // A whole factor of 2 with a frame of odd sides.
    {"TwiceWithOddSides", fullHd, QMargins(3, 25, 3, 5), none, true, {800, 600}, {0, 500}, {800, 523}, {0, 0}, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, FitRules, testing::ValuesIn(fitCases),
                         [](const testing::TestParamInfo<FitCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST(FitRules, TheDefaultFrameReservesATitleBarAndBorders)
{
    const QMargins frame = util::defaultFrame();
    EXPECT_GE(frame.top(), 20);
    EXPECT_GT(frame.bottom(), 0);
    EXPECT_GT(frame.left(), 0);
    EXPECT_GT(frame.right(), 0);
}

// On real widgets offscreen (whose platform frames each window with a thin border): a window not shown yet
// and one already shown, at a size larger than the screen, both end within it with their frames; the size
// asked for is kept where there is room.
TEST(FitToScreen, HiddenAndShownWindowsKeepToTheScreen)
{
    zktest::ScreenSize screen(QSize(1366, 768));
    for (const bool shown : {false, true}) {
        QDialog dialog;
        if (shown) {
            dialog.resize(300, 200);
            dialog.show();
        }
        const QMargins frame = util::windowFrame(&dialog);
        util::fitToScreen(&dialog, QSize(302, 1535));
        EXPECT_EQ(dialog.size(), QSize(302, 768 - frame.top() - frame.bottom())) << shown;
        util::fitToScreen(&dialog, QSize(500, 400));
        EXPECT_EQ(dialog.size(), QSize(500, 400)) << shown;
        if (shown) {
            dialog.move(1200, 600);
            util::keepOnScreen(&dialog);
            EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(dialog.frameGeometry()));
        }
    }
}

// A minimum size larger than the screen is bounded by the screen's room; where there is room it stands. The
// content of a window made that small scrolls.
TEST(FitToScreen, MinimumSizeWithinTheScreen)
{
    struct Case
    {
        QSize screen;
        QSize minimum; // before the frame is taken off
    } const cases[] = {{{1366, 768}, {550, 650}}, {{1024, 600}, {550, 600}}, {{500, 400}, {500, 400}}};
    for (const Case &c : cases) {
        zktest::ScreenSize screen(c.screen);
        QWidget window;
        util::setMinimumSizeOnScreen(&window, QSize(550, 650));
        const QMargins frame = util::windowFrame(&window);
        const QSize room = c.screen - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        EXPECT_EQ(window.minimumSize(), c.minimum.boundedTo(room)) << c.screen.width() << "x" << c.screen.height();
    }
    zktest::ScreenSize screen(QSize(1024, 600));
    QWidget window;
    QWidget *content = util::scrollingContent(&window);
    content->setMinimumSize(400, 900);
    window.resize(500, 500);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(500, 500));
    auto *scrollArea = window.findChild<QScrollArea *>();
    ASSERT_NE(scrollArea, nullptr);
    EXPECT_EQ(scrollArea->widget(), content);
    EXPECT_TRUE(scrollArea->verticalScrollBar()->isVisible());
    EXPECT_GT(scrollArea->verticalScrollBar()->maximum(), 0);
}

} // namespace
