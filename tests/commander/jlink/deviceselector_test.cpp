// The probe chooser of the tool bar against the simulated kit, its warnings answered offscreen.

#include "application.h"
#include "commander/clock/clock.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/deviceselector.h"
#include "commander/jlink/dynamiccombobox.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "modaldriver.h"
#include "tests/commander/jlink/boardinfostub.h"
#include "tests/commander/kitproto/simkitfixture.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Googletest owns an environment once it is added, so nothing here deletes it. Doing this in a
// static initialiser registers it before the tests run, in time for the widgets they create.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Each test calls use() with its own scenario before anything else. Until then the members are
// null, and rows() and errorTexts() would dereference null pointers.
class DeviceSelectorTest : public testing::Test
{
protected:
    // The order matters: the simulated clock and kit are in place before the connection manager
    // and the selector are built, so both work against the kit. The tests read rows() straight
    // after this call, so the selector has to fill its list while it is being constructed.
    void use(const QString &scenarioText)
    {
        m_clock = std::make_shared<commander::SimulatedClock>();
        m_kit = installSimKit(scenarioText, m_clock);
        boardinfostub::install();
        m_connection = std::make_unique<ConnectionManager>();
        // The spy is attached before the selector exists, so an error raised while the list is
        // first filled would be recorded too.
        m_errors = std::make_unique<QSignalSpy>(m_connection.get(), &ConnectionManager::errorEncountered);
        m_window = std::make_unique<QWidget>();
        m_selector = new DeviceSelector(m_connection.get(), m_window.get());
    }

    // Takes things down against the order of use(): the window goes first, and the spy and the
    // selector's connection manager outlive it. The probe library and the clock are shared by the
    // whole process, so both are reset or the next test would inherit this kit.
    void TearDown() override
    {
        m_window.reset();
        m_errors.reset();
        m_connection.reset();
        jlink::setProbeLibrary(nullptr);
        commander::setClock(nullptr);
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < m_selector->comboBox()->count(); ++i)
            texts << m_selector->comboBox()->itemText(i);
        return texts;
    }

    // The message is the first argument of each recorded errorEncountered signal; the texts come
    // back in the order they were emitted.
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const auto &arguments : *m_errors)
            texts << arguments.at(0).toString();
        return texts;
    }

    std::shared_ptr<commander::SimulatedClock> m_clock;
    std::shared_ptr<simkit::SimKit> m_kit;
    std::unique_ptr<ConnectionManager> m_connection;
    std::unique_ptr<QSignalSpy> m_errors;
    std::unique_ptr<QWidget> m_window;
    // Handed the window as its parent and therefore not deleted here; the pointer must not be used
    // once m_window is reset.
    DeviceSelector *m_selector = nullptr;
};

TEST_F(DeviceSelectorTest, WidgetsForTheToolBar)
{
    use(QStringLiteral("[probe]\nserial = 440012345\nserial_addressing = yes\nattached = target\n"));
    EXPECT_EQ(m_selector->label()->text(), "J-Link Device   ");
    EXPECT_EQ(m_selector->comboBox()->toolTip(), "Use this setting to select which device you wish to connect to.\n"
                                                 "Having several kits using the same address may cause problems.");
    EXPECT_EQ(m_selector->comboBox()->minimumContentsLength(), 14);
    EXPECT_EQ(m_selector->refreshAction()->text(), "Refresh");
    EXPECT_EQ(m_selector->refreshAction()->shortcut(), QKeySequence(QKeySequence::Refresh));
    EXPECT_EQ(rows(), QStringList{"S/N 440012345"});
    // The item data carries the bare number behind the "S/N " text, so the choice can be applied
    // without parsing the row.
    EXPECT_EQ(m_selector->comboBox()->itemData(0).toUInt(), 440012345u);
}

// The scenario does not turn serial addressing on, so the row shows USB address 2 and the serial
// number 158000123 appears nowhere in the list.
TEST_F(DeviceSelectorTest, ProbeAtUsbAddressIsChosenByAddressAtConnect)
{
    use(QStringLiteral("[probe]\nserial = 158000123\nusb_address = 2\nattached = kit\n"));
    EXPECT_EQ(rows(), QStringList{"USB #2"});
    EXPECT_EQ(m_selector->comboBox()->itemData(0).toUInt(), 2u);
    // Nothing is applied before the user connects.
    EXPECT_EQ(m_connection->usbAddress(), 0);
    m_selector->toggleJLinkConnection();
    EXPECT_EQ(m_connection->usbAddress(), 2);
    EXPECT_TRUE(m_connection->isOpen());
    // Probes are counted from 0 in the order of their scenario sections, so 0 is the single probe
    // described above.
    EXPECT_EQ(m_kit->openedProbeIndex(), 0);
    // The choice and the refresh are locked for as long as the connection is open; the second
    // toggle closes it and releases both.
    EXPECT_FALSE(m_selector->comboBox()->isEnabled());
    EXPECT_FALSE(m_selector->refreshAction()->isEnabled());

    m_selector->toggleJLinkConnection();
    EXPECT_FALSE(m_connection->isOpen());
    EXPECT_TRUE(m_selector->comboBox()->isEnabled());
    EXPECT_TRUE(m_selector->refreshAction()->isEnabled());
    EXPECT_TRUE(errorTexts().isEmpty()) << errorTexts().join('\n').toStdString();
}

// With an empty list the toggle does nothing at all: it neither opens a connection nor emits an
// error. No answer to a message box is prepared either, because none is expected.
TEST_F(DeviceSelectorTest, NoProbeMeansNoRowAndNoConnect)
{
    use(QString());
    EXPECT_TRUE(rows().isEmpty());
    m_selector->toggleJLinkConnection();
    EXPECT_FALSE(m_connection->isOpen());
    EXPECT_TRUE(errorTexts().isEmpty());
}

TEST_F(DeviceSelectorTest, ListKeepsTheChoiceWhereverTheProbeNowStands)
{
    use(QStringLiteral("[probe]\nserial = 440000001\nserial_addressing = yes\nattached = target\n"
                       "[probe]\nserial = 440000002\nserial_addressing = yes\nattached = target\n"
                       "[probe]\nserial = 440000003\nserial_addressing = yes\nattached = target\n"));
    EXPECT_EQ(rows(), (QStringList{"S/N 440000001", "S/N 440000002", "S/N 440000003"}));
    // The third row is chosen, then the first probe is pulled. Afterwards 440000003 stands at
    // index 1 of two rows, so the choice has to be found again by its probe: keeping index 2 would
    // point past the end.
    m_selector->comboBox()->setCurrentIndex(2);
    m_kit->setProbePlugged(0, false);
    // Opening the list fills it again.
    QSignalSpy opened(m_selector->comboBox(), &DynamicComboBox::showingPopup);
    // Hiding the popup at once leaves no open list behind; the refill has already happened when it
    // was shown.
    m_selector->comboBox()->showPopup();
    m_selector->comboBox()->hidePopup();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(rows(), (QStringList{"S/N 440000002", "S/N 440000003"}));
    EXPECT_EQ(m_selector->comboBox()->currentText(), "S/N 440000003");
    EXPECT_EQ(m_selector->comboBox()->itemData(1).toUInt(), 440000003u);
}

TEST_F(DeviceSelectorTest, UnpluggedChoiceIsReportedAndNotConnected)
{
    use(QStringLiteral("[probe]\nserial = 440000001\nserial_addressing = yes\nattached = target\n"
                       "[probe]\nserial = 440000002\nserial_addressing = yes\nattached = target\n"));
    m_selector->comboBox()->setCurrentIndex(1);
    // The list is not opened again after the unplugging, so the missing probe is still the current
    // row and the toggle itself has to notice that it is gone.
    m_kit->setProbePlugged(1, false);
    zktest::SeenBox seen;
    // The answer has to be arranged before the toggle, because a modal box holds up the call that
    // shows it until somebody closes it.
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    m_selector->toggleJLinkConnection();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Device unavailable");
    EXPECT_EQ(seen.text, "The selected device (S/N 440000002) is no longer available.\n"
                         "Please reconnect it or select another device.");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_FALSE(m_connection->isOpen());
    // The serial number is still 0: a choice that is no longer there is not even handed to the
    // connection manager.
    EXPECT_EQ(m_connection->getSerialNumber(), 0u);
}

TEST_F(DeviceSelectorTest, DuplicateKitsAreReportedOnceAndTheConnectStillTried)
{
    use(QStringLiteral("[probe]\nserial = 158000001\nusb_address = 0\nattached = kit\n"
                       "[probe]\nserial = 158000002\nusb_address = 0\nattached = kit\n"));
    EXPECT_EQ(rows(), (QStringList{"USB #0", "USB #0"}));
    int boxes = 0;
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    // Despite its name, boxes is a flag and not a count. The slot runs at the moment the error is
    // emitted and notes whether the warning had been seen by then; an error that came first would
    // leave 0.
    QObject::connect(m_connection.get(), &ConnectionManager::errorEncountered, [&] { boxes = seen.shown ? 1 : 0; });
    m_selector->toggleJLinkConnection();
    EXPECT_EQ(seen.title, "Duplicate kits");
    EXPECT_EQ(seen.text, "Several of the connected kits have the same address (USB #0).\n"
                         "Please disconnect duplicate kits or change their address mode.");
    EXPECT_EQ(boxes, 1) << "the warning comes before the connect attempt";
    EXPECT_EQ(errorTexts(), QStringList{"Unable to connect with device with given serial number"});
    EXPECT_FALSE(m_connection->isOpen());
}

TEST_F(DeviceSelectorTest, KitWithoutSerialAddressingIsWarnedAboutThenTried)
{
    use(QStringLiteral("[probe]\nserial = 440012345\nserial_addressing = yes\ninvalid_serial = yes\n"
                       "attached = kit\n"));
    // With invalid_serial set, the row shows 4294967295, the largest 32-bit value, in place of the
    // configured 440012345.
    EXPECT_EQ(rows(), QStringList{"S/N 4294967295"});
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    m_selector->toggleJLinkConnection();
    EXPECT_EQ(seen.title, "Invalid serial number");
    EXPECT_EQ(seen.text, "Current kit (S/N 4294967295) does not support serial number addressing.\n"
                         "Please switch the address mode back to USB #0-3.");
    // Unlike an unplugged probe, this choice is still applied to the connection after the warning.
    EXPECT_EQ(m_connection->getSerialNumber(), 4294967295u);
}

TEST_F(DeviceSelectorTest, TwentyOneProbesListTwentyAndTheConnectSaysSo)
{
    // One section with count = 21 stands for 21 probes with consecutive serial numbers. The list
    // stops after twenty, at 260000119, so 260000120 has no row.
    use(QStringLiteral("[probe]\nserial = 260000100\nserial_addressing = yes\nattached = target\ncount = 21\n"));
    ASSERT_EQ(rows().size(), 20);
    EXPECT_EQ(rows().first(), "S/N 260000100");
    EXPECT_EQ(rows().last(), "S/N 260000119");
    m_selector->comboBox()->setCurrentIndex(4);
    m_selector->toggleJLinkConnection();
    // An ASSERT, since first() must not be called on an empty list.
    ASSERT_FALSE(errorTexts().isEmpty());
    EXPECT_EQ(errorTexts().first(), "Too many emulators connected - maximum 20 supported!");
    EXPECT_EQ(m_connection->getSerialNumber(), 260000104u);
    // The message about too many probes does not stop the attempt: row 4, serial number 260000104,
    // is opened all the same.
    EXPECT_TRUE(m_connection->isOpen());
}

TEST_F(DeviceSelectorTest, RefreshWhileConnectedLeavesTheListAndTellsTheWindow)
{
    use(QStringLiteral("[probe]\nserial = 158000123\nusb_address = 1\nattached = kit\n"));
    // The signal is overloaded, so qOverload picks the variant with the bool. That argument is
    // true for a refresh without a connection and false for one during a connection.
    QSignalSpy refreshed(m_selector, qOverload<bool>(&DeviceSelector::refreshTriggered));
    m_selector->refreshAction()->trigger();
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(refreshed.at(0).at(0).toBool());

    m_selector->toggleJLinkConnection();
    ASSERT_TRUE(m_connection->isOpen());
    EXPECT_FALSE(m_selector->refreshAction()->isEnabled());
    m_selector->allowRefreshWhileConnected(true);
    // The state signal is emitted by hand so that the selector looks at its action again with the
    // new permission. The action has to be enabled before the next trigger(), which Qt ignores on
    // a disabled action.
    emit m_connection->jlinkStateChange(true, true);
    EXPECT_TRUE(m_selector->refreshAction()->isEnabled());
    m_kit->setProbePlugged(0, false);
    m_selector->refreshAction()->trigger();
    ASSERT_EQ(refreshed.count(), 2);
    EXPECT_FALSE(refreshed.at(1).at(0).toBool());
    // The probe is unplugged by now, yet its row remains: a refresh during a connection emits the
    // signal but does not read the probes again.
    EXPECT_EQ(rows(), QStringList{"USB #1"});
}

} // namespace
