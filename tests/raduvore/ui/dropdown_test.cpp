// The pin-state choice shared by the pin dialog and the pin list.

#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/ui/pinconfigstatedropdown.h"

#include "qtprint.h"
#include "recordingmainwindow.h"
#include "views_catalogue.h"

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

// The window is declared first because the pin's configuration is fetched from its chip
// configuration when the second member is initialized.
struct DropdownTest : testing::Test
{
    views_test::RecordingMainWindow window{views_catalogue::part(views_catalogue::fullPart)};
    PinConfig *pinConfig =
        window.chipConfig()->getPinConfig(views_catalogue::pin(window.chipConfig()->getPart(), "PA1"));
};

TEST_F(DropdownTest, ListsDefaultThenTheTwentyStatesByKey)
{
    PinConfigStateDropdown dropdown(&window, pinConfig);
    ASSERT_EQ(dropdown.count(), 21);
    EXPECT_EQ(dropdown.itemText(0), QStringLiteral("Use default value"));
    // The default entry carries no data, which tells it apart from the states, whose data is their
    // key.
    EXPECT_FALSE(dropdown.itemData(0).isValid());
    EXPECT_EQ(dropdown.itemText(1), QStringLiteral("Input disabled"));
    EXPECT_EQ(dropdown.itemData(1).toString(), QStringLiteral("0-0"));
    EXPECT_EQ(dropdown.itemData(20).toString(), QStringLiteral("15-2"));
    for (int i = 1; i <= 20; ++i) {
        // The default takes index 0, so entry i shows state i - 1: entry 1 is the first state and
        // entry 20 the last.
        const PinConfigState *state = PinConfigState::getAll()[size_t(i - 1)];
        EXPECT_EQ(dropdown.itemText(i).toStdString(), state->getDescription());
        EXPECT_EQ(dropdown.itemData(i).toString().toStdString(), state->getKey());
    }
    EXPECT_EQ(dropdown.currentIndex(), 0);
    // Filling the list must not count as a change by the user.
    EXPECT_EQ(window.m_configChangedCount, 0);
}

TEST_F(DropdownTest, PreselectsTheStoredStateWithoutReportingIt)
{
    PinConfigState *stored = PinConfigState::getAll()[9];
    // The state is stored before the dropdown is built, since it is the constructor that has to
    // select it. State 9 is expected at index 10, after the default entry.
    pinConfig->setPinConfigState(stored);
    PinConfigStateDropdown dropdown(&window, pinConfig);
    EXPECT_EQ(dropdown.currentIndex(), 10);
    EXPECT_EQ(dropdown.currentData().toString().toStdString(), stored->getKey());
    EXPECT_TRUE(window.m_log.isEmpty()) << window.m_log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DropdownTest, AChoiceStoresTheStateAndDefaultClearsIt)
{
    PinConfigStateDropdown dropdown(&window, pinConfig);
    // Selecting by key goes through the same index change as a choice in the list. The stored
    // pointer is compared with getByKey, so the dropdown has to store the shared state object and
    // not an equal one.
    dropdown.setCurrentIndex(dropdown.findData(QStringLiteral("15-2")));
    EXPECT_EQ(pinConfig->getPinConfigState(), PinConfigState::getByKey("15-2"));
    EXPECT_EQ(window.m_configChangedCount, 1);

    // Going back to the default stores a null state, which stands for no choice of its own, and
    // counts as a second change.
    dropdown.setCurrentIndex(0);
    EXPECT_EQ(pinConfig->getPinConfigState(), nullptr);
    EXPECT_EQ(window.m_configChangedCount, 2);

    // Already on the default: nothing to report.
    dropdown.selectDefault();
    EXPECT_EQ(window.m_configChangedCount, 2);
}

} // namespace
