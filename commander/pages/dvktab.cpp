/*
 * Shows what the connected kit and its microcontroller report, changes the kit's debug and address
 * modes and installs kit firmware. A connection change first refreshes the board box, whose debug
 * mode entry then helps decide whether the target is read for the MCU box; a kit seen for the
 * first time in the run is also compared with the firmware packages on disk. A debug mode picked
 * by the user is written to the kit at once, an address mode after a confirmation. Chosen and
 * offered packages both go through installPackage, which reads the board again once its dialog has
 * closed.
 */
#include "dvktab.h"

#include "commander/app/studiosettings.h"
#include "commander/clock/clock.h"
#include "commander/identity/boardinfo.h"
#include "commander/identity/mcuinfo.h"
#include "commander/install/installdialog.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/kitproto/qxlink_commands.h"
#include "commander/pages/pagefile.h"
#include "util/displaytext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const char title[] = "quillon Zirodiriz";
const char packageSetting[] = "Paths/qxzfile";

// Item flags of a combo box entry through its model data: the role just below the user roles.
const int ItemFlagsRole = Qt::UserRole - 1;
// Entries 0 to 3 are the USB addresses and 4 is serial number addressing. The index of an entry is
// itself the value read from and written to the kit, so the items must keep this order.
const int SerialNumberEntry = 4;

struct KitPackages
{
    quint16 board;
    // Appended to firmwareDir() as they stand, so that path has to end with a separator.
    QStringList folders;
    // Goes unescaped into the file name pattern, so it must not hold characters with a special
    // meaning in a regular expression.
    const char *prefix;
};

// Where the studio keeps each kit's firmware packages, and how their names start.
const QList<KitPackages> &kitPackages()
{
    // Built on the first call and kept, so the returned reference stays valid for the run. A board
    // without a row here is not offered updates.
    static const QList<KitPackages> table = {
        {3921, {QStringLiteral("KP8XX-STK")}, "S4410"},
        {3930, {QStringLiteral("STK5120")}, "S4414"},
        {4020, {QStringLiteral("STK5130")}, "S4410"},
        {4120, {QStringLiteral("STK5170")}, "S4414"},
        {4121, {QStringLiteral("STK5160")}, "S4414"},
        {4320, {QStringLiteral("STK5180")}, "S4414"},
        {5120, {QStringLiteral("KPXXX-DK")}, "S4407"},
        {5121, {QStringLiteral("DK5155"), QStringLiteral("DK5165"), QStringLiteral("DK5175")}, "S4412"},
    };
    return table;
}

// The grid of a box, its rows close together so the page fits the window's height.
QGridLayout *gridOf(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    grid->setColumnStretch(0, 1);
    grid->setVerticalSpacing(1);
    return grid;
}

// Packs a version into one number that sorts by major, then minor, then patch, as long as minor
// and patch stay below 1000: 1v2p10 becomes 1002010 and beats 1v2p9 with 1002009. A major of 65535
// gives more than 32 bits can hold, hence the 64-bit type.
qint64 packedVersion(qint64 major, qint64 minor, qint64 patch) { return major * 1000000 + minor * 1000 + patch; }

} // namespace

DVKTab::DVKTab(ConnectionManager *connection, QWidget *parent) : QWidget(parent), m_connection(connection)
{
    connect(m_connection, &ConnectionManager::jlinkStateChange, this, &DVKTab::jlinkStateChange);
    // The MCU box has to exist before the board box: filling the board box moves the debug mode
    // entry to Off, and that change calls enableDisableMcuInfo, which uses m_mcuBox.
    m_mcuBox = createMcuBox();
    m_boardBox = createBoardBox();
    m_updateBox = createUpdateBox();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_updateBox);
    layout->addWidget(m_boardBox);
    layout->addWidget(m_mcuBox);
    layout->addStretch(1);

    // Needs all three boxes, since it also sets the install button of the update box.
    jlinkStateChange(false, false);
}

QLabel *DVKTab::valueLabel(QGroupBox *box)
{
    auto *label = new QLabel(box);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QGroupBox *DVKTab::createMcuBox()
{
    auto *box = new QGroupBox(tr("MCU Information"), this);
    auto *grid = gridOf(box);
    const QStringList captions = {tr("Chip Type:"),  tr("Chip Revision:"), tr("Production Id:"),
                                  tr("Flash Size:"), tr("SRAM Size:"),     tr("Unique ID:")};
    // Addresses of the label members in the order of the captions, so that the loop can create
    // each label and store it in its member. A new caption needs its member at the same position
    // here.
    QLabel **values[] = {&m_chipType, &m_chipRevision, &m_productionId, &m_flashSize, &m_sramSize, &m_uniqueId};
    for (int row = 0; row < captions.size(); ++row) {
        grid->addWidget(new QLabel(captions.at(row), box), row, 0);
        *values[row] = valueLabel(box);
        grid->addWidget(*values[row], row, 1);
    }
    return box;
}

QGroupBox *DVKTab::createBoardBox()
{
    auto *box = new QGroupBox(tr("Board Information"), this);
    auto *grid = gridOf(box);
    grid->setColumnMinimumWidth(1, 160);

    m_kitName = valueLabel(box);
    m_boardNumber = valueLabel(box);
    m_boardSerial = valueLabel(box);
    m_firmwareVersion = valueLabel(box);
    m_fpgaVersion = valueLabel(box);
    m_jlinkSerial = valueLabel(box);
    m_fpgaCaption = new QLabel(tr("FPGA version:"), box);

    m_debugMode = new QComboBox(box);
    m_debugMode->addItems({tr("In"), tr("Out"), tr("MCU"), tr("Off")});
    m_debugMode->setToolTip(tr("Available debug modes:\n* In (External debugger connected to kit)\n* Out (Kit "
                               "debugger used to debug out)\n* MCU (Debug MCU on kit, debug connector disabled)\n* "
                               "Off (Disable kit debugging)"));
    m_addressMode = new QComboBox(box);
    for (int address = 0; address < SerialNumberEntry; ++address)
        m_addressMode->addItem(tr("USB #%1").arg(address));
    m_addressMode->addItem(tr("Serial Number"));
    m_addressMode->setToolTip(tr("Use this to change the address or addressing mode of the connected kit.\nHaving "
                                 "several kits using the same address may cause problems."));

    grid->addWidget(new QLabel(tr("Board:"), box), 0, 0);
    grid->addWidget(m_kitName, 0, 1);
    grid->addWidget(m_boardNumber, 1, 1);
    grid->addWidget(new QLabel(tr("Board serial number:"), box), 2, 0);
    grid->addWidget(m_boardSerial, 2, 1);
    grid->addWidget(new QLabel(tr("Firmware version:"), box), 3, 0);
    grid->addWidget(m_firmwareVersion, 3, 1);
    grid->addWidget(m_fpgaCaption, 4, 0);
    grid->addWidget(m_fpgaVersion, 4, 1);
    grid->addWidget(new QLabel(tr("JLink serial number:"), box), 5, 0);
    grid->addWidget(m_jlinkSerial, 5, 1);
    grid->addWidget(new QLabel(tr("Debug Mode:"), box), 6, 0);
    grid->addWidget(m_debugMode, 6, 1);
    grid->addWidget(new QLabel(tr("Address mode:"), box), 7, 0);
    grid->addWidget(m_addressMode, 7, 1);
    m_fpgaCaption->hide();
    m_fpgaVersion->hide();

    // The two signals differ on purpose of use: activated comes only from a choice by the user, so
    // updateBoardInfo can set both boxes without writing anything to the kit, while
    // currentIndexChanged also follows changes made from code, which keeps the MCU box in step.
    connect(m_debugMode, qOverload<int>(&QComboBox::activated), this, &DVKTab::changeDebugMode);
    connect(m_debugMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &DVKTab::enableDisableMcuInfo);
    connect(m_addressMode, qOverload<int>(&QComboBox::activated), this, &DVKTab::changeUSBAddress);

    updateBoardInfo(false);
    return box;
}

QGroupBox *DVKTab::createUpdateBox()
{
    auto *box = new QGroupBox(tr("Update Kit"), this);
    auto *grid = gridOf(box);
    m_packagePath = new QLineEdit(readCommanderSetting(QLatin1String(packageSetting)).toString(), box);
    auto *browse = new QPushButton(tr("Browse..."), box);
    m_installButton = new QPushButton(tr("Install Package"), box);
    m_installButton->setEnabled(false);
    grid->addWidget(new QLabel(tr("Installation package"), box), 0, 0);
    grid->addWidget(m_packagePath, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(m_installButton, 2, 1);
    connect(browse, &QPushButton::clicked, this, &DVKTab::browseFilesForUpdate);
    connect(m_installButton, &QPushButton::clicked, this, &DVKTab::startInstall);
    return box;
}

void DVKTab::refresh()
{
    m_mcuBox->setEnabled(false);
    refreshMcuInfoLater();
}

// Lets the calling handler return before the target is read. The read 200 ms later goes by the
// debug mode entry selected at that moment, not by the one at the time of the call.
void DVKTab::refreshMcuInfoLater()
{
    commander::clock().singleShot(200, this, [this] { refreshMcuInfo(); });
}

void DVKTab::jlinkStateChange(bool, bool kit)
{
    // Kits whose firmware has been checked for an update in this run, by J-Link serial number.
    static QSet<quint32> checkedKits;

    // Has to come before refreshMcuInfo, which decides by the debug mode entry set here.
    updateBoardInfo(kit);
    refreshMcuInfo();
    updateRecoveryEntry(kit);
    if (kit) {
        const quint32 serial = m_connection->getBoardInfo()->jlinkSerialNumber();
        if (!checkedKits.contains(serial)) {
            // Entered before the check, because the check can open dialogs whose event loop may
            // deliver another connection change. The kit then already counts as checked and the
            // question is not asked a second time.
            checkedKits.insert(serial);
            checkForUpdates();
        }
    }
    m_installButton->setEnabled(kit);
}

void DVKTab::updateRecoveryEntry(bool kit)
{
    BoardInfo *board = m_connection->getBoardInfo();
    // Anything but a connected kit with an unknown board sends false, so an earlier true does not
    // outlast the kit that caused it.
    emit recoveryEntryVisible(kit && board && board->isUnknownKit());
}

// Fills the board box from a fresh read of the kit, or resets it when there is none. The board
// revision holds a letter in its high four bits and a number in its low four: board 4120 with
// variant 1 and revision 0x12 is shown as "BRD4120B rev. B02". Serial numbers of 0 are shown as
// unknown.
void DVKTab::updateBoardInfo(bool connected)
{
    BoardInfo *board = connected ? m_connection->getBoardInfo() : nullptr;
    if (!board) {
        const QString notConnected = tr("Not Connected");
        m_kitName->setText(notConnected);
        m_boardNumber->clear();
        for (QLabel *label : {m_boardSerial, m_firmwareVersion, m_fpgaVersion, m_jlinkSerial})
            label->setText(notConnected);
        // Entry 3 is Off. Leaving the last kit's Out or MCU entry in place would make
        // refreshMcuInfo read a target although the kit is gone.
        m_debugMode->setCurrentIndex(3);
        m_debugMode->setEnabled(false);
        m_addressMode->setEnabled(false);
        return;
    }

    board->updateInfo();
    QString kitName = board->kitName();
    if (board->isBootloaderMode())
        kitName += QStringLiteral("\n(%1)").arg(tr("Bootloader mode"));
    m_kitName->setText(kitName);
    // The variant's letter comes from the kit, whatever its number: shown escaped.
    m_boardNumber->setText(QStringLiteral("BRD%1%2 rev. %3%4")
                               .arg(QStringLiteral("%1").arg(board->boardId(), 4, 10, QLatin1Char('0')),
                                    util::displayText(QChar(QLatin1Char('A').unicode() + board->variant())),
                                    QChar(QLatin1Char('A').unicode() + ((board->boardRevision() >> 4) & 0xf)),
                                    QStringLiteral("%1").arg(board->boardRevision() & 0xf, 2, 10, QLatin1Char('0'))));
    m_boardSerial->setText(board->boardSerialNumber() == 0 ? tr("Unknown")
                                                           : QStringLiteral("%1").arg(board->boardSerialNumber()));
    m_firmwareVersion->setText(QStringLiteral("%1v%2p%3b%4")
                                   .arg(board->firmwareMajor())
                                   .arg(board->firmwareMinor())
                                   .arg(board->firmwarePatch())
                                   .arg(board->firmwareBuild()));
    if (board->hasFpga()) {
        // A patch number of 255 stands for an FPGA version that is not known, so major and minor
        // are not shown either.
        m_fpgaVersion->setText(
            board->fpgaPatch() == 255
                ? tr("Unknown")
                : QStringLiteral("%1v%2p%3").arg(board->fpgaMajor()).arg(board->fpgaMinor()).arg(board->fpgaPatch()));
        m_fpgaVersion->show();
        m_fpgaCaption->show();
    } else {
        m_fpgaVersion->setText(tr("N/A"));
        m_fpgaVersion->hide();
        m_fpgaCaption->hide();
    }
    m_jlinkSerial->setText(board->jlinkSerialNumber() == 0 ? tr("Unknown")
                                                           : QStringLiteral("%1").arg(board->jlinkSerialNumber()));
    // The mode number is the index of the entry; a number past the last entry leaves the box
    // without a selection.
    m_debugMode->setCurrentIndex(int(quint16(board->debugMode())));
    m_debugMode->setEnabled(true);
    // Kept so that changeUSBAddress can put the box back when the change is cancelled or fails.
    m_storedAddressMode = kit_read_address_mode();
    m_addressMode->setCurrentIndex(m_storedAddressMode);
    m_addressMode->setEnabled(true);
    // Item flags of 0 make the serial number entry impossible to pick; 33 is Qt::ItemIsSelectable
    // (1) plus Qt::ItemIsEnabled (32), which makes it available again after a kit that lacked it.
    m_addressMode->setItemData(SerialNumberEntry, board->lacksSerialAddressing() ? 0 : 33, ItemFlagsRole);
}

void DVKTab::refreshMcuInfo()
{
    m_mcuBox->setEnabled(false);
    const int mode = m_debugMode->currentIndex();
    // The target is read when the kit debugs out (1) or debugs its own MCU (2), or when the open
    // connection is a debugger that is no kit, in which case the mode entry does not matter. A kit
    // set to In or Off is not asked.
    if (mode == 1 || mode == 2 || (m_connection->isOpen() && !m_connection->isKitConnected())) {
        updateMcuInfo(true);
        m_mcuBox->setEnabled(true);
    } else {
        updateMcuInfo(false);
    }
}

// With `read` false the labels are only reset and uvk32Connected(false) is sent. With `read` true
// the signal carries true even if the target gave no valid data; only the labels tell these two
// outcomes apart.
void DVKTab::updateMcuInfo(bool read)
{
    QLabel *const labels[] = {m_chipType, m_chipRevision, m_productionId, m_flashSize, m_sramSize, m_uniqueId};
    if (!read) {
        for (QLabel *label : labels)
            label->setText(tr("Not Connected"));
        emit uvk32Connected(false);
        return;
    }
    McuInfo mcu(this);
    mcu.update();
    if (mcu.isValid()) {
        m_chipType->setText(mcu.partName());
        // The major revision is shown as a number and the minor as a letter counted from A: 1 and
        // 3 give "1D".
        m_chipRevision->setText(QStringLiteral("%1%2")
                                    .arg(mcu.revisionMajor())
                                    .arg(QChar(QLatin1Char('A').unicode() + mcu.revisionMinor())));
        m_productionId->setText(QStringLiteral("%1").arg(mcu.productionRevision()));
        m_flashSize->setText(tr("%1 kB").arg(mcu.flashSize()));
        m_sramSize->setText(tr("%1 kB").arg(mcu.sramSize()));
        m_uniqueId->setText(QStringLiteral("0x%1").arg(mcu.uniqueId(), 16, 16, QLatin1Char('0')));
    } else {
        for (QLabel *label : labels)
            label->setText(tr("Not Connected"));
    }
    emit uvk32Connected(true);
    m_mcuBox->setEnabled(true);
}

// Judges by the entry alone. For a debugger that is no kit the entry is Off, and refreshMcuInfo
// enables the box afterwards.
void DVKTab::enableDisableMcuInfo(int index) { m_mcuBox->setEnabled(index == 1 || index == 2); }

void DVKTab::changeDebugMode(int index)
{
    // The new entry has already enabled the box through enableDisableMcuInfo, so it is greyed
    // again until the target has been read in the new mode. Running the event loop here lets that
    // show before the kit is written to.
    m_mcuBox->setEnabled(false);
    QCoreApplication::processEvents();
    if (qxlink_set_debug_mode(0, 0, uint16_t(index)) == 0) {
        refreshMcuInfoLater();
        return;
    }
    QMessageBox::warning(this, tr("Error setting debug mode"),
                         tr("An error was encountered trying to set the debug mode."), QMessageBox::Ok);
}

void DVKTab::changeUSBAddress(int index)
{
    QString text = index == SerialNumberEntry ? tr("Are you sure you want to change to serial number addressing?")
                                              : tr("Are you sure you want to change to USB address %1?").arg(index);
    text += tr("\nNote: This will only take effect after power-cycling the debugger.");
    const QMessageBox::StandardButton answer =
        QMessageBox::information(this, QLatin1String(title), text, QMessageBox::Ok | QMessageBox::Cancel);
    // The kit is written to only after OK, as the second operand is not evaluated otherwise. A
    // cancelled question and a failed write both go on to the reset below, and only the failed
    // write gets an error message. The reset does not emit activated, so it does not ask again.
    if (answer == QMessageBox::Ok && kit_write_address_mode(index) == 0) {
        m_storedAddressMode = index;
        return;
    }
    // Nothing was set: the box shows what the kit holds.
    m_addressMode->setCurrentIndex(m_storedAddressMode);
    if (answer == QMessageBox::Ok)
        QMessageBox::critical(this, QLatin1String(title), tr("Could not change USB address!"), QMessageBox::Ok);
}

void DVKTab::browseFilesForUpdate()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Update Kit"), firmwareDir(), tr("Firmware Packages (*.qxz)"));
    if (path.isEmpty())
        return;
    m_packagePath->setText(path);
    // createUpdateBox puts this path into the field the next time the page is built. A path typed
    // into the field by hand is installed but not stored.
    writeCommanderSetting(QLatin1String(packageSetting), path);
}

void DVKTab::startInstall()
{
    if (m_packagePath->text().isEmpty()) {
        QMessageBox::warning(this, QLatin1String(title), tr("No File Selected.\nPlease select a file to flash."),
                             QMessageBox::Ok);
        return;
    }
    installPackage(m_packagePath->text());
}

void DVKTab::installPackage(const QString &path)
{
    // Declared before the dialog, which works on the bare pointer, so that the file is destroyed
    // after it.
    const std::unique_ptr<QFile> file = openPageFile(this, path, tr("Failed to open file:\n%1"));
    if (!file)
        return;
    InstallDialog dialog(file.get(), m_connection, this);
    dialog.exec();
    // Done whatever the dialog's result, since the versions on the page may no longer match the
    // kit.
    updateBoardInfo(true);
    file->close();
}

void DVKTab::checkForUpdates()
{
    BoardInfo *board = m_connection->getBoardInfo();
    if (!board || board->isBootloaderMode())
        return;
    board->updateInfo();
    // The casts keep the three parts from being negative, which would break the order of the
    // packed numbers.
    const qint64 current = packedVersion(quint16(board->firmwareMajor()), quint16(board->firmwareMinor()),
                                         quint16(board->firmwarePatch()));
    const auto &table = kitPackages();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [board](const KitPackages &kit) { return kit.board == board->boardId(); });
    if (row == table.end() || firmwareDir().isEmpty())
        return;

    // Greedy and unanchored: the first ".*" leaves only the last digit before the "v" to the major version.
    const QRegularExpression pattern(
        QStringLiteral("%1.*(\\d+)v(\\d+)p(\\d+).*\\.qxz$").arg(QLatin1String(row->prefix)),
        QRegularExpression::CaseInsensitiveOption);
    // Starting from the installed version means that an equal or older package is not offered.
    // Only a strictly higher one replaces the best so far, so of two packages with the same
    // version the first one found stays.
    qint64 best = current;
    QString offered;
    for (const QString &folder : row->folders) {
        const QDir dir(firmwareDir() + folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.qxz")})) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (!match.hasMatch())
                continue;
            // S4414-1v2p10b7.qxz gives 1, 2 and 10, packed as 1002010; the build number after the
            // patch takes no part in the comparison.
            const qint64 version = packedVersion(match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                                                 match.captured(3).toLongLong());
            if (version > best) {
                best = version;
                offered = dir.filePath(name);
            }
        }
    }
    if (offered.isEmpty())
        return;
    const QMessageBox::StandardButton answer = QMessageBox::information(
        this, QLatin1String(title), tr("A newer firmware for this kit is available, do you wish to install it?"),
        QMessageBox::Yes | QMessageBox::No);
    // Installs the found file directly, leaving the path field and the stored setting as they are.
    if (answer == QMessageBox::Yes)
        installPackage(offered);
}
