// The kit page against the simulated kit in simulated time, its boxes and dialogs answered offscreen.
// Its own test program: the page remembers, for the whole process, which kits it has offered updates to.

#include "application.h"
#include "commander/app/studiosettings.h"
#include "commander/clock/clock.h"
#include "commander/install/installdialog.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "commander/pages/dvktab.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"
#include "groupbox.h"
#include "modaldriver.h"
#include "packagewriter.h"
#include "pictures.h"
#include "studiofolder.h"
#include "tests/commander/kitproto/simkitfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

using zktest::processUntil;

// Drives the kit page through a real connection to a simulated kit and checks the labels, boxes,
// signals and kit files that result. A test writes the kit as scenario text, start() builds the
// clock, kit, connection and page from it, and connectKit() opens the link, during which the page
// reads the board and may offer an update. Boxes are modal, so an answer has to be armed before
// the action that opens them. Simulated time moves only where a test advances the clock or the
// code under test waits on it. Tests that need a second kit call TearDown() and start() again with
// another serial number.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// A kit on USB address 0 with the probe serial number `serial`; the keys of `kit` come first, so they win.
QString kitScenario(quint32 serial, const QString &kit, const QString &more = QString())
{
    // Only the first literal takes the serial number, so a percent sign in the other parts is left
    // alone. With the development kit's keys the section holds board_id = 0x5121 before the
    // default 0x4121, and the kit is a 5121. The text in `more` lands after the [files] section,
    // so it has to open a section of its own unless it adds files.
    return QStringLiteral("[probe]\nserial = %1\nusb_address = 0\nattached = kit\n[kit]\n").arg(serial) + kit +
           QStringLiteral("\nmode = application\nhardware_version = 0x0203\nfirmware_version = 0x2103\n"
                          "firmware_build = 17\nfpga_version = 0x1204\nboard_id = 0x4121\nboard_serial = 4711\n"
                          "restart_ms = 100\n[files]\n\\appl\\old.bin = text:old\n") +
           more;
}

// The page shows these keys as "BRD5121B rev. C03": the digits of the number, variant 1 as B, and
// revision 0x23 as letter C for the 2 and 03 for the 3.
const QString devKit = QStringLiteral("board_id = 0x5121\nvariant = 1\nboard_revision = 0x23\n");

// Runs `action`, which must open no message box; an answer armed for one is taken by a box of our own.
bool opensNoBox(const std::function<void()> &action)
{
    // The armed answer outlives an action that opens nothing, and would then answer the first box
    // of a later step. The box opened at the end uses it up.
    zktest::SeenBox seen;
    // No is the harmless answer: should an unexpected update offer appear, it installs nothing.
    zktest::answerNextBox(&seen, QMessageBox::No);
    action();
    // A box opened from a queued event would come up only here, after the action has returned.
    QCoreApplication::processEvents();
    // Read before our own box opens, because that box marks `seen` as shown too.
    const bool none = !seen.shown;
    if (none)
        QMessageBox::information(nullptr, QStringLiteral("consumes the armed answer"), QString());
    return none;
}

// Holds one kit, connection and page at a time, and finds the page's widgets by box title and grid
// position. Moving a row in the page's layout therefore means changing the accessors below.
class KitPage : public testing::Test
{
protected:
    // The kit is installed before the connection exists, and the spies are attached before
    // anything connects, so they record the signals of the first connection. `usbAddress` has to
    // match the scenario's probe, or connectKit() finds no kit.
    void start(const QString &scenarioText, int usbAddress = 0)
    {
        m_clock = std::make_shared<commander::SimulatedClock>();
        m_kit = installSimKit(scenarioText, m_clock);
        m_connection = std::make_unique<ConnectionManager>();
        m_connection->setUSBAddr(usbAddress);
        m_window = std::make_unique<QWidget>();
        m_window->resize(620, 560);
        m_page = new DVKTab(m_connection.get(), m_window.get());
        m_page->resize(m_window->size());
        m_targetRead = std::make_unique<QSignalSpy>(m_page, &DVKTab::uvk32Connected);
        m_recovery = std::make_unique<QSignalSpy>(m_page, &DVKTab::recoveryEntryVisible);
    }

    // The page handles the connection inside jlinkConnect(): tests read the labels straight
    // afterwards without running the event loop. An update offer also opens, and is answered,
    // within this call.
    void connectKit()
    {
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isKitConnected());
    }

    // The order matters: the spies and the page go before the connection, which the page holds as
    // a plain pointer, and the process-wide probe library and clock are cleared last. Tests also
    // call this halfway to begin again. The framework's own call at the end then resets pointers
    // that are already null, which does nothing.
    void TearDown() override
    {
        m_targetRead.reset();
        m_recovery.reset();
        m_window.reset();
        m_connection.reset();
        jlink::setProbeLibrary(nullptr);
        commander::setClock(nullptr);
    }

    QGroupBox *box(const QString &title) const { return zktest::groupBox(m_page, title); }

    // Gives null for an empty cell or a layout that is not a grid. The box itself has to exist,
    // since its layout is asked for without a check.
    QWidget *cell(const QString &boxTitle, int row, int column) const
    {
        auto *grid = qobject_cast<QGridLayout *>(box(boxTitle)->layout());
        QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
        return item ? item->widget() : nullptr;
    }

    // Rows from 0: kit name, board number with revision, board serial number, firmware version,
    // FPGA version, J-Link serial number. Rows 6 and 7 hold combo boxes instead of labels and have
    // accessors of their own.
    QString board(int row) const
    {
        return qobject_cast<QLabel *>(cell(QStringLiteral("Board Information"), row, 1))->text();
    }
    // Row 0 is the part name, rows 3 and 4 are sizes in kB, and row 5 is a 64-bit number in hex.
    QString mcu(int row) const
    {
        return qobject_cast<QLabel *>(cell(QStringLiteral("MCU Information"), row, 1))->text();
    }
    // Entry 2 is "MCU", the same number as debug_mode = 2 in a scenario. The target behind a kit
    // is read in that mode.
    QComboBox *debugMode() const { return qobject_cast<QComboBox *>(cell(QStringLiteral("Board Information"), 6, 1)); }
    QComboBox *addressMode() const
    {
        return qobject_cast<QComboBox *>(cell(QStringLiteral("Board Information"), 7, 1));
    }
    QGroupBox *mcuBox() const { return box(QStringLiteral("MCU Information")); }
    QLineEdit *packagePath() const { return qobject_cast<QLineEdit *>(cell(QStringLiteral("Update Kit"), 1, 0)); }
    QPushButton *installButton() const { return qobject_cast<QPushButton *>(cell(QStringLiteral("Update Kit"), 2, 1)); }
    bool fpgaShown() const
    {
        // The window is never shown, so isVisible() would be false for every widget. isVisibleTo()
        // asks whether the widget would show if the page did. Both the caption and the value have
        // to be visible for a true result.
        return cell(QStringLiteral("Board Information"), 4, 0)->isVisibleTo(m_page) &&
               cell(QStringLiteral("Board Information"), 4, 1)->isVisibleTo(m_page);
    }
    Qt::ItemFlags serialNumberEntryFlags() const
    {
        // Entry 4 is "Serial Number". A combo box has no call to ask whether one entry is enabled,
        // so the flags come from the item in its model.
        return qobject_cast<QStandardItemModel *>(addressMode()->model())->item(4)->flags();
    }
    bool kitHasFile(const QString &path)
    {
        // Paths are compared exactly, with the kit's backslashes and a leading one, as in
        // \appl\old.bin.
        for (const auto &entry : m_kit->boardController().files().entries())
            if (entry.first == path)
                return true;
        return false;
    }

    // A package for the kits of these tests that puts the file `name` into the application folder.
    QString writePackage(const QString &path, const QByteArray &name = "new.bin")
    {
        // The folders of the individual kits below kits/firmware do not exist until a test asks
        // for them, and writing the file would fail without them.
        QDir().mkpath(QFileInfo(path).path());
        // The package names the boards 4120C and 5121B, which cover the kits used here. Its folder
        // \COMMON\appl ends up as \appl on the kit, so the default name is found as \appl\new.bin.
        const QByteArray bytes = packagewriter::applicationPackage(
            "4120C 5121B\n", {packagewriter::compressed(name, "\\COMMON\\appl", "new image")});
        EXPECT_TRUE(packagewriter::writeFile(path, bytes));
        return path;
    }

    // Both folders live as long as the test object, so a page started after a TearDown() in the
    // middle of a test still finds the same packages and paths.
    zktest::StudioFolder m_studio;
    QTemporaryDir m_scratch;
    std::shared_ptr<commander::SimulatedClock> m_clock;
    std::shared_ptr<simkit::SimKit> m_kit;
    std::unique_ptr<ConnectionManager> m_connection;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, its parent, which deletes it. The pointer is not valid between TearDown()
    // and the next start().
    DVKTab *m_page = nullptr;
    // The signal's argument is true after the target was read and false when there is none to
    // show. The last entry is therefore the page's current state.
    std::unique_ptr<QSignalSpy> m_targetRead;
    // The last entry tells whether the recovery entry is to be shown at the moment.
    std::unique_ptr<QSignalSpy> m_recovery;
};

TEST_F(KitPage, StartsDisconnected)
{
    // The kit is plugged in but jlinkConnect() is not called, so the page has to show its state
    // without a connection even though a kit could be found.
    start(kitScenario(158000101, devKit));
    EXPECT_EQ(board(0), "Not Connected");
    // The board number is the one row that stays empty instead of saying "Not Connected".
    EXPECT_EQ(board(1), "");
    for (int row : {2, 3, 4, 5})
        EXPECT_EQ(board(row), "Not Connected") << row;
    EXPECT_FALSE(fpgaShown());
    EXPECT_EQ(debugMode()->currentText(), "Off");
    EXPECT_FALSE(debugMode()->isEnabled());
    EXPECT_FALSE(addressMode()->isEnabled());
    EXPECT_EQ(debugMode()->count(), 4);
    // Entries 0 to 3 stand for the USB addresses of the same number, so an index can be used as an
    // address. Entry 4 is the serial number.
    EXPECT_EQ(addressMode()->itemText(3), "USB #3");
    EXPECT_EQ(addressMode()->itemText(4), "Serial Number");
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(mcu(row), "Not Connected") << row;
    EXPECT_FALSE(mcuBox()->isEnabled());
    EXPECT_FALSE(installButton()->isEnabled());
    EXPECT_EQ(installButton()->text(), "Install Package");
    auto *kitName = qobject_cast<QLabel *>(cell(QStringLiteral("Board Information"), 0, 1));
    // The mask drops the vertical part of the alignment, which would make the comparison fail.
    EXPECT_EQ(kitName->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(kitName->textInteractionFlags(), Qt::TextSelectableByMouse);
}

TEST_F(KitPage, DevelopmentKitShowsItsBoardAndTarget)
{
    // debug_mode = 2 is what makes the page read the target while connecting. Without this key the
    // kit comes up in mode "In" and the MCU rows stay empty.
    start(kitScenario(158000102, devKit + QStringLiteral("debug_mode = 2\n")));
    connectKit();
    EXPECT_EQ(board(0), "UVK32 Development Kit");
    EXPECT_EQ(board(1), "BRD5121B rev. C03");
    EXPECT_EQ(board(2), "4711");
    // 0x2103 with build 17 is read digit by digit: major 2, minor 1, patch 03, build 17. In the
    // same way the FPGA's 0x1204 becomes 1v2p4.
    EXPECT_EQ(board(3), "2v1p3b17");
    EXPECT_EQ(board(4), "1v2p4");
    EXPECT_TRUE(fpgaShown());
    EXPECT_EQ(board(5), "158000102");
    EXPECT_EQ(debugMode()->currentText(), "MCU");
    EXPECT_TRUE(debugMode()->isEnabled());
    EXPECT_EQ(addressMode()->currentIndex(), 0);
    EXPECT_TRUE(addressMode()->isEnabled());
    EXPECT_TRUE(installButton()->isEnabled());

    // The target behind it (the simulated kit's default part).
    EXPECT_EQ(mcu(0), "UVK32KP890F128");
    EXPECT_EQ(mcu(1), "1C");
    EXPECT_EQ(mcu(2), "4");
    EXPECT_EQ(mcu(3), "128 kB");
    EXPECT_EQ(mcu(4), "16 kB");
    EXPECT_EQ(mcu(5), "0x0123456789abcdef");
    EXPECT_TRUE(mcuBox()->isEnabled());
    // last() needs a list with at least one entry, so this has to stop the test first.
    ASSERT_FALSE(m_targetRead->isEmpty());
    EXPECT_TRUE(m_targetRead->last().at(0).toBool());
    zktest::savePicture(m_window.get(), QStringLiteral("commander/kit-page-devkit"));

    m_connection->jlinkDisconnect();
    EXPECT_EQ(board(0), "Not Connected");
    EXPECT_EQ(debugMode()->currentText(), "Off");
    EXPECT_FALSE(installButton()->isEnabled());
    EXPECT_FALSE(m_targetRead->last().at(0).toBool());
    EXPECT_TRUE(fpgaShown()) << "a disconnect leaves the FPGA rows as they were";
}

TEST_F(KitPage, StarterKitHasNoFpgaRowsAndUnknownNumbersSaySo)
{
    // Without the development kit's keys the board is the default 0x4121. The serial number 0
    // stands before the default 4711, wins, and is shown as "Unknown".
    start(kitScenario(158000103, QStringLiteral("board_serial = 0\n")));
    connectKit();
    EXPECT_EQ(board(0), "UVK32 Dasset Pellow Starter Kit");
    EXPECT_FALSE(fpgaShown());
    // The scenario does give an FPGA version, but for this kit the page neither shows the rows nor
    // fills in the number.
    EXPECT_EQ(board(4), "N/A");
    EXPECT_EQ(board(2), "Unknown");
    EXPECT_EQ(debugMode()->currentText(), "In");
    EXPECT_FALSE(mcuBox()->isEnabled());
    EXPECT_EQ(mcu(0), "Not Connected");
    EXPECT_FALSE(m_targetRead->last().at(0).toBool());
}

TEST_F(KitPage, BootloaderModeIsNamedAndNotCheckedForUpdates)
{
    // 9v0p0 is newer than the kit's 2v1p3, so in application mode this package would be offered.
    // Without it the test would pass whatever the page does in bootloader mode.
    m_studio.addFile(QStringLiteral("kits/firmware/DK5155/S4412_DK5155_9v0p0.qxz"));
    start(kitScenario(158000104, devKit + QStringLiteral("mode = bootmonitor\n")));
    EXPECT_TRUE(opensNoBox([this] { connectKit(); }));
    EXPECT_EQ(board(0), "UVK32 Development Kit\n(Bootloader mode)");
}

TEST_F(KitPage, AutomaticDebugModeLeavesTheBoxEmptyAndTheTargetUnread)
{
    start(kitScenario(158000105, devKit + QStringLiteral("debug_mode = 0x81\n")));
    connectKit();
    // 0x81 matches none of the four entries, and -1 is Qt's index for no selection. Since the mode
    // is not plain "MCU", the target is left unread as well.
    EXPECT_EQ(debugMode()->currentIndex(), -1);
    EXPECT_FALSE(mcuBox()->isEnabled());
    EXPECT_EQ(mcu(0), "Not Connected");
}

TEST_F(KitPage, SerialNumberAddressingFollowsTheFirmware)
{
    struct Case
    {
        const char *firmware;
        Qt::ItemFlags flags;
    };
    quint32 serial = 158000110;
    // 0x1501 is version 1v5p1 and 0x1600 is 1v6p0. The entry is off for the first and can be
    // chosen from the second, so the limit lies between them.
    for (const Case &c : {Case{"0x1501", Qt::NoItemFlags}, Case{"0x1600", Qt::ItemIsSelectable | Qt::ItemIsEnabled}}) {
        start(kitScenario(++serial, QStringLiteral("board_id = 0x4020\nfirmware_version = %1\n").arg(c.firmware)));
        connectKit();
        EXPECT_EQ(serialNumberEntryFlags(), c.flags) << c.firmware;
        // Ends this round's kit and page so that the next start() begins from nothing.
        TearDown();
    }
}

TEST_F(KitPage, AddressModeIsReadAndWrittenAfterTheQuestion)
{
    // The replacement runs over the whole scenario but matches only the kit's probe, as the second
    // probe has usb_address = 1. The kit thus sits on address 2 beside a probe with nothing
    // attached, and the page has to work with the right one of the two.
    start(kitScenario(158000120, devKit,
                      QStringLiteral("[probe]\nserial = 158000999\nusb_address = 1\n"
                                     "attached = none\n"))
              .replace(QStringLiteral("usb_address = 0"), QStringLiteral("usb_address = 2")),
          2);
    connectKit();
    EXPECT_EQ(addressMode()->currentText(), "USB #2");
    // The 0 is the probe's place in the scenario, not its USB address, which is 2 here.
    const QByteArray before = m_kit->probeConfigMemory(0);

    zktest::SeenBox cancelled;
    zktest::answerNextBox(&cancelled, QMessageBox::Cancel);
    addressMode()->setCurrentIndex(4);
    // Setting the index from code does not emit activated(), which Qt reserves for a choice by the
    // user. The page acts on that signal, so each test sends it by hand.
    emit addressMode()->activated(4);
    EXPECT_EQ(cancelled.title, "quillon Zirodiriz");
    EXPECT_EQ(cancelled.text, "Are you sure you want to change to serial number addressing?\n"
                              "Note: This will only take effect after power-cycling the debugger.");
    EXPECT_EQ(cancelled.icon, QMessageBox::Information);
    EXPECT_EQ(cancelled.standardButtons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(m_kit->probeConfigMemory(0), before);
    EXPECT_EQ(addressMode()->currentText(), "USB #2") << "a cancelled change shows the kit's address again";

    zktest::SeenBox asked;
    zktest::answerNextBox(&asked, QMessageBox::Ok);
    addressMode()->setCurrentIndex(3);
    emit addressMode()->activated(3);
    EXPECT_EQ(asked.text, "Are you sure you want to change to USB address 3?\n"
                          "Note: This will only take effect after power-cycling the debugger.");
    // The first byte of the probe's memory holds the USB address. The cast keeps the comparison
    // with 3 free of char's sign.
    EXPECT_EQ(quint8(m_kit->probeConfigMemory(0).at(0)), 3);
    EXPECT_EQ(addressMode()->currentText(), "USB #3");

    // Cancelled after a change that was written: the written address.
    zktest::answerNextBox(&cancelled, QMessageBox::Cancel);
    // The box has to fall back to address 3, which was just written, and not to 2, under which the
    // kit was found.
    addressMode()->setCurrentIndex(1);
    emit addressMode()->activated(1);
    EXPECT_EQ(addressMode()->currentText(), "USB #3");

    // Read back from the probe at the next board read.
    m_connection->jlinkDisconnect();
    connectKit();
    EXPECT_EQ(addressMode()->currentText(), "USB #3");
}

TEST_F(KitPage, FailingAddressWriteIsReported)
{
    start(kitScenario(158000121, devKit, QStringLiteral("[faults]\nconfig_write_fails = yes\n")));
    connectKit();
    zktest::SeenBox asked;
    zktest::SeenBox failed;
    // Two boxes follow each other without returning to the test: the question and then the error.
    // The answer to the second is armed while the first is open, just before the click that leads
    // to it.
    zktest::whenModalInherits("QMessageBox", [&](QWidget *modal) {
        auto *question = static_cast<QMessageBox *>(modal);
        asked.shown = true;
        zktest::answerNextBox(&failed, QMessageBox::Ok);
        question->button(QMessageBox::Ok)->click();
    });
    addressMode()->setCurrentIndex(1);
    emit addressMode()->activated(1);
    EXPECT_TRUE(asked.shown);
    EXPECT_EQ(failed.title, "quillon Zirodiriz");
    EXPECT_EQ(failed.text, "Could not change USB address!");
    EXPECT_EQ(failed.icon, QMessageBox::Critical);
    EXPECT_EQ(addressMode()->currentText(), "USB #0") << "the address the kit still holds";
}

TEST_F(KitPage, DebugModeChangeReadsTheTargetAfter200Ms)
{
    start(kitScenario(158000130, devKit));
    connectKit();
    // The kit starts in mode "In", so nothing has been read yet and a part name seen later must
    // come from the mode change.
    ASSERT_EQ(mcu(0), "Not Connected");
    debugMode()->setCurrentIndex(2);
    emit debugMode()->activated(2);
    EXPECT_FALSE(mcuBox()->isEnabled());
    // One millisecond short of the wait. Together with the single millisecond below it pins the
    // delay to exactly 200 ms.
    m_clock->advance(199);
    QCoreApplication::processEvents();
    EXPECT_EQ(mcu(0), "Not Connected");
    EXPECT_FALSE(mcuBox()->isEnabled());
    m_clock->advance(1);
    // The due read still needs the event loop to run, so advancing the clock is not enough by
    // itself.
    EXPECT_TRUE(processUntil([&] { return mcu(0) == "UVK32KP890F128"; })) << mcu(0).toStdString();
    EXPECT_TRUE(mcuBox()->isEnabled());
}

TEST_F(KitPage, RefusedDebugModeIsReported)
{
    // The fault makes the kit refuse the request that sets the debug mode, while connecting and
    // reading the board still work.
    start(kitScenario(158000131, devKit, QStringLiteral("[faults]\nnack = 0x0303\n")));
    connectKit();
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    debugMode()->setCurrentIndex(1);
    emit debugMode()->activated(1);
    EXPECT_EQ(seen.title, "Error setting debug mode");
    EXPECT_EQ(seen.text, "An error was encountered trying to set the debug mode.");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    // Five times the usual delay of 200 ms: a target read started in spite of the refusal would
    // have happened by now.
    m_clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mcuBox()->isEnabled());
    EXPECT_EQ(debugMode()->currentText(), "Out");
}

TEST_F(KitPage, RecoveryEntryFollowsTheKitsName)
{
    struct Case
    {
        const char *board;
        bool shown;
    };
    quint32 serial = 158000140;
    // Only the first of these boards brings up the recovery entry. The other two show that
    // connecting a kit is not enough.
    for (const Case &c : {Case{"0x4999", true}, Case{"0x5920", false}, Case{"0x4121", false}}) {
        start(kitScenario(++serial, QStringLiteral("board_id = %1\n").arg(c.board)));
        connectKit();
        ASSERT_FALSE(m_recovery->isEmpty());
        EXPECT_EQ(m_recovery->last().at(0).toBool(), c.shown) << c.board;
        // A disconnect has to end with the entry hidden, also for the board that showed it.
        m_connection->jlinkDisconnect();
        EXPECT_FALSE(m_recovery->last().at(0).toBool()) << c.board;
        TearDown();
    }
}

TEST_F(KitPage, StandAloneProbeReadsTheTargetOnly)
{
    start(QStringLiteral("[probe]\nserial = 158000150\nusb_address = 0\nattached = target\n"));
    // connectKit() cannot be used here, because it requires a kit and this probe has only a target
    // attached: the link is open, but no kit is connected.
    m_connection->jlinkConnect();
    ASSERT_TRUE(m_connection->isOpen());
    ASSERT_FALSE(m_connection->isKitConnected());
    EXPECT_EQ(board(0), "Not Connected");
    EXPECT_EQ(debugMode()->currentText(), "Off");
    EXPECT_FALSE(debugMode()->isEnabled());
    // With no kit in between there is no debug mode to set, and the target is read while
    // connecting.
    EXPECT_EQ(mcu(0), "UVK32KP890F128");
    EXPECT_TRUE(mcuBox()->isEnabled());
    EXPECT_TRUE(m_targetRead->last().at(0).toBool());
    EXPECT_FALSE(installButton()->isEnabled());
}

TEST_F(KitPage, RefreshReadsTheTargetAgainAfter200Ms)
{
    start(QStringLiteral("[probe]\nserial = 158000151\nusb_address = 0\nattached = target\n"));
    m_connection->jlinkConnect();
    // The signal carries the same value before and after a refresh, so only a higher count proves
    // a new read.
    const int reads = m_targetRead->count();
    m_page->refresh();
    // The old target data is switched off at once and stays off until the delayed read has
    // finished.
    EXPECT_FALSE(mcuBox()->isEnabled());
    m_clock->advance(200);
    EXPECT_TRUE(processUntil([&] { return m_targetRead->count() > reads; }));
    EXPECT_TRUE(mcuBox()->isEnabled());
}

// The firmware folder of the studio with the packages of the update check's tests.
struct UpdateCase
{
    const char *name;
    const char *kit;     // extra kit keys
    QStringList files;   // below kits/firmware/
    const char *offered; // below kits/firmware/, empty for no offer
};

// The test framework finds this by its name and argument type and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const UpdateCase &c, std::ostream *os) { *os << c.name; }

// Adds the table's row to the fixture. Each row runs with a fresh object of this class.
class UpdateCheck : public KitPage, public testing::WithParamInterface<UpdateCase>
{};

TEST_P(UpdateCheck, OffersTheNewestPackageOnce)
{
    // Static, because each row gets a new fixture object while the page's memory of kits lasts for
    // the process. Counting on gives the rows the serial numbers 158000201, 158000202 and so on,
    // so no offer is held back because of an earlier row.
    static quint32 serial = 158000200;
    const UpdateCase &c = GetParam();
    // Package k installs the file pk.bin, so the kit shows which package was installed.
    for (int k = 0; k < c.files.size(); ++k)
        writePackage(m_studio.installDir() + QStringLiteral("kits/firmware/") + c.files.at(k),
                     QByteArray("p") + QByteArray::number(k) + ".bin");
    start(kitScenario(++serial, QLatin1String(c.kit)));
    if (QLatin1String(c.offered).isEmpty()) {
        EXPECT_TRUE(opensNoBox([this] { connectKit(); }));
        return;
    }
    zktest::SeenBox offer;
    // The box is read before the click, since it closes with it. connectKit() stays blocked until
    // this handler has answered.
    zktest::whenModalInherits("QMessageBox", [&](QWidget *modal) {
        auto *question = static_cast<QMessageBox *>(modal);
        offer.shown = true;
        offer.title = question->windowTitle();
        offer.text = question->text();
        offer.standardButtons = question->standardButtons();
        question->button(QMessageBox::No)->click();
    });
    connectKit();
    ASSERT_TRUE(offer.shown);
    EXPECT_EQ(offer.title, "quillon Zirodiriz");
    EXPECT_EQ(offer.text, "A newer firmware for this kit is available, do you wish to install it?");
    EXPECT_EQ(offer.standardButtons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_FALSE(kitHasFile(QStringLiteral("\\appl\\new.bin")));

    // The same kit again in this run: no second offer.
    m_connection->jlinkDisconnect();
    EXPECT_TRUE(opensNoBox([this] { connectKit(); }));
}

// 0x1203 is 1v2p3. Patch 10 beats 3 because patches compare as numbers. In "12v0p0" the pattern
// leaves only the last digit as the major version, giving 2v0p0: older than 0x3000, newer than
// 1v2p3. Rows without a firmware version use the default 2v1p3, which 3v0p0 and 2V2P0 both beat.
// With equal versions the DK5155 folder comes before DK5175, whatever the order in which the files
// were written.
INSTANTIATE_TEST_SUITE_P(Table, UpdateCheck,
                         testing::Values(UpdateCase{"patchTenIsNewerThanPatchThree",
                                                    "board_id = 0x4120\nfirmware_version = 0x1203\n",
                                                    {QStringLiteral("STK5170/S4414_STK5170_1v2p3.qxz"),
                                                     QStringLiteral("STK5170/S4414_STK5170_1v2p10.qxz")},
                                                    "STK5170/S4414_STK5170_1v2p10.qxz"},
                                         UpdateCase{"equalVersionIsNoOffer",
                                                    "board_id = 0x4120\nfirmware_version = 0x1203\n",
                                                    {QStringLiteral("STK5170/S4414_STK5170_1v2p3.qxz")},
                                                    ""},
                                         UpdateCase{"greedyMajorTakesTheLastDigit",
                                                    "board_id = 0x4120\nfirmware_version = 0x3000\n",
                                                    {QStringLiteral("STK5170/S4414_x_12v0p0.qxz")},
                                                    ""},
                                         UpdateCase{"greedyMajorOfTwelveIsTwo",
                                                    "board_id = 0x4120\nfirmware_version = 0x1203\n",
                                                    {QStringLiteral("STK5170/S4414_x_12v0p0.qxz")},
                                                    "STK5170/S4414_x_12v0p0.qxz"},
                                         UpdateCase{"otherPrefixIsNotOffered",
                                                    "board_id = 0x4120\nfirmware_version = 0x1203\n",
                                                    {QStringLiteral("STK5170/S4410_STK5170_9v0p0.qxz")},
                                                    ""},
                                         UpdateCase{"starterKitUvqHasNoPackages",
                                                    "board_id = 0x5920\nfirmware_version = 0x1203\n",
                                                    {QStringLiteral("STK5170/S4414_STK5170_9v0p0.qxz")},
                                                    ""},
                                         UpdateCase{"earlierFolderWinsAVersionTie",
                                                    "board_id = 0x5121\nvariant = 1\n",
                                                    {QStringLiteral("DK5175/S4412_DK5175_3v0p0.qxz"),
                                                     QStringLiteral("DK5155/S4412_DK5155_3v0p0.qxz")},
                                                    "DK5155/S4412_DK5155_3v0p0.qxz"},
                                         UpdateCase{"patternIgnoresCase",
                                                    "board_id = 0x5121\nvariant = 1\n",
                                                    {QStringLiteral("DK5165/s4412_dk5165_2V2P0.qxz")},
                                                    "DK5165/s4412_dk5165_2V2P0.qxz"},
                                         UpdateCase{"noFirmwareFolderForTheKit", "board_id = 0x4321\n", {}, ""}),
                         [](const testing::TestParamInfo<UpdateCase> &paramInfo) {
                             // Becomes part of the test's name, so it has to be unique in the
                             // table and made of letters, digits and underscores only.
                             return std::string(paramInfo.param.name);
                         });

TEST_F(KitPage, NoInstallsNothingAndYesInstallsAndReadsTheBoardAgain)
{
    // 2v2p0 is newer than the kit's 2v1p3, so both kits of this test get the offer.
    writePackage(m_studio.installDir() + QStringLiteral("kits/firmware/DK5175/S4412_DK5175_2v2p0.qxz"));
    start(kitScenario(158000310, devKit));
    zktest::SeenBox declined;
    zktest::answerNextBox(&declined, QMessageBox::No);
    connectKit();
    EXPECT_TRUE(declined.shown);
    EXPECT_FALSE(kitHasFile(QStringLiteral("\\appl\\new.bin")));
    EXPECT_TRUE(kitHasFile(QStringLiteral("\\appl\\old.bin")));

    // Another kit (another J-Link serial number) gets its own offer.
    TearDown();
    start(kitScenario(158000311, devKit));
    zktest::SeenBox accepted;
    // The installation runs to its end inside connectKit(), so the kit's files can be checked
    // directly after it.
    zktest::answerNextBox(&accepted, QMessageBox::Yes);
    connectKit();
    EXPECT_TRUE(accepted.shown);
    EXPECT_TRUE(kitHasFile(QStringLiteral("\\appl\\new.bin")));
    EXPECT_EQ(board(0), "UVK32 Development Kit");
    // The package brings one application file, and the version read again is still the one from
    // the scenario.
    EXPECT_EQ(board(3), "2v1p3b17");
    // No install dialog may stay behind as a child of the page once the installation is over.
    EXPECT_TRUE(m_page->findChildren<InstallDialog *>().isEmpty());
}

TEST_F(KitPage, InstallButtonInstallsThePackageAndReadsTheBoardAgain)
{
    start(kitScenario(158000320, devKit));
    connectKit();
    // Lies outside the firmware folder, so connecting offers nothing and only the button can
    // install it.
    packagePath()->setText(writePackage(m_scratch.filePath(QStringLiteral("mine.qxz"))));
    auto *kitName = qobject_cast<QLabel *>(cell(QStringLiteral("Board Information"), 0, 1));
    // The kit's name is the same before and after the installation. Overwriting the label makes
    // the second board read visible.
    kitName->setText(QStringLiteral("stale"));
    installButton()->click();
    EXPECT_TRUE(kitHasFile(QStringLiteral("\\appl\\new.bin")));
    EXPECT_EQ(kitName->text(), "UVK32 Development Kit");
}

TEST_F(KitPage, DamagedPackageShowsTheErrorBoxAndLeavesTheKitAsItWas)
{
    start(kitScenario(158000322, devKit));
    connectKit();
    packagewriter::Entry entry = packagewriter::compressed("new.bin", "\\COMMON\\appl", QByteArray(3000, 'n'));
    QByteArray payload = packagewriter::deflate(entry.data);
    // One flipped bit in the middle of the compressed data. The package can still be opened, and
    // the damage has to be found in its contents.
    payload[payload.size() / 2] = char(payload.at(payload.size() / 2) ^ 0x01);
    entry.payload = payload;
    const QString path = m_scratch.filePath(QStringLiteral("damaged.qxz"));
    ASSERT_TRUE(packagewriter::writeFile(path, packagewriter::applicationPackage("5121B\n", {entry})));
    packagePath()->setText(path);
    // A copy, so that the comparison below is against the files as they were before the click.
    const auto before = m_kit->boardController().files().entries();
    zktest::SeenBox seen;
    zktest::answerBoxWhenShown(&seen);
    installButton()->click();
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(seen.text, "Inconsistent package.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(m_kit->boardController().files().entries() == before);
    EXPECT_FALSE(kitHasFile(QStringLiteral("\\appl\\new.bin")));
    EXPECT_TRUE(m_page->findChildren<InstallDialog *>().isEmpty());
}

TEST_F(KitPage, InstallWithoutAPackageAsksForOne)
{
    start(kitScenario(158000321, devKit));
    connectKit();
    // A page starts from the stored package path, so the field is cleared instead of being taken
    // as empty.
    packagePath()->clear();
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    installButton()->click();
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(seen.text, "No File Selected.\nPlease select a file to flash.");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

TEST_F(KitPage, PackageThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString fifo = m_scratch.filePath(QStringLiteral("pipe.qxz"));
    // Opening a FIFO for reading blocks until someone writes to it. The page has to look at the
    // kind of file first, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Three kinds of path that share one message: a FIFO, a folder and a name that does not exist.
    for (const QString &path : {fifo, m_scratch.path(), m_scratch.filePath(QStringLiteral("missing.qxz"))}) {
        // The serial number can stay the same in each round, as there are no packages here that
        // could be offered.
        start(kitScenario(158000330, devKit));
        connectKit();
        packagePath()->setText(path);
        zktest::SeenBox seen;
        zktest::answerNextBox(&seen, QMessageBox::Ok);
        installButton()->click();
        EXPECT_EQ(seen.text, QStringLiteral("Failed to open file:\n") + path);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        TearDown();
    }
}

TEST_F(KitPage, OfferedPackageThatIsNoRegularFileIsRefusedAtOnce)
{
    // The folder listing takes folders too (FIFOs and devices only with the system entries it leaves out).
    const QString folder = m_studio.installDir() + QStringLiteral("kits/firmware/DK5155/S4412_DK5155_7v0p0.qxz");
    // A folder named like a package of version 7v0p0, newer than the kit's 2v1p3, so it gets as
    // far as the offer.
    ASSERT_TRUE(QDir().mkpath(folder));
    start(kitScenario(158000340, devKit));
    zktest::SeenBox offer;
    zktest::SeenBox refused;
    zktest::whenModalInherits("QMessageBox", [&](QWidget *modal) {
        auto *question = static_cast<QMessageBox *>(modal);
        offer.shown = true;
        // The refusal follows the click on Yes directly, so its answer is armed first.
        zktest::answerNextBox(&refused, QMessageBox::Ok);
        question->button(QMessageBox::Yes)->click();
    });
    connectKit();
    ASSERT_TRUE(offer.shown);
    EXPECT_EQ(refused.title, "quillon Zirodiriz");
    EXPECT_EQ(refused.text, QStringLiteral("Failed to open file:\n") + folder);
    EXPECT_EQ(refused.icon, QMessageBox::Warning);
}

TEST_F(KitPage, BrowseStoresTheChosenPackage)
{
    // The kit is never connected in this test: choosing a package works without one, and no offer
    // can interfere.
    const QString package = m_studio.addFile(QStringLiteral("kits/firmware/DK5155/S4412_DK5155_1v0p0.qxz"));
    start(kitScenario(158000350, devKit));
    zktest::SeenFileDialog seen;
    zktest::answerNextFileDialog(package, &seen);
    qobject_cast<QPushButton *>(cell(QStringLiteral("Update Kit"), 1, 1))->click();
    EXPECT_EQ(seen.title, "Update Kit");
    // Canonical paths compare equal even if one side has a trailing slash or goes through a
    // symbolic link.
    EXPECT_EQ(QDir(seen.directory).canonicalPath(), QDir(firmwareDir()).canonicalPath());
    EXPECT_EQ(seen.nameFilters, QStringList{"Firmware Packages (*.qxz)"});
    EXPECT_EQ(packagePath()->text(), package);
    EXPECT_EQ(readCommanderSetting(QStringLiteral("Paths/qxzfile")).toString(), package);

    // A new page starts from the stored path; a cancelled dialog changes nothing.
    TearDown();
    start(kitScenario(158000351, devKit));
    EXPECT_EQ(packagePath()->text(), package);
    zktest::rejectNextFileDialog();
    qobject_cast<QPushButton *>(cell(QStringLiteral("Update Kit"), 1, 1))->click();
    EXPECT_EQ(packagePath()->text(), package);
}

} // namespace
