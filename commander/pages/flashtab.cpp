/*
 * Programs a binary file into the target, sets or removes its flash write protection, and locks or
 * unlocks debug access. Two separate signals drive the buttons: the kit's presence enables
 * unlocking, the target's presence enables the rest, and a running flashing turns them all off
 * through applyButtonState. Once a target is reported, its identity sets the limits and steps of
 * the address boxes. Flashing itself is handed to m_flashing, which gets the opened file and the
 * options, while the protection and lock actions call the flash or kit functions directly and
 * report the result in a message box.
 */
#include "commander/pages/flashtab.h"

#include "commander/clock/clock.h"
#include "commander/flash/flashctl.h"
#include "commander/flash/hexspinbox.h"
#include "commander/identity/mcuinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "commander/kitproto/qxlink_commands.h"
#include "commander/pages/pagefile.h"
#include "commander/pages/pageflashing.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The boxes work with int values, and this limit fits one, so the later cast to quint32 cannot
// meet a negative or cut-off address.
constexpr int StartAddressMaximum = 0x20000000;
// The limit of both protection boxes until a target reports its real flash size.
constexpr int ProtectionMaximum = 0x20000;
constexpr int DefaultStep = 512;
// The stop box names the end of the range: its last word lies 4 bytes below.
constexpr quint64 WordBytes = 4;
constexpr int LockResetType = 2;

QString title() { return QStringLiteral("quillon Zirodiriz"); }

// The program's own settings: the last flashed file.
const char Organization[] = "Vorsande";
const char Application[] = "quillon Zirodiriz";
const char BinaryFileKey[] = "Paths/binfile";

// With nothing stored yet this gives an empty string, which leaves the file box empty, and
// startFlashing then asks for a file.
QString storedBinaryPath()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(Organization),
                       QLatin1String(Application));
    return settings.value(QLatin1String(BinaryFileKey)).toString();
}

void storeBinaryPath(const QString &path)
{
    // Scope, format and both names must match those in storedBinaryPath, or the path would be
    // written to one settings file and looked up in another.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(Organization),
                       QLatin1String(Application));
    settings.setValue(QLatin1String(BinaryFileKey), path);
}

HexSpinBox *hexBox(int maximum, int step)
{
    auto *box = new HexSpinBox;
    box->setRange(0, maximum);
    box->setSingleStep(step);
    return box;
}

QPushButton *button(const QString &text, const QString &toolTip = QString())
{
    auto *result = new QPushButton(text);
    result->setToolTip(toolTip);
    return result;
}

QCheckBox *checkBox(const QString &text, const QString &toolTip)
{
    auto *result = new QCheckBox(text);
    result->setToolTip(toolTip);
    return result;
}

} // namespace

FlashTab::FlashTab(ConnectionManager *connection, QWidget *parent) :
    QWidget(parent), m_connection(connection), m_flashing(new PageFlashing(connection, this))
{
    auto *flashBox = new QGroupBox(tr("Flash UVK32"));
    flashBox->setToolTip(tr("Utility for flashing the internal flash on UVK32 devices."));
    auto *flashGrid = new QGridLayout(flashBox);
    flashGrid->setColumnStretch(0, 1);
    flashGrid->addWidget(new QLabel(tr("Binary File")), 0, 0);
    m_fileEdit = new QLineEdit(storedBinaryPath());
    flashGrid->addWidget(m_fileEdit, 1, 0, 1, 5);
    auto *browse = button(tr("Browse..."), tr("Browse the file system for binary files (.bin) to flash to the UVK32."));
    flashGrid->addWidget(browse, 1, 5);
    flashGrid->addWidget(new QLabel(tr("Flash start address:")), 2, 1);
    m_startAddress = hexBox(StartAddressMaximum, DefaultStep);
    m_startAddress->setValue(0);
    m_startAddress->setToolTip(tr("The address to start flashing from."));
    flashGrid->addWidget(m_startAddress, 2, 2);
    m_reset = checkBox(tr("Reset UVK32 after flashing"),
                       tr("Check this button if you wish to reset the UVK32 after flashing. This will start the "
                          "flashed program."));
    flashGrid->addWidget(m_reset, 2, 3);
    m_verify = checkBox(tr("Verify upload"), tr("Check this button if you wish to verify that the contents of the "
                                                "UVK32 flash matches the binary file after flashing."));
    m_verify->setChecked(true);
    flashGrid->addWidget(m_verify, 2, 4);
    m_flashButton = button(tr("Flash UVK32"), tr("This button starts the flashing process."));
    flashGrid->addWidget(m_flashButton, 2, 5);

    auto *protectBox = new QGroupBox(tr("Flash Erase/Write Protection"));
    auto *protectGrid = new QGridLayout(protectBox);
    protectGrid->setColumnStretch(0, 1);
    protectGrid->addWidget(new QLabel(tr("Write protect flash range")), 0, 0);
    m_protectStart = hexBox(ProtectionMaximum, DefaultStep);
    protectGrid->addWidget(m_protectStart, 0, 1);
    protectGrid->addWidget(new QLabel(tr("->")), 0, 2);
    m_protectStop = hexBox(ProtectionMaximum, DefaultStep);
    protectGrid->addWidget(m_protectStop, 0, 3);
    m_protectButton = button(tr("Protect"), tr("By pressing this button the address range defined while by "
                                               "protected from erasing/writing."));
    protectGrid->addWidget(m_protectButton, 0, 4);
    m_lockMain = checkBox(tr("Lock Main Flash"), tr("Check this box to write/erase protect the entire main flash."));
    protectGrid->addWidget(m_lockMain, 1, 1);
    m_lockUserPage =
        checkBox(tr("Lock User Page"), tr("Check this box to write/erase protect user page of the flash."));
    protectGrid->addWidget(m_lockUserPage, 1, 3);
    m_removeButton =
        button(tr("Remove Protection"), tr("This button removes all erase/write protection of the flash."));
    protectGrid->addWidget(m_removeButton, 1, 4);

    auto *debugBox = new QGroupBox(tr("Debug Lock Tools"));
    auto *debugGrid = new QGridLayout(debugBox);
    debugGrid->setColumnStretch(0, 1);
    debugGrid->addWidget(new QLabel(tr("The unlock function only works using Vorsande kits.")), 0, 0, 1, 3);
    debugGrid->addWidget(new QLabel(tr("Unlocking the chip will erase all data on flash and SRAM.")), 1, 0, 1, 3);
    m_lockButton = button(tr("Lock debug access"));
    debugGrid->addWidget(m_lockButton, 2, 1);
    m_unlockButton = button(tr("Unlock debug access"));
    debugGrid->addWidget(m_unlockButton, 2, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(flashBox);
    layout->addWidget(protectBox);
    layout->addWidget(debugBox);
    layout->addStretch();

    connect(browse, &QPushButton::clicked, this, &FlashTab::browseFilesForFlash);
    connect(m_flashButton, &QPushButton::clicked, this, &FlashTab::startFlashing);
    connect(m_protectButton, &QPushButton::clicked, this, &FlashTab::writeLockBits);
    connect(m_removeButton, &QPushButton::clicked, this, &FlashTab::removeProtection);
    connect(m_lockButton, &QPushButton::clicked, this, &FlashTab::lockChip);
    connect(m_unlockButton, &QPushButton::clicked, this, &FlashTab::unlockChip);
    // Both boxes lead to updateRanges. When that raises the stop box, the box signals again and
    // the method runs once more with the same minimum, which changes nothing, so the loop ends.
    connect(m_protectStart, QOverload<int>::of(&QSpinBox::valueChanged), this, &FlashTab::updateRanges);
    connect(m_protectStop, QOverload<int>::of(&QSpinBox::valueChanged), this, &FlashTab::updateRanges);
    // Connected to clicked, which reports the user's clicks only: code that sets these boxes with
    // setChecked has to call the handler itself.
    connect(m_lockMain, &QCheckBox::clicked, this, &FlashTab::lockCheckBoxHandler);
    connect(m_lockUserPage, &QCheckBox::clicked, this, &FlashTab::lockCheckBoxHandler);
    if (m_connection)
        connect(m_connection, &ConnectionManager::jlinkStateChange, this, &FlashTab::jlinkStateChange);
    connect(m_flashing, &PageFlashing::runningChanged, this, &FlashTab::applyButtonState);
    // Both presence flags start false, so every action button is off until the first signals
    // arrive. Browsing stays possible without a target.
    applyButtonState();
}

bool FlashTab::isFlashing() const { return m_flashing->isRunning(); }

void FlashTab::applyButtonState()
{
    // Nothing else touches the target while a flashing's worker may still run.
    const bool idle = !isFlashing();
    // Unlocking goes through the kit and depends on it alone, so the button is usable when the
    // target could not be read. The other actions need a target that has been reported as
    // connected.
    m_unlockButton->setEnabled(m_kitPresent && idle);
    for (QPushButton *target : {m_flashButton, m_protectButton, m_removeButton, m_lockButton})
        target->setEnabled(m_targetPresent && idle);
}

void FlashTab::jlinkStateChange(bool, bool kit)
{
    // Only the kit flag changes here. Whether a target is present arrives separately through
    // uvk32Connected, so m_targetPresent is left as it is.
    m_kitPresent = kit;
    applyButtonState();
}

void FlashTab::uvk32Connected(bool connected)
{
    m_targetPresent = connected;
    McuInfo info;
    // Unknown sizes leave the boxes as they were.
    if (connected && info.update() && info.isValid()) {
        // The flash size is counted in units of 1024 bytes: a size of 128 gives 131072, or
        // 0x20000, as the upper limit of the protection boxes.
        const int flashBytes = info.flashSize() * 1024;
        const int pageSize = info.pageSize();
        for (HexSpinBox *box : {m_protectStart, m_protectStop}) {
            box->setRange(0, flashBytes);
            box->setSingleStep(pageSize);
        }
        // Only the step follows the page size, so the arrows move by whole pages. The range of the
        // start address is not narrowed to the target's flash.
        m_startAddress->setSingleStep(pageSize);
    }
    applyButtonState();
}

// Keeps the stop from falling below the start. With the stop at 0x1000, moving the start to 0x2000
// pulls the stop up to 0x2000; the two are then equal, a range writeLockBits refuses as empty.
void FlashTab::updateRanges() { m_protectStop->setMinimum(m_protectStart->value()); }

void FlashTab::lockCheckBoxHandler()
{
    // Either check box makes writeLockBits ignore the address range, so the two boxes are greyed
    // out while one of them is checked.
    const bool wholeAreas = m_lockMain->isChecked() || m_lockUserPage->isChecked();
    m_protectStart->setEnabled(!wholeAreas);
    m_protectStop->setEnabled(!wholeAreas);
}

void FlashTab::browseFilesForFlash()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Flash File"), QStringLiteral("."),
                                                      tr("Binary Files (*.bin *.binary);;All Files (*.*)"));
    if (path.isEmpty())
        return;
    m_fileEdit->setText(path);
    // Stored when a file is picked, not when it is flashed, so a path typed into the box by hand
    // is not remembered for the next run.
    storeBinaryPath(path);
}

void FlashTab::startFlashing()
{
    // The button is already off during a flashing, but this is a public slot that can also be
    // called from elsewhere.
    if (isFlashing())
        return;
    const QString path = m_fileEdit->text();
    if (path.isEmpty()) {
        QMessageBox::warning(this, title(), tr("Please select a file to flash."), QMessageBox::Ok);
        return;
    }
    std::unique_ptr<QFile> file = openPageFile(this, path, tr("Failed to open file:\n%1"));
    if (!file)
        return;
    // The file's ownership passes to m_flashing, so it can outlive this call. The options are read
    // now; later changes to the boxes do not affect the flashing that was started.
    m_flashing->run(std::move(file), m_verify->isChecked(), m_reset->isChecked(), quint32(m_startAddress->value()));
}

void FlashTab::writeLockBits()
{
    McuInfo info;
    info.update();
    // Starts as a failure, so each path that writes nothing, such as an unknown target or an empty
    // range, ends in the error message without a check of its own.
    int result = FlashctlTimeout;
    // Without the target's identity its page size and flash size are unknown: nothing is written.
    if (info.isValid()) {
        const quint32 pageSize = quint32(info.pageSize());
        if (m_lockMain->isChecked() || m_lockUserPage->isChecked()) {
            // The failure preset is dropped because at least one of the two calls below will run.
            // The user page's result is or-ed in, so its success cannot wipe out an error from
            // locking the main flash.
            result = FlashctlOk;
            if (m_lockMain->isChecked())
                result = flashctl_protect_range(0, quint32(info.flashSize()) * 1024, pageSize);
            if (m_lockUserPage->isChecked())
                result |= flashctl_lock_user_page();
        } else {
            // A start of 0x1000 and a stop of 0x2000 protect from 0x1000 up to the word at 0x1FFC.
            // With both at 0x1000 no call is made and the preset failure is reported.
            const quint64 start = quint64(m_protectStart->value());
            const quint64 stop = quint64(m_protectStop->value());
            // A stop box below start + 4 names no word after the start; it must not wrap round.
            if (stop >= start + WordBytes)
                result = flashctl_protect_range(quint32(start), quint32(stop - WordBytes), pageSize);
        }
    }
    if (result == FlashctlOk)
        QMessageBox::information(this, title(), tr("Flash is now locked."), QMessageBox::Ok);
    else
        QMessageBox::critical(this, title(), tr("An error occured while attempting to set write protection."),
                              QMessageBox::Ok);
}

void FlashTab::removeProtection()
{
    // Applies to the whole flash and passes no sizes, so unlike writeLockBits it does not read the
    // target's identity first.
    if (flashctl_unprotect_all() != 0)
        QMessageBox::critical(this, title(), tr("An error occured while attempting to remove write protection."),
                              QMessageBox::Ok);
    else
        QMessageBox::information(this, title(), tr("Flash is now writeable."), QMessageBox::Ok);
}

void FlashTab::lockChip()
{
    if (QMessageBox::warning(this, title(),
                             tr("This will disable debug access to the UVK32.\nUSE WITH CAUTION!\n\nAre you sure?"),
                             QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The result is kept until the end, because the reset and the reconnect follow whether or not
    // the lock succeeded, and the message should tell about the lock alone.
    const int result = flashctl_lock_debug();
    jlink::ProbeLibrary &probe = jlink::probeLibrary();
    // The type has to be chosen before the reset that is meant to use it. It is not set back here,
    // so the probe keeps it after this method.
    probe.setResetType(LockResetType);
    probe.reset();
    // The reconnect comes before the message box, so the page's state is not held up until the
    // user closes it.
    if (m_connection)
        m_connection->reConnect();
    if (result != 0)
        QMessageBox::warning(this, title(), tr("Could not lock chip."), QMessageBox::Ok);
    else
        QMessageBox::information(this, title(), tr("Chip successfully locked."), QMessageBox::Ok);
}

void FlashTab::unlockChip()
{
    if (QMessageBox::warning(
            this, title(),
            tr("This will permanently erase all contents on target UVK32.\nUSE WITH CAUTION!\n\nAre you sure?"),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // Zero only means that the kit accepted the request, hence the wording that the unlock is in
    // progress rather than done.
    if (qxlink_debug_unlock(0, 0) != 0)
        QMessageBox::warning(this, title(),
                             tr("Could not unlock chip.\nThis error is usually a result of not being able to "
                                "connect to the debug interface."),
                             QMessageBox::Ok);
    else
        QMessageBox::information(this, title(), tr("Chip unlock in progress."), QMessageBox::Ok);
    // The kit erases the chip meanwhile: connect again once it is done.
    ConnectionManager *connection = m_connection;
    // Also started after a failed unlock. The message boxes above block until they are closed, so
    // the 3000 ms count from that moment and not from the kit's answer.
    commander::sharedClock()->singleShot(UnlockReconnectMs, this, [connection] {
        if (connection)
            connection->reConnect();
    });
}
