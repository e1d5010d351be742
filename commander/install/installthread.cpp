/*
 * Runs one firmware install from the package file to the result on the kit. run() reads the board
 * identity, opens its own stream on the file and hands it to install(), which goes through the
 * whole package before it changes anything on the kit. It then branches on the package kind and
 * the mode the kit is in, to installFiles() or upgradeBootloader(). Each step that fails reports
 * its own error and returns false or a negative number, so callers just return and add no second
 * message. m_progress carries the bar position through all steps, and resetKit() drops and reopens
 * the shared connection on the way.
 */
#include "commander/install/installthread.h"

#include "commander/clock/clock.h"
#include "commander/identity/boardinfo.h"
#include "commander/install/packagecheck.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/kitproto/qxlink_commands.h"
#include "commander/package/qcf.h"

#include <QFile>

#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The name of entry 0 is compared with these two to tell the package kinds apart; any other name
// is refused.
const char *const ApplicationKind = "appl.typ";
const char *const BootKind = "boot.typ";
// Serves both as the name entry 1 of a boot package must have and as the name of the temporary
// copy on the kit.
const char *const BootImage = "boot.bin";
const char *const BootSetFile = "\\boot.set";
const char *const ApplicationFolder = "\\appl";
// A kit listed with this serial number cannot be recognised by it; see probeConflict().
constexpr quint32 InvalidListedSerial = 0xFFFFFFFFu;
constexpr qint64 BootWaitMs = 20000;
constexpr qint64 DisconnectWaitMs = 500;
// resetKit() counts four presence checks to one of its steps, so with 250 ms a step is about one
// second. A change here alters every timeout passed to resetKit().
constexpr qint64 PresenceStepMs = 250;
constexpr qint64 SettleWaitMs = 1000;

// A buffer for an image whose length was found plausible; empty on allocation failure.
bool makeBuffer(std::vector<uint8_t> *buffer, uint32_t length)
{
    try {
        // A zero length still gets one byte, so data() gives a real address to pass to the extract
        // call.
        buffer->assign(length > 0 ? length : 1, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Closes the stream on every way out of its scope, an exception included. It owns the stream, so
// it must not be copied: two copies would close it twice.
struct StreamCloser
{
    std::FILE *stream;
    ~StreamCloser()
    {
        if (stream)
            std::fclose(stream);
    }
};

} // namespace

// Both pointers are kept, not owned, and must outlive the run. A null file ends in an error
// message, but the connection is used without a test.
InstallThread::InstallThread(QFile *file, ConnectionManager *connection) : m_connection(connection), m_file(file) {}

void InstallThread::addProgress(double amount) { setProgress(m_progress + amount); }

// The position is kept as a double because many steps add less than 1; summed as integers they
// would be lost. Listeners get it cut to a whole number, so 6.7 shows as 6.
void InstallThread::setProgress(double value)
{
    m_progress = value;
    emit updateProgress(int(m_progress));
}

// When run() executes in the worker thread, Qt queues these signals to the dialog's objects, which
// live in another thread. When run() is called directly, default connections to objects of the
// calling thread run at once.
void InstallThread::label(const QString &text) { emit updateLabel(text); }

// Reports and nothing more: the caller still has to return.
void InstallThread::error(const QString &text) { emit errorEncountered(text); }

void InstallThread::run()
{
    // An exception that left run() in a thread would end the process, so standard exceptions are
    // turned into an error message here.
    try {
        BoardInfo *info = m_connection->getBoardInfo();
        info->updateInfo();
        if (info->boardId() == 0) {
            error(tr("Unknown kit, cannot install firmware.\n\nContact Vorsande support if this problem persists."));
            return;
        }
        // A stream of its own over a duplicate of the handle, so the caller's file stays open.
        const int fd = m_file ? ::dup(m_file->handle()) : -1;
        // On success the stream owns the duplicate and closes it with itself. On failure the
        // duplicate is still open and has to be closed by hand.
        std::FILE *stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
        if (!stream) {
            if (fd >= 0)
                ::close(fd);
            error(tr("Failed to get file count from archive."));
            return;
        }
        StreamCloser closer{stream};
        // A duplicated handle shares its file position with the original, so the stream would
        // otherwise begin wherever the caller had left the file. For the same reason, reading here
        // moves the caller's position.
        std::rewind(stream);
        // Completion is signalled for a full success alone; after a failure the listener has had
        // an error and then sees the thread finish.
        if (install(stream)) {
            setProgress(100);
            label(tr("Finished!"));
            emit installComplete();
        }
    } catch (const std::exception &e) {
        error(QString::fromLocal8Bit(e.what()));
    }
}

// The order matters: package kind, manifest, entries and kit mode are all settled before the first
// write or delete on the kit. The returned value is true when the chosen path went through to its
// end.
bool InstallThread::install(std::FILE *stream)
{
    BoardInfo *info = m_connection->getBoardInfo();
    const QByteArray pattern = packagecheck::boardPattern(info->boardId(), info->variant());

    // The count includes entry 0, which holds the manifest, so the files to install are entries 1
    // to count - 1.
    uint16_t count = 0;
    const int counted = qcf_count_files(&count, stream, 0);
    if (counted != QCF_OK) {
        error(qcf_ends_inside_entry(counted) ? tr("Inconsistent package.")
                                             : tr("Failed to get file count from archive."));
        return false;
    }
    QcfFileHeader header;
    std::rewind(stream);
    if (qcf_seek_file(&header, 0, stream, 0) != QCF_OK) {
        error(tr("Package does not contain any files!"));
        return false;
    }
    // Entry 0 does two jobs: its name states the package kind and its content is the manifest
    // text.
    char kind[QCF_NAME_SIZE + 1];
    qcf_name(&header, kind);
    const bool application = std::strcmp(kind, ApplicationKind) == 0;
    if (!application && std::strcmp(kind, BootKind) != 0) {
        error(tr("Invalid package!"));
        return false;
    }

    addProgress(1);
    label(tr("Checking manifest..."));
    if (checkManifest(stream, pattern) != 0)
        return false;
    // A boot package skips this check because its one image has a fixed name and kit path, which
    // upgradeBootloader() tests itself.
    if (application) {
        switch (packagecheck::checkEntries(stream, count, pattern)) {
        case packagecheck::EntryCheck::Ok: break;
        case packagecheck::EntryCheck::ReadFailed: error(tr("Inconsistent package!")); return false;
        case packagecheck::EntryCheck::InvalidPath: error(tr("Invalid package!")); return false;
        case packagecheck::EntryCheck::Inconsistent: error(tr("Inconsistent package.")); return false;
        }
    }
    // Every entry is read whole before the kit's firmware is touched, so a damaged package leaves it as it was.
    if (!packagecheck::proveEntries(stream, count)) {
        error(tr("Inconsistent package."));
        return false;
    }

    addProgress(1);
    label(tr("Manifest ok, checking if target is running bootloader..."));
    const int mode = qxlink_get_mode(0, 0);
    if (mode != QXLINK_MODE_BOOT_MONITOR && mode != QXLINK_MODE_APPLICATION) {
        error(tr("Unable to determine if target runs boot or appl\n"));
        return false;
    }

    // Lets the reconnects after a kit reset find the kit again: without a chosen serial number (0), by the
    // kit's own probe serial number.
    m_connection->setAlternateSerialNumber(m_connection->getSerialNumber() == 0 ? info->jlinkSerialNumber() : 0);

    // An application package can go on at once if the kit is already in the boot monitor; from a
    // running application the kit is switched first. A boot package needs the opposite, a running
    // application, and is refused below in the boot monitor. The mode read before the switch is
    // not refreshed, which is fine as the second test concerns boot packages.
    if (mode == QXLINK_MODE_APPLICATION && application) {
        if (!enterBootMonitor())
            return false;
    }
    if (mode == QXLINK_MODE_BOOT_MONITOR && !application) {
        error(tr("\nUnable to upgrade boot from boot monitor.\nEither restart target in order to start "
                 "application,\nor install application first if not installed.\n"));
        return false;
    }

    label(tr("Package is usable."));
    addProgress(2);
    if (application)
        return installFiles(stream, count, pattern);
    // The bootloader path returns 0 for success and a negative code for the step that failed; here
    // the codes collapse to true or false.
    return upgradeBootloader(stream) == 0;
}

bool InstallThread::probeConflict()
{
    int total = 0;
    const QList<EmulatorEntry> list = m_connection->getEmulatorList(&total);
    // With one kit or none listed there is nothing to confuse it with, even if its own serial
    // number is invalid. With two kits, one of them listed as 0xFFFFFFFF, the result is true.
    if (total <= 1)
        return false;
    for (const EmulatorEntry &entry : list)
        if (entry.serialNumber == InvalidListedSerial)
            return true;
    return false;
}

// Switches a kit from its application to the boot monitor: leaves an empty marker file on it,
// resets it, and confirms the new mode. It must succeed before installFiles() deletes the
// application folder.
bool InstallThread::enterBootMonitor()
{
    // A kit that lists no usable serial number cannot be told apart from the others after its reset.
    if (probeConflict()) {
        error(tr("Possible jlink conflict detected. Please disconnect all other kits and try again"));
        return false;
    }
    if (qxlink_write_file(0, 0, BootSetFile, true, 0, nullptr, 0) < 0) {
        error(tr("Unable to activate boot mode\n"));
        return false;
    }
    label(tr("Entering boot monitor for application upgrade..."));
    // Four steps allow the kit about four seconds to come back, and the bar moves by 5 meanwhile.
    if (!resetKit(4, m_progress, m_progress + 5))
        return false;
    addProgress(2);
    BoardInfo *info = m_connection->getBoardInfo();
    // The identity held from before the reset still describes the application, so it is read again
    // before the mode is tested.
    if (!info->updateInfo() || !info->isBootloaderMode()) {
        error(tr("Unable to enter boot mode\n"));
        return false;
    }
    return true;
}

// Returns 0 when the manifest can be read and names this board, otherwise -1 with the error
// already reported.
int InstallThread::checkManifest(std::FILE *stream, const QByteArray &pattern)
{
    QByteArray manifest;
    if (!packagecheck::readManifest(stream, &manifest)) {
        error(tr("Inconsistent metadata in package"));
        return -1;
    }
    if (!packagecheck::manifestNamesBoard(manifest, pattern)) {
        error(tr("This package is not intended for a %1 board").arg(QString::fromLatin1(pattern)));
        return -1;
    }
    return 0;
}

// Replaces the application folder with the selected entries, then restarts the kit. Once the old
// folder is removed, a failure leaves the kit without a complete application, which is why
// install() proves the package beforehand.
bool InstallThread::installFiles(std::FILE *stream, uint16_t count, const QByteArray &pattern)
{
    label(tr("Deleting previous firmware..."));
    // A failing stat is taken to mean there is no old folder, so there is nothing to delete and
    // that is no error.
    if (qxlink_stat(0, 0, ApplicationFolder, nullptr) == 0 && qxlink_remove_tree(0, 0, ApplicationFolder) != 0) {
        error(tr("Unable to delete previous firmware!"));
        return false;
    }
    addProgress(5);
    label(tr("Installing files..."));
    // Spreads the way to 80 evenly over the entries after the manifest. From position 16 with
    // count 5, each gets (80 - 16) / 4 = 16. With the manifest alone the share is 0, which avoids
    // a division by zero.
    const double share = count > 1 ? (80 - m_progress) / (count - 1) : 0;
    const quint16 maxMessageSize = m_connection->getBoardInfo()->maxMessageSize();
    for (uint32_t k = 1; k < count; ++k) {
        QcfFileHeader header;
        std::rewind(stream);
        if (qcf_seek_file(&header, uint16_t(k), stream, 0) != QCF_OK) {
            error(tr("Inconsistent package!"));
            return false;
        }
        // Entries for other boards are passed over but still take their share, so the bar reaches
        // 80 whatever the mix.
        if (!packagecheck::entrySelected(header, pattern)) {
            addProgress(share);
            continue;
        }
        std::string destination;
        std::vector<uint8_t> image;
        uint32_t produced = 0;
        if (!packagecheck::entryDestination(header, &destination)) {
            error(tr("Invalid package!"));
            return false;
        }
        // The length comes from the package, so it is tested before memory of that size is
        // requested.
        if (!qcf_image_length_plausible(&header, stream) || !makeBuffer(&image, header.imageLength)) {
            error(tr("Inconsistent package."));
            return false;
        }
        std::rewind(stream);
        // Success of the extract alone is not enough: the byte count must also match the header,
        // or a short image would be written with zeros at its end.
        if (qcf_extract_to_memory(stream, uint16_t(k), image.data(), header.imageLength, &produced, 0, false) !=
                QCF_OK ||
            produced != header.imageLength) {
            error(tr("Inconsistent package."));
            return false;
        }
        const std::string folder = packagecheck::destinationFolder(destination);
        if (qxlink_stat(0, 0, folder.c_str(), nullptr) != 0 && qxlink_mkdir_path(0, 0, folder.c_str()) != 0) {
            error(tr("Unable to create directory"));
            return false;
        }
        const int written =
            qxlink_write_buffer(0, 0, image.data(), header.imageLength, destination.c_str(), maxMessageSize);
        // The negative test has to come before the unsigned comparison below: -1 cast to uint32_t
        // is 4294967295 and would be reported as a full flash.
        if (written < 0) {
            error(tr("Failed to install file"));
            return false;
        }
        if (uint32_t(written) != header.imageLength) {
            error(tr("The flash is full.\n\nDelete some files on the kit under the \"Files\" tab before retrying the "
                     "firmware installation."));
            return false;
        }
        addProgress(share);
    }
    label(tr("Restarting target..."));
    // Forty steps give the kit about 40 seconds to return, far more than the switch to the boot
    // monitor gets. The bar goes from 80 to 100.
    return resetKit(40, m_progress, m_progress + 20);
}

// Writes the boot image to the kit as a temporary file, has the kit install it, and deletes the
// file. The negative codes tell the steps apart: -1 and -2 for entry 1 itself, -4 and -5 for its
// content, -6 for the copy, -7 for the start. -8 covers both a bad result and a failed cleanup,
// when the new boot software is already in place.
int InstallThread::upgradeBootloader(std::FILE *stream)
{
    addProgress(5);
    label(tr("Checking package..."));
    QcfFileHeader header;
    std::rewind(stream);
    if (qcf_seek_file(&header, 1, stream, 0) != QCF_OK) {
        error(tr("Inconsistent package"));
        return -1;
    }
    char name[QCF_NAME_SIZE + 1];
    qcf_name(&header, name);
    if (std::strcmp(name, BootImage) != 0) {
        error(tr("Not a valid boot package!"));
        return -2;
    }
    addProgress(5);
    label(tr("Uncompressing bootloader..."));
    std::vector<uint8_t> image;
    if (!qcf_image_length_plausible(&header, stream) || !makeBuffer(&image, header.imageLength)) {
        error(tr("Inconsistent package!"));
        return -4;
    }
    uint32_t produced = 0;
    std::rewind(stream);
    if (qcf_extract_to_memory(stream, 1, image.data(), header.imageLength, &produced, 0, false) != QCF_OK) {
        error(tr("Inconsistent package!"));
        return -4;
    }
    if (produced != header.imageLength) {
        error(tr("Inconsistent package!"));
        return -5;
    }
    addProgress(5);
    label(tr("Copying bootloader to flash..."));
    const quint16 maxMessageSize = m_connection->getBoardInfo()->maxMessageSize();
    if (qxlink_write_buffer(0, 0, image.data(), header.imageLength, BootImage, maxMessageSize) < 0) {
        error(tr("Failed to copy bootloader"));
        return -6;
    }
    addProgress(5);
    label(tr("Starting installation. DO NOT ABORT!"));
    if (qxlink_boot(0, 0, BootImage) != 0) {
        error(tr("Installation failed, try again. System may be corrupt."));
        return -7;
    }
    // The result is asked for once, after a fixed 20 seconds, not polled for.
    commander::clock().sleepMs(BootWaitMs);
    if (qxlink_boot_result(0, 0) < 0) {
        error(tr("Installation failed, try again. System may be corrupt."));
        return -8;
    }
    addProgress(5);
    label(tr("Removing temporary files..."));
    // The image is deleted after the result has been fetched, since the kit installs from this
    // file.
    if (qxlink_delete_file(0, 0, BootImage) != 0) {
        error(tr("Failed to clean up, boot SW has been installed.\n"));
        return -8;
    }
    return 0;
}

// Resets the kit, waits until it is listed again and reconnects, moving the bar from one position
// to the other. The steps are roughly seconds of waiting. On success the connection is open again;
// on a failure after the reset request the old connection has been dropped.
bool InstallThread::resetKit(int steps, double from, double to)
{
    // For 4 steps there are 17 checks and 18 shares: one before the reset, 16 for the waiting and
    // one after the reconnect. From 2 to 7 a share is 5 / 18, about 0.28.
    const int checks = 4 * steps + 1;
    const double share = (to - from) / (4 * steps + 2);
    addProgress(share);
    label(tr("Resetting kit..."));
    if (qxlink_kit_reset(0, 0) != 0) {
        error(tr("Failed when asking kit to reset"));
        return false;
    }
    // The kit is expected to be missing for a while, so the dialog is held back during the wait
    // and the reconnect. The earlier setting is put back before each return below.
    const bool suppressed = m_connection->suppressEmuUsbDialog();
    m_connection->setSuppressEmuUsbDialog(true);
    m_connection->jlinkDisconnect();
    // Gives the kit time to vanish from the list; if it were still listed, the first check would
    // take it for already returned.
    commander::clock().sleepMs(DisconnectWaitMs);
    const double base = m_progress;

    bool present = false;
    for (int remaining = checks; remaining > 0; --remaining) {
        if (m_connection->isSelectedEmulatorPresent()) {
            present = true;
            break;
        }
        addProgress(share);
        // Every fourth check, about once a second; with 17 checks that is at 16, 12, 8 and 4
        // remaining.
        if (remaining % 4 == 0)
            label(tr("Waiting for kit to reset..."));
        commander::clock().sleepMs(PresenceStepMs);
    }
    if (!present) {
        m_connection->setSuppressEmuUsbDialog(suppressed);
        error(tr("Kit did not restart correctly."));
        return false;
    }
    // Being listed does not yet mean being ready to answer, so the connect waits one more second.
    commander::clock().sleepMs(SettleWaitMs);
    // An early return jumps the bar to where a full wait would have left it. A kit found at the
    // last check has already added these 4 * steps shares, so the bar does not move back.
    setProgress(base + 4 * steps * share);
    m_connection->jlinkConnect();
    m_connection->setSuppressEmuUsbDialog(suppressed);
    if (!m_connection->isOpen()) {
        // Listed again but not answering: as good as not back.
        error(tr("Kit did not restart correctly."));
        return false;
    }
    addProgress(share);
    return true;
}
