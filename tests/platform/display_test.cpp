// The start of a window program: which platforms Qt is asked for, and what a missing display gives.

#include "platform/display.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The name becomes the test's name, so it may hold only letters, digits and underscores. An empty
// chosen means that no platform was asked for; display and wayland are null when their variable is
// unset.
struct ListCase
{
    const char *name;
    const char *chosen;
    const char *display;
    const char *wayland;
    const char *expected;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class PlatformList : public testing::TestWithParam<ListCase>
{};

// A chosen list replaces what the displays would suggest. Without one, a display adds xcb and a
// Wayland display adds wayland, in that order. Qt tries the entries from left to right, so
// offscreen is the last resort.
TEST_P(PlatformList, EndsInOffscreen)
{
    const ListCase &c = GetParam();
    EXPECT_EQ(platform::qtPlatformList(c.chosen, c.display, c.wayland), c.expected);
}

// An entry counts as offscreen by its name up to the colon: "offscreen:fontengine=freetype" gets
// nothing added, while "offscreenish" is another name and does.
INSTANTIATE_TEST_SUITE_P(
    Display, PlatformList,
    testing::Values(ListCase{"NoDisplay", "", nullptr, nullptr, "offscreen"},
                    ListCase{"EmptyDisplay", "", "", "", "offscreen"},
                    ListCase{"X11", "", ":0", nullptr, "xcb;offscreen"},
                    ListCase{"Wayland", "", nullptr, "wayland-0", "wayland;offscreen"},
                    ListCase{"Both", "", ":0", "wayland-0", "xcb;wayland;offscreen"},
                    ListCase{"ChosenWins", "minimal", ":0", nullptr, "minimal;offscreen"},
                    ListCase{"ChosenOffscreenStays", "offscreen", ":0", nullptr, "offscreen"},
                    ListCase{"ChosenListWithOffscreen", "xcb;offscreen:fontengine=freetype", nullptr, nullptr,
                             "xcb;offscreen:fontengine=freetype"},
                    ListCase{"OffscreenOnlyAsAPrefix", "offscreenish", nullptr, nullptr, "offscreenish;offscreen"}),
    [](const testing::TestParamInfo<ListCase> &paramInfo) { return std::string(paramInfo.param.name); });

// The environment the start reads, saved and restored around each case.
class WindowStart : public testing::Test
{
protected:
    // Every case starts with all three variables unset, whatever the machine has. m_saved and
    // m_wasSet grow in the order of m_names, so one index serves all three lists in TearDown.
    void SetUp() override
    {
        for (const char *name : m_names) {
            const char *value = std::getenv(name);
            // Copied before unsetenv, after which the pointer may no longer be valid. An unset
            // variable also gets an entry, to keep the indices in step.
            m_saved.emplace_back(value ? value : "");
            m_wasSet.push_back(value != nullptr);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (m_wasSet[i])
                setenv(m_names[i], m_saved[i].c_str(), 1);
            else
                unsetenv(m_names[i]);
        }
    }

    // Keeps the argument texts alive for the start made from them.
    std::vector<char *> arguments(std::vector<std::string> texts)
    {
        // The pointers lead into m_storage, so they are taken after the move. The next call
        // replaces the texts and leaves earlier pointers dangling; a start made from them must be
        // finished with by then.
        m_storage = std::move(texts);
        std::vector<char *> argv;
        for (std::string &s : m_storage)
            argv.push_back(s.data());
        return argv;
    }

    static std::vector<std::string> argumentsOf(platform::WindowProgramStart &start)
    {
        std::vector<std::string> result;
        for (int i = 0; i < start.argc(); ++i)
            result.emplace_back(start.argv()[i]);
        // The array from arguments() has no closing null pointer, so the start has to supply the
        // one that argv ends with by convention.
        EXPECT_EQ(start.argv()[start.argc()], nullptr);
        return result;
    }

    const std::vector<const char *> m_names{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::string> m_saved;
    std::vector<bool> m_wasSet;
    std::vector<std::string> m_storage;
};

// With no display and no choice the list goes to Qt through the variable, and the program's own
// arguments stay as they were.
TEST_F(WindowStart, WithoutDisplayTheVariableAsksForOffscreen)
{
    std::vector<char *> argv = arguments({"prog", "--part", "P"});
    platform::WindowProgramStart start(int(argv.size()), argv.data());
    EXPECT_TRUE(start.argumentError().empty());
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(argumentsOf(start), std::vector<std::string>({"prog", "--part", "P"}));
}

TEST_F(WindowStart, NamedDisplayGetsOffscreenBehindIt)
{
    // No application is created here, so the display need not exist: its name alone puts xcb on
    // the list.
    setenv("DISPLAY", ":4711", 1);
    std::vector<char *> argv = arguments({"prog"});
    platform::WindowProgramStart start(int(argv.size()), argv.data());
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb;offscreen");
}

// Qt lets the argument override the variable, so the fallback has to be added to the argument
// itself. The option stands between other arguments to show that its neighbours keep their places.
TEST_F(WindowStart, PlatformArgumentGetsOffscreenBehindItAndTheVariableStays)
{
    setenv("QT_QPA_PLATFORM", "minimal", 1);
    for (const char *option : {"-platform", "--platform"}) {
        std::vector<char *> argv = arguments({"prog", "--part", "P", option, "xcb", "--generateCode"});
        platform::WindowProgramStart start(int(argv.size()), argv.data());
        EXPECT_TRUE(start.argumentError().empty());
        EXPECT_EQ(start.platformList(), "xcb;offscreen");
        EXPECT_EQ(argumentsOf(start),
                  std::vector<std::string>({"prog", "--part", "P", option, "xcb;offscreen", "--generateCode"}));
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "minimal");
    }
}

TEST_F(WindowStart, PlatformOptionWithoutANameIsAnArgumentError)
{
    // The option is the last argument, so there is no following one to take the name from.
    std::vector<char *> argv = arguments({"prog", "--generateCode", "-platform"});
    platform::WindowProgramStart start(int(argv.size()), argv.data());
    EXPECT_EQ(start.argumentError(), "Platform name expected after -platform");
}

TEST_F(WindowStart, ApplicationOnAnOpenableDisplayOrNone)
{
    // A display that cannot be opened (not :99, which xvfb-run -a takes first): Qt falls back to
    // offscreen instead of aborting.
    setenv("DISPLAY", ":4711", 1);
    std::vector<char *> argv = arguments({"prog", "-style", "fusion", "--part", "P"});
    platform::WindowProgramStart start(int(argv.size()), argv.data());
    {
        // QApplication keeps references to argc and argv for its whole life, so the start must
        // outlive it; the block ends the application first.
        const std::unique_ptr<QApplication> application = start.createApplication();
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        EXPECT_FALSE(platform::hasVisibleDisplay());
        // Qt took its own options out of the arguments.
        EXPECT_EQ(argumentsOf(start), std::vector<std::string>({"prog", "--part", "P"}));
    }
}

// The answer depends on the name passed in, so no application object is needed.
TEST(VisiblePlatform, OffscreenAndMinimalAreNot)
{
    EXPECT_FALSE(platform::isVisiblePlatform(QStringLiteral("offscreen")));
    EXPECT_FALSE(platform::isVisiblePlatform(QStringLiteral("minimal")));
    EXPECT_TRUE(platform::isVisiblePlatform(QStringLiteral("xcb")));
    EXPECT_TRUE(platform::isVisiblePlatform(QStringLiteral("wayland")));
}

// The caller's hint is put at the end word for word, so it has to read on from "or use".
TEST(NoDisplayMessage, NamesTheProgramTheDisplayAndTheBatchUse)
{
    EXPECT_EQ(platform::noDisplayMessage("zKTool", "--batch for output without a window"),
              "zKTool: no display to show the window on; set DISPLAY to a running X display for the window, or use "
              "--batch for output without a window");
}

} // namespace
