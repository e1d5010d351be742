// The walk support on a small program of its own: windows found by title, typing, keys, clicks,
// screenshots and the exit code.
#include <gtest/gtest.h>

#include "application.h"
#include "walk.h"

#include <QColor>
#include <QFileInfo>

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

TEST(WalkTest, DrivesAWindowProgram)
{
    ASSERT_EQ(zktest::walkUnavailableReason(), QString());
    zktest::WalkProgram program(QStringLiteral(ZK_WALKTARGET));
    ASSERT_TRUE(program.start()) << program.log();
    const WId window = program.waitForWindow(QStringLiteral("^Walk target$"));
    ASSERT_NE(window, WId(0)) << program.log();
    EXPECT_EQ(program.title(window), QStringLiteral("Walk target"));
    const QRect frame = program.geometry(window);
    EXPECT_GE(frame.width(), 200);
    EXPECT_GE(frame.height(), 80);
    EXPECT_EQ(program.waitForWindow(QStringLiteral("^No such window$"), 300), WId(0));
    // A wait that times out says in one line what it looked for and which windows it saw instead.
    EXPECT_NE(program.log().find("\nwalk: no window matching /^No such window$/ showed within 300 ms (running); "
                                 "windows seen meanwhile: \"Walk target\""),
              std::string::npos)
        << program.log();

    // The button lies in the lower half of the window, left-aligned by the layout.
    program.click(window, QPoint(40, frame.height() - 30));
    EXPECT_NE(program.waitForWindow(QStringLiteral("^Clicked$"), 10000), WId(0)) << program.log();
    EXPECT_TRUE(program.waitForNoWindow(QStringLiteral("^Walk target$"), 10000));

    ASSERT_TRUE(zktest::waitForStillScreen(300, 20000));
    const QImage screen = zktest::grabScreen();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.size(), QSize(1280, 1024));
    // The window is painted where the display says it is; the rest of the screen is Xvfb's black.
    EXPECT_NE(screen.pixelColor(frame.center()), QColor(Qt::black));
    const QString path = zktest::saveScreenshot(QStringLiteral("walks/support/walktarget"));
    EXPECT_TRUE(QFileInfo(path).isFile());

    // The click took the focus to the button: back to the line edit at the top.
    program.focus(window);
    program.click(window, QPoint(frame.width() / 2, 20));
    program.type(QStringLiteral("Hello, walk"));
    program.key(QStringLiteral("Return"));
    EXPECT_EQ(program.waitForExit(), 3) << program.log();
    EXPECT_TRUE(program.standardOutput().contains("typed: Hello, walk\n")) << program.log();
}

} // namespace
