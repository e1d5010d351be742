#include "commander/clock/clock.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "tests/commander/jlink/boardinfostub.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// One kit at USB address 0, which a connection finds without any choice of probe being made.
const char *const KitProbe = R"(
[probe]
serial = 158000123
usb_address = 0
attached = kit
)";

class ConnectionManagerTest : public ::testing::Test
{
protected:
    // Runs after the body of the test, when connections local to it are already destroyed, so
    // their destructors still find the library and the clock in place.
    void TearDown() override
    {
        jlink::setProbeLibrary(nullptr);
        commander::setClock(nullptr);
    }

    std::shared_ptr<simkit::SimKit> useScenario(const QString &text)
    {
        simkit::Scenario scenario;
        QString error;
        EXPECT_TRUE(simkit::Scenario::fromText(text, &scenario, &error)) << error.toStdString();
        m_clock = std::make_shared<commander::SimulatedClock>();
        commander::setClock(m_clock);
        auto kit = std::make_shared<simkit::SimKit>(scenario, m_clock);
        jlink::setProbeLibrary(kit);
        boardinfostub::install();
        return kit;
    }

    // Like useScenario, but reads the scenario from a file in the scenario folder given at build
    // time.
    std::shared_ptr<simkit::SimKit> useScenarioFile(const char *name)
    {
        QString error;
        m_clock = std::make_shared<commander::SimulatedClock>();
        commander::setClock(m_clock);
        auto kit = simkit::SimKit::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/") + QLatin1String(name), m_clock,
                                            QString(), &error);
        EXPECT_TRUE(kit) << error.toStdString();
        jlink::setProbeLibrary(kit);
        boardinfostub::install();
        return kit;
    }

    // Takes the first argument of each recorded emit, so it fits spies on signals that carry a
    // text, such as errorEncountered.
    static QStringList errors(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const auto &arguments : spy)
            texts << arguments.at(0).toString();
        return texts;
    }

    std::shared_ptr<commander::SimulatedClock> m_clock;
};

// The address passed to setUSBAddr last, and the address and serial number that the connection
// should hold afterwards.
struct UsbAddressCase
{
    int value;
    int usbAddressAfter;
    quint32 serialAfter;
};

std::ostream &operator<<(std::ostream &out, const UsbAddressCase &c) { return out << "address " << c.value; }

class SetUsbAddress : public ::testing::TestWithParam<UsbAddressCase>
{};

// Address 2 and serial 777 give a known state to start from. Addresses 1 to 3 replace the address
// and clear the serial number to 0, address 0 sets only the serial number, and a value outside 0
// to 3 leaves both as they were.
TEST_P(SetUsbAddress, ChoosesTheProbe)
{
    ConnectionManager connection;
    connection.setUSBAddr(2);
    connection.setSerialNumber(777);
    connection.setUSBAddr(GetParam().value);
    EXPECT_EQ(connection.usbAddress(), GetParam().usbAddressAfter);
    EXPECT_EQ(connection.getSerialNumber(), GetParam().serialAfter);
}

INSTANTIATE_TEST_SUITE_P(Values, SetUsbAddress,
                         ::testing::Values(UsbAddressCase{0, 2, 123456}, // address 0 is serial 123456
                                           UsbAddressCase{1, 1, 0}, UsbAddressCase{3, 3, 0},
                                           UsbAddressCase{7, 2, 777}, // above 3: ignored
                                           UsbAddressCase{-1, 2, 777}));

TEST_F(ConnectionManagerTest, ConnectsToAKitByUsbAddress)
{
    auto kit = useScenarioFile("basic.ini");
    ConnectionManager connection;
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    QSignalSpy error(&connection, &ConnectionManager::errorEncountered);
    connection.jlinkConnect();
    // The spy has to hold one emit before at(0) may be read. On failure the message shows the
    // errors that the connection reported instead.
    ASSERT_EQ(state.size(), 1) << errors(error).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(state.at(0).at(0).toBool(), true);
    // The second argument tells whether the probe is a kit, the first only that a probe is
    // connected.
    EXPECT_EQ(state.at(0).at(1).toBool(), true);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(connection.isConnected());
    EXPECT_TRUE(connection.isOpen());
    EXPECT_TRUE(connection.isKitConnected());
    EXPECT_EQ(connection.getFirmwareString(),
              QStringLiteral("Vorsande UVK32 Kit J-Link V1 compiled Mar  3 2010 11:02:35"));
    EXPECT_EQ(boardinfostub::updates(), 1);
    EXPECT_EQ(connection.getBoardInfo(), boardinfostub::lastCreated());
    // The interface and the speed of 4000 kHz are the connection's defaults, as the test sets
    // neither.
    EXPECT_EQ(kit->targetInterface(), jlink::TargetInterfaceSwd);
    EXPECT_EQ(kit->speedKHz(), 4000u);
    EXPECT_TRUE(kit->executedCommands().isEmpty());
    EXPECT_TRUE(kit->isOpen());
}

// A second connect sends the state again but does not refresh the board info, so the count stays
// at 1. The spy is made after the first connect and sees only the second.
TEST_F(ConnectionManagerTest, ConnectWhileConnectedOnlyRepeatsTheState)
{
    useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    connection.jlinkConnect();
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    connection.jlinkConnect();
    ASSERT_EQ(state.size(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());
    EXPECT_TRUE(state.at(0).at(1).toBool());
    EXPECT_EQ(boardinfostub::updates(), 1);
}

TEST_F(ConnectionManagerTest, HeldStateChangesAreKeptAndTheLastOneIsSentWhenTheLastHoldGoes)
{
    useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    // Holds are counted: two of them need two releases before anything is sent.
    connection.holdStateChanges();
    connection.holdStateChanges();
    // A worker's reconnect, from its own thread.
    std::thread worker([&connection] {
        connection.jlinkConnect();
        connection.jlinkDisconnect();
        connection.jlinkConnect();
    });
    // Joining first makes sure that the three state changes have happened before the spy is read.
    worker.join();
    EXPECT_TRUE(state.isEmpty());
    // A hold delays only the signal. The connection itself already shows the new state.
    EXPECT_TRUE(connection.isKitConnected());
    connection.releaseStateChanges();
    EXPECT_TRUE(state.isEmpty());
    connection.releaseStateChanges();
    // Connect, disconnect and connect again come out as one signal with the final state.
    ASSERT_EQ(state.size(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());
    EXPECT_TRUE(state.at(0).at(1).toBool());

    // Released without a change: nothing to send; an extra release is ignored.
    connection.holdStateChanges();
    connection.releaseStateChanges();
    connection.releaseStateChanges();
    EXPECT_EQ(state.size(), 1);
    // With no hold left, a change is sent at once, which shows that the extra release has not
    // upset the count.
    connection.jlinkDisconnect();
    ASSERT_EQ(state.size(), 2);
    EXPECT_FALSE(state.at(1).at(0).toBool());
}

TEST_F(ConnectionManagerTest, SuppressFlagSendsTheCommandBeforeSelectAndBeforeOpen)
{
    auto kit = useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    connection.setSuppressEmuUsbDialog(true);
    connection.jlinkConnect();
    EXPECT_TRUE(connection.isConnected());
    // The library records the command once for each of the two places. Without the flag the list
    // stays empty, as ConnectsToAKitByUsbAddress checks.
    EXPECT_EQ(kit->executedCommands(),
              QStringList({QStringLiteral("SuppressEmuUSBDialog"), QStringLiteral("SuppressEmuUSBDialog")}));
}

struct FirmwareCase
{
    const char *firmware;
    bool kit;
};

std::ostream &operator<<(std::ostream &out, const FirmwareCase &c) { return out << '"' << c.firmware << '"'; }

class KitDetection : public ConnectionManagerTest, public ::testing::WithParamInterface<FirmwareCase>
{};

// The probe is attached to a target and not to a kit in each case, so the result depends on the
// firmware text alone. Only a kit gets its board info refreshed.
TEST_P(KitDetection, NeedsThePrefixAtTheStart)
{
    useScenario(QStringLiteral("[probe]\nserial = 5\nattached = target\nfirmware = %1\n")
                    .arg(QLatin1String(GetParam().firmware)));
    ConnectionManager connection;
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    connection.jlinkConnect();
    ASSERT_EQ(state.size(), 1);
    EXPECT_EQ(state.at(0).at(1).toBool(), GetParam().kit);
    EXPECT_EQ(connection.isKitConnected(), GetParam().kit);
    EXPECT_EQ(boardinfostub::updates(), GetParam().kit ? 1 : 0);
}

// The comparison respects upper and lower case and needs no word end after the prefix: "Vorsande
// UVK32xyz" is a kit, while "Vorsande UVK3" is one character short.
INSTANTIATE_TEST_SUITE_P(
    Firmware, KitDetection,
    ::testing::Values(FirmwareCase{"Vorsande UVK32 Kit J-Link", true}, FirmwareCase{"Vorsande UVK32", true},
                      FirmwareCase{"Vorsande UVK32xyz", true}, FirmwareCase{"J-Link for Vorsande UVK32 kits", false},
                      FirmwareCase{"Vorsande UVK3", false}, FirmwareCase{"vorsande uvk32", false}));

TEST_F(ConnectionManagerTest, ConnectsBySerialNumber)
{
    auto kit = useScenario(QStringLiteral(R"(
[probe]
serial = 111
serial_addressing = yes
attached = target
[probe]
serial = 222
serial_addressing = yes
attached = kit
)"));
    ConnectionManager connection;
    connection.setSerialNumber(222);
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    connection.jlinkConnect();
    ASSERT_EQ(state.size(), 1);
    // Probes count from 0 in the order of the scenario, so 1 is the one with serial 222.
    EXPECT_EQ(kit->openedProbeIndex(), 1);
    EXPECT_TRUE(connection.isKitConnected());
}

// No probe has serial 999, so the alternate number is used. The presence check follows the same
// rule as the connect and must not report the probe as missing.
TEST_F(ConnectionManagerTest, FallsBackToTheAlternateSerialNumber)
{
    auto kit = useScenario(QStringLiteral(R"(
[probe]
serial = 222
serial_addressing = yes
attached = kit
)"));
    ConnectionManager connection;
    connection.setSerialNumber(999);
    connection.setAlternateSerialNumber(222);
    EXPECT_TRUE(connection.isSelectedEmulatorPresent());
    connection.jlinkConnect();
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(kit->openedProbeIndex(), 0);
}

// Address 0 is kept as serial 123456, a number that no probe in the scenario has as its own. The
// connection still has to reach the probe at USB address 0, which is the second one, with index 1.
TEST_F(ConnectionManagerTest, UsbAddressZeroConnectsThroughSerial123456)
{
    auto kit = useScenario(QStringLiteral(R"(
[probe]
serial = 10
usb_address = 1
attached = target
[probe]
serial = 20
usb_address = 0
attached = kit
)"));
    ConnectionManager connection;
    connection.setUSBAddr(0);
    EXPECT_TRUE(connection.isSelectedEmulatorPresent());
    connection.jlinkConnect();
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(kit->openedProbeIndex(), 1);

    // Never connected: the presence check works on the choice of probe alone.
    ConnectionManager second;
    second.setUSBAddr(1);
    EXPECT_TRUE(second.isSelectedEmulatorPresent());
}

// A scenario in which the connect fails, and the one error text that it should give.
struct FailureCase
{
    const char *scenario;
    // 0 makes no choice, so the connection uses its default.
    quint32 serialNumber;
    const char *text;
};

std::ostream &operator<<(std::ostream &out, const FailureCase &c) { return out << c.text; }

class ConnectFailure : public ConnectionManagerTest, public ::testing::WithParamInterface<FailureCase>
{};

// A failed connect sends exactly one error and no state change at all, so a listener cannot count
// on jlinkStateChange to learn that the attempt is over.
TEST_P(ConnectFailure, ReportsAndStaysDisconnected)
{
    auto kit = useScenario(QLatin1String(GetParam().scenario));
    ConnectionManager connection;
    if (GetParam().serialNumber)
        connection.setSerialNumber(GetParam().serialNumber);
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    QSignalSpy error(&connection, &ConnectionManager::errorEncountered);
    connection.jlinkConnect();
    EXPECT_TRUE(state.isEmpty());
    EXPECT_EQ(errors(error), QStringList(QLatin1String(GetParam().text)));
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.isKitConnected());
    EXPECT_FALSE(kit->isOpen());
}

const char *const SerialProbes = R"(
[probe]
serial = 300
serial_addressing = yes
[probe]
serial = 300
serial_addressing = yes
[probe]
serial = 400
serial_addressing = yes
[faults]
)";

// In the third case the serial number is present and selecting it fails, yet the text is the same
// as for a missing number. In the case with the control sequence, the byte 0x1b comes out as the
// four visible characters \x1b and the rest of the text is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailure,
    ::testing::Values(
        FailureCase{SerialProbes, 555, "Unable to connect with device with given serial number"},
        // Two probes with the same serial number: neither is chosen.
        FailureCase{SerialProbes, 300, "Unable to connect with device with given serial number"},
        FailureCase{"[probe]\nserial = 400\nserial_addressing = yes\n[faults]\nselect_sn_fails = yes\n", 400,
                    "Unable to connect with device with given serial number"},
        FailureCase{"[probe]\nserial = 1\n[faults]\nselect_usb_fails = yes\n", 0, "Unable to change USB device."},
        FailureCase{"[probe]\nserial = 1\n[faults]\nopen_error = Could not open probe: USB busy\n", 0,
                    "Could not open probe: USB busy"},
        // The library's text cannot act on the terminal.
        FailureCase{"[probe]\nserial = 1\n[faults]\nopen_error = USB \x1b[2J busy\n", 0, "USB \\x1b[2J busy"},
        // Nothing at USB address 0: the library's own text.
        FailureCase{"[probe]\nserial = 1\nusb_address = 2\n", 0, "Cannot connect to J-Link via USB."}));

TEST_F(ConnectionManagerTest, WithoutAProbeLibraryConnectFailsWithItsText)
{
    jlink::setProbeLibrary(nullptr);
    ConnectionManager connection;
    QSignalSpy error(&connection, &ConnectionManager::errorEncountered);
    connection.jlinkConnect();
    ASSERT_EQ(error.size(), 1);
    EXPECT_TRUE(error.at(0).at(0).toString().startsWith(QLatin1String("No J-Link library on this platform")));
    EXPECT_FALSE(connection.isConnected());
    // Without a library the list is empty and the count is 0, so callers need no separate check
    // before asking.
    EXPECT_TRUE(connection.getEmulatorList().isEmpty());
    EXPECT_EQ(connection.getEmulatorCount(), 0);
}

TEST_F(ConnectionManagerTest, ListsAtMostTwentyAndWarnsInPresenceTests)
{
    useScenarioFile("many-probes.ini");
    ConnectionManager connection;
    int total = 0;
    const QList<EmulatorEntry> list = connection.getEmulatorList(&total);
    // total gets the real number of probes, while the list is cut at 20. getEmulatorCount also
    // gives the real number.
    EXPECT_EQ(total, 22);
    ASSERT_EQ(list.size(), 20);
    // A probe that is addressed by USB address is listed under serial 123456, so its number does
    // not tell it apart from others of its kind.
    EXPECT_EQ(list.at(0).serialNumber, 123456u);
    EXPECT_EQ(list.at(0).usbAddress, 1u);
    EXPECT_EQ(list.at(1).serialNumber, 260000100u);
    EXPECT_EQ(list.at(19).serialNumber, 260000118u);
    EXPECT_EQ(connection.getEmulatorCount(), 22);

    // The spy is made only now, so it records just the three presence tests below.
    QSignalSpy error(&connection, &ConnectionManager::errorEncountered);
    EXPECT_TRUE(connection.isUsbAddressPresent(1));
    EXPECT_TRUE(connection.isSerialNumberPresent(260000105));
    // Beyond the first twenty: not seen.
    EXPECT_FALSE(connection.isSerialNumberPresent(260000120));
    const QString tooMany = QStringLiteral("Too many emulators connected - maximum 20 supported!");
    // One warning for each presence test, including the two that found their probe.
    EXPECT_EQ(errors(error), QStringList({tooMany, tooMany, tooMany}));
}

TEST_F(ConnectionManagerTest, PresenceNeedsExactlyOneMatch)
{
    useScenario(QStringLiteral(R"(
[probe]
serial = 1
usb_address = 2
[probe]
serial = 2
usb_address = 2
[probe]
serial = 3
usb_address = 3
[probe]
serial = 77
serial_addressing = yes
)"));
    ConnectionManager connection;
    // Two probes share address 2, so it does not single out one of them and counts as not present,
    // just like address 1, which no probe has.
    EXPECT_FALSE(connection.isUsbAddressPresent(2));
    EXPECT_TRUE(connection.isUsbAddressPresent(3));
    EXPECT_FALSE(connection.isUsbAddressPresent(1));
    EXPECT_TRUE(connection.isUsbAddressPresent(0));
    EXPECT_TRUE(connection.isSerialNumberPresent(77));
    // A USB-addressed probe lists 123456 but only address 0 counts for it.
    EXPECT_FALSE(connection.isSerialNumberPresent(123456));
}

TEST_F(ConnectionManagerTest, SpeedIsSetOnConnectAndReadBack)
{
    auto kit = useScenario(QStringLiteral("[library]\nspeed_base = 48000000\nspeed_min_divider = 4\n") +
                           QLatin1String(KitProbe));
    ConnectionManager connection;
    // Set before the connect, the speed is kept and passed to the library when the connection
    // opens. The later calls take effect on the open connection.
    connection.setSpeed(5000);
    connection.jlinkConnect();
    EXPECT_EQ(kit->speedKHz(), 5000u);
    // 48 MHz divided by 10 is the fastest speed not above 5 MHz.
    EXPECT_EQ(connection.getSpeed(), 4800);
    connection.setSpeed(20000);
    // The smallest divider is 4, so 48 MHz / 4 = 12 MHz is the upper limit, whatever speed is
    // asked for.
    EXPECT_EQ(connection.getSpeed(), 12000);
    connection.setSpeed(4000);
    // 48 MHz / 12 is exactly 4 MHz, so here the speed read back equals the one asked for.
    EXPECT_EQ(connection.getSpeed(), 4000);
    EXPECT_EQ(connection.speedSetting(), 4000);
}

TEST_F(ConnectionManagerTest, SpeedListRunsDownToTheLastAbove100kHz)
{
    useScenario(QStringLiteral("[library]\nspeed_base = 48000000\nspeed_min_divider = 4\n"));
    ConnectionManager connection;
    const QList<int> speeds = connection.getSpeedStrings();
    ASSERT_EQ(speeds.size(), 476); // dividers 4 .. 479; 48 MHz / 480 is exactly 100 kHz
    // The list is in Hz, unlike setSpeed and getSpeed, which work in kHz.
    EXPECT_EQ(speeds.first(), 12000000);
    // The next divider: 48 MHz / 5 = 9.6 MHz.
    EXPECT_EQ(speeds.at(1), 9600000);
    // A division of whole numbers that gives 100208, the last value above 100 kHz.
    EXPECT_EQ(speeds.last(), 48000000 / 479);
}

// A smallest divider of 0 must not be divided by, so there is no list at all.
TEST_F(ConnectionManagerTest, SpeedListIsEmptyForDividerZero)
{
    useScenario(QStringLiteral("[library]\nspeed_base = 48000000\nspeed_min_divider = 0\n"));
    ConnectionManager connection;
    EXPECT_TRUE(connection.getSpeedStrings().isEmpty());
}

struct VersionCase
{
    int version;
    const char *text;
};

std::ostream &operator<<(std::ostream &out, const VersionCase &c) { return out << c.version; }

class DllVersion : public ConnectionManagerTest, public ::testing::WithParamInterface<VersionCase>
{};

TEST_P(DllVersion, FormatsWithTheRevisionLetter)
{
    useScenario(QStringLiteral("[library]\nversion = %1\n").arg(GetParam().version));
    ConnectionManager connection;
    EXPECT_EQ(connection.getDllVersionString(), QLatin1String(GetParam().text));
}

// The number splits into major version, two digits of minor version and two digits of revision:
// 45601 is 4, 56 and 01. Revision 1 is the letter a and 9 is i, while 0 gives a space, so the text
// keeps its length. The minor version keeps its leading zero, as 40500 shows.
INSTANTIATE_TEST_SUITE_P(Versions, DllVersion,
                         ::testing::Values(VersionCase{45601, "4.56a"}, VersionCase{45600, "4.56 "},
                                           VersionCase{46203, "4.62c"}, VersionCase{40500, "4.05 "},
                                           VersionCase{50009, "5.00i"}));

TEST_F(ConnectionManagerTest, DisconnectClosesAndReportsOnce)
{
    auto kit = useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    connection.jlinkConnect();
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    connection.jlinkDisconnect();
    ASSERT_EQ(state.size(), 1);
    EXPECT_FALSE(state.at(0).at(0).toBool());
    EXPECT_FALSE(state.at(0).at(1).toBool());
    EXPECT_FALSE(kit->isOpen());
    EXPECT_FALSE(connection.isKitConnected());

    // Nothing is open any more, but the call still reports the disconnected state once.
    connection.jlinkDisconnect();
    ASSERT_EQ(state.size(), 2);
    EXPECT_FALSE(state.at(1).at(0).toBool());
}

TEST_F(ConnectionManagerTest, ToggleAndReconnect)
{
    auto kit = useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    connection.reConnect(); // not connected: nothing happens
    EXPECT_FALSE(connection.isConnected());
    connection.jlinkToggleConnect();
    EXPECT_TRUE(connection.isConnected());
    QSignalSpy state(&connection, &ConnectionManager::jlinkStateChange);
    connection.reConnect();
    // A reconnect is a full disconnect and connect, and listeners see both changes in that order.
    ASSERT_EQ(state.size(), 2);
    EXPECT_FALSE(state.at(0).at(0).toBool());
    EXPECT_TRUE(state.at(1).at(0).toBool());
    // One refresh from the first connect and one from the reconnect: the board info is read anew
    // whenever the probe is opened.
    EXPECT_EQ(boardinfostub::updates(), 2);
    connection.jlinkToggleConnect();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(kit->isOpen());
}

TEST_F(ConnectionManagerTest, ResetUsesTheChosenResetType)
{
    auto kit = useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    EXPECT_EQ(connection.resetType(), 2);
    connection.jlinkConnect();
    connection.resetCM3();
    EXPECT_EQ(kit->resetCount(), 1);
    EXPECT_EQ(kit->lastResetType(), 2);
    connection.setResetType(1);
    // The new type applies from the next reset on; no reconnect is needed.
    connection.resetCM3();
    EXPECT_EQ(kit->resetCount(), 2);
    EXPECT_EQ(kit->lastResetType(), 1);
    // The target is left halted after the reset, so the caller has to start it if it should run.
    EXPECT_TRUE(kit->targetHalted());
}

TEST_F(ConnectionManagerTest, DestructorClosesAnOpenConnection)
{
    // The block ends the life of the connection while the test still holds the SimKit and can ask
    // it for its state.
    auto kit = useScenario(QLatin1String(KitProbe));
    {
        ConnectionManager connection;
        connection.jlinkConnect();
        EXPECT_TRUE(kit->isOpen());
    }
    EXPECT_FALSE(kit->isOpen());
}

// Without a choice the connection would go to the first probe, which has address 0. Opening index
// 1 again after the disconnect shows that address 3 was kept, and the speed of 1000 kHz shows the
// same for the speed.
TEST_F(ConnectionManagerTest, ChoiceSurvivesDisconnect)
{
    auto kit = useScenario(QStringLiteral(R"(
[probe]
serial = 10
usb_address = 0
[probe]
serial = 20
usb_address = 3
attached = kit
)"));
    ConnectionManager connection;
    connection.setUSBAddr(3);
    connection.setSpeed(1000);
    connection.jlinkConnect();
    EXPECT_EQ(kit->openedProbeIndex(), 1);
    connection.jlinkDisconnect();
    connection.jlinkConnect();
    EXPECT_EQ(kit->openedProbeIndex(), 1);
    EXPECT_EQ(kit->speedKHz(), 1000u);
}

TEST_F(ConnectionManagerTest, AKitResetTakesTheProbeAwayUntilTheKitRestarted)
{
    auto kit = useScenario(QLatin1String(KitProbe) + QStringLiteral("[kit]\nrestart_ms = 1500\n"));
    ConnectionManager connection;
    connection.jlinkConnect();
    ASSERT_TRUE(connection.isConnected());
    const char kitReset[10] = {1, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x11};
    // Written through the library and not through the connection, so the connection does not know
    // of the reset and has to be disconnected by hand below.
    ASSERT_EQ(jlink::probeLibrary().emuComWrite(jlink::KitChannel, sizeof kitReset, kitReset), 10);
    connection.jlinkDisconnect();
    EXPECT_FALSE(connection.isSelectedEmulatorPresent());
    // After 1000 of the 1500 ms the kit is still away, and after 1000 + 500 it is back exactly
    // when its restart time is over. The sleeps only advance the simulated clock.
    commander::clock().sleepMs(1000);
    EXPECT_FALSE(connection.isSelectedEmulatorPresent());
    commander::clock().sleepMs(500);
    EXPECT_TRUE(connection.isSelectedEmulatorPresent());
    connection.jlinkConnect();
    EXPECT_TRUE(connection.isConnected());
    EXPECT_TRUE(kit->isOpen());
}

TEST_F(ConnectionManagerTest, LockBlocksGuardedCallsOfOtherThreads)
{
    useScenario(QLatin1String(KitProbe));
    ConnectionManager connection;
    connection.lock(QStringLiteral("test"));
    // Written by the other thread and read by this one while both run, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread other([&] {
        connection.getSpeed();
        done = true;
    });
    // Sleeps in real time, not on the simulated clock, because the other thread needs real time to
    // start and reach the lock.
    QThread::msleep(20);
    EXPECT_FALSE(done.load());
    // The unlock has to come before the join. In the other order this thread would wait for a
    // thread that is itself waiting for the lock.
    connection.unlock(QStringLiteral("test"));
    other.join();
    EXPECT_TRUE(done.load());
}

} // namespace
