// The rules that fit a window to the available screen with its window manager's frame counted: which frame
// is reckoned with, the size a window gets and where its frame goes; then the same on real widgets offscreen.

#include "util/screenfit.h"

#include "application.h"
#include "screensize.h"

#include <QDialog>
#include <QRect>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QMargins none;
// What openbox puts around a window: a title bar above, a border below and one pixel beside.
const QMargins openbox(1, 20, 1, 5);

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
};

void PrintTo(const FitCase &c, std::ostream *out) { *out << c.name; }

class FitRules : public testing::TestWithParam<FitCase>
{};

TEST_P(FitRules, SizeAndPlaceWithTheFrameCounted)
{
    const FitCase &c = GetParam();
    const QMargins frame = util::reckonedFrame(c.own, c.last, c.platformDrawsFrames);
    const QSize size = util::fittedSize(c.wanted, c.available, frame);
    EXPECT_EQ(size, c.size);
    const QRect frameRect(c.framePlace, size.grownBy(frame));
    const QPoint placed = util::placedOnScreen(frameRect, c.available);
    EXPECT_EQ(placed, c.placed);
    if (frameRect.width() <= c.available.width() && frameRect.height() <= c.available.height()) {
        EXPECT_TRUE(c.available.contains(QRect(placed, frameRect.size())));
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

} // namespace
