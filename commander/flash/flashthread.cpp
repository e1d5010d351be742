/*
 * Programs an image into the target's flash on a worker thread, by way of a small loader program
 * that runs in target RAM. A run checks the placement, uploads and starts the loader, hands it
 * erase and write commands through a mailbox in RAM, then optionally compares the flash with the
 * file and resets the target. Each mailbox command follows the same handshake: mark the status
 * busy, fill in the parameters, write the command last, then poll until the loader has taken it
 * and is ready. Failures are reported by signal where they occur and unwind as false, while a
 * cancel is a flag that the loops poll.
 */
#include "commander/flash/flashthread.h"

#include "commander/clock/clock.h"
#include "commander/flash/flashctl.h"
#include "commander/flash/flashplan.h"
#include "commander/identity/mcuinfo.h"
#include "commander/jlink/probelibrary.h"
#include "commander/userfile/userfile.h"
#include "loader_abi.h"
#include "loaderimages.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <exception>

namespace {

constexpr int LoaderPiece = 256;
constexpr int VerifyPiece = 256;
// This limit counts mailbox reads, not time, so the longest wait depends on how fast the probe
// answers.
constexpr int LoaderPolls = 1000000;
constexpr quint32 FallbackBufferSize = 1152;
constexpr quint32 SmallBufferSize = 512;
constexpr quint32 MaxReportedRam = 0x100000;
constexpr quint32 WatchdogCtrl = 0x40088000;
constexpr quint32 WatchdogEnable = 0x01;
constexpr quint32 WatchdogLock = 0x10;
constexpr quint32 RamPowerDown = 0x400C6004;
constexpr qint64 PageZeroEraseMs = 99;

// Guards the loader path, which a dialog may set in its own thread while a worker reads it. The
// accessors copy the string under the lock, and the reference from loaderPath() must not be used
// outside it.
QMutex loaderPathMutex;
QString &loaderPath()
{
    static QString path = QLatin1String(kStandardLoaderResource);
    return path;
}

jlink::ProbeLibrary &probe() { return jlink::probeLibrary(); }

// Rounds up, so a last partial piece counts: 257 bytes in pieces of 256 give 2, and 0 bytes give
// 0.
quint32 pieces(qint64 size, qint64 piece) { return quint32((size + piece - 1) / piece); }

QString refusalText(commander::FlashRefusal refusal, quint32 start, qint64 imageSize, quint64 flashBytes,
                    quint64 norBytes)
{
    using commander::FlashRefusal;
    switch (refusal) {
    case FlashRefusal::None: break;
    case FlashRefusal::Unaligned: return FlashThread::tr("Non-alligned flash access.");
    case FlashRefusal::PastFlash:
        return FlashThread::tr("The image (%1 bytes from 0x%2) does not fit in the flash of %3 bytes.")
            .arg(imageSize)
            .arg(start, 8, 16, QLatin1Char('0'))
            .arg(flashBytes);
    case FlashRefusal::PastNorFlash:
        return FlashThread::tr("The image (%1 bytes from 0x%2) does not fit in the NOR flash of %3 bytes at 0x%4.")
            .arg(imageSize)
            .arg(start, 8, 16, QLatin1Char('0'))
            .arg(norBytes)
            .arg(quint32(NOR_BASE), 8, 16, QLatin1Char('0'));
    case FlashRefusal::PastAddressSpace: return FlashThread::tr("Invalid flash address.");
    case FlashRefusal::NoBuffer: return FlashThread::tr("Error in flashloader: Buffer is 0 bytes!");
    }
    return QString();
}

} // namespace

// The loader images are resources of a static library: register them before the first use.
static void initLoaderResources() { Q_INIT_RESOURCE(loaders); }

// Takes effect at the next upload: an upload fetches its own copy of the path once, so one already
// under way keeps its loader.
void setFlashLoaderPath(const QString &path)
{
    QMutexLocker lock(&loaderPathMutex);
    loaderPath() = path;
}

QString flashLoaderPath()
{
    QMutexLocker lock(&loaderPathMutex);
    return loaderPath();
}

// Registers the loader resources first, as a built-in path could not be opened before that.
bool flashLoaderReadable(const QString &path)
{
    initLoaderResources();
    QFile image;
    return commander::openRegularFile(&image, path);
}

// Words 0 to 9 of the loader's mailbox, read as one block.
struct FlashThread::Mailbox
{
    quint32 word[10] = {};
    quint32 bufferSize() const { return word[LOADER_MB_BUFFER_SIZE]; }
    quint32 bufferAddress() const { return word[LOADER_MB_BUFFER_ADDRESS]; }
    quint32 pageSize() const { return word[LOADER_MB_PAGE_SIZE]; }
    quint32 ramSize() const { return word[LOADER_MB_RAM_SIZE]; }
    quint32 flashSizeKb() const { return word[LOADER_MB_FLASH_SIZE_KB]; }
};

FlashThread::FlashThread(ConnectionManager *connection, QIODevice *file, bool verify, bool reset,
                         quint32 startAddress) :
    m_connection(connection),
    m_file(file), m_verify(verify), m_reset(reset), m_startAddress(startAddress)
{}

// Only sets the flag. The worker sees it between loader pieces, at each mailbox poll, between
// chunks and between verify pieces, so a probe call already under way still completes.
void FlashThread::cancel() { m_cancelled = true; }

void FlashThread::run()
{
    // A thread's entry: nothing may escape it.
    try {
        flash();
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
}

// Reporting does not stop the run; the caller has to return its failure itself.
void FlashThread::reportError(const QString &text) { emit errorEncountered(text); }

// The sum keeps its fraction and only the signal is cut to a whole number, so many small shares
// still add up instead of each being rounded to 0.
void FlashThread::addProgress(double amount)
{
    m_progress += amount;
    emit updateProgress(int(m_progress));
}

// The step budgets add up to 95 either way: 25 for the upload, then 50 and 20 with verification or
// 70 without. The end sets 100 itself. A failed step returns without flashingComplete, and so does
// a cancel during the upload or the verification.
void FlashThread::flash()
{
    // The target's identity tells the flash and RAM sizes before anything on the target changes.
    McuInfo info;
    const bool identified = info.update();
    // A size of 0 means unknown: the checks that depend on it are then skipped here and left to
    // what the loader reports.
    m_ramSize = identified ? quint32(info.sramSize()) * 1024 : 0;
    if (!checkPlacement(m_file->size(), identified ? quint64(info.flashSize()) * 1024 : 0, 0))
        return;
    if (!uploadFlashLoader(25))
        return;
    if (!m_cancelled) {
        if (m_verify) {
            if (!programFlash(m_file, 50))
                return;
            if (!m_cancelled && !verifyFlash(m_file, 20))
                return;
        } else if (!programFlash(m_file, 70)) {
            return;
        }
        if (!m_cancelled && m_reset) {
            emit updateLabel(tr("Resetting UVK32..."));
            resetTarget();
        }
    }
    // A cancel seen while programming ends the run like a completed one, but says so.
    m_progress = 100;
    emit updateProgress(100);
    emit updateLabel(m_cancelled ? tr("Cancelled.") : tr("Finished!"));
    emit flashingComplete();
}

// Needs a halted core. Brings the target into a state in which the loader can run undisturbed: the
// watchdog is stopped or, when it is locked, the application that starts it is removed. It also
// finds out whether the small buffer has to be used.
bool FlashThread::prepareTarget()
{
    m_smallBuffer = false;
    probe().writeReg(jlink::RegisterSpecial, probe().readReg(jlink::RegisterSpecial) | 1u);

    const int previousResetType = probe().setResetType(jlink::ResetConnectUnderReset);
    probe().reset();

    // The value stays 0 when the read fails, so the watchdog then counts as not running and the
    // upload goes on.
    quint32 watchdog = 0;
    probe().readMemU32(WatchdogCtrl, 1, &watchdog, nullptr);
    // Both bits are needed: 0x11 is a running, locked watchdog that a register write is not relied
    // on to stop, while 0x01 is stopped by writing 0.
    const bool locked = (watchdog & WatchdogEnable) && (watchdog & WatchdogLock);
    if ((watchdog & WatchdogEnable) && !locked && probe().writeU32(WatchdogCtrl, 0) != 0) {
        reportError(tr("Unable to stop the watchdog."));
        return false;
    }

    quint32 powerDown = 0;
    probe().readMemU32(RamPowerDown, 1, &powerDown, nullptr);
    // Any of the three low bits being set limits the loader's buffer to 512 bytes later, whatever
    // size the mailbox gives.
    if (powerDown & 7u)
        m_smallBuffer = true;
    if (!locked)
        return true;

    // A locked watchdog keeps the application running: erase flash page 0 to remove it.
    erasePageZero();
    // The resets come after the erase, so that the target starts without the application that
    // enabled the watchdog. The reset type found at the start is put back last.
    probe().setResetType(jlink::ResetPin);
    probe().reset();
    probe().setResetType(jlink::ResetConnectUnderReset);
    probe().reset();
    probe().setResetType(previousResetType);
    return true;
}

void FlashThread::erasePageZero()
{
    quint32 control = 0;
    probe().readMemU32(FlashctlWriteCtrl, 1, &control, nullptr);
    probe().writeU32(FlashctlWriteCtrl, control | FlashctlWriteEnable);
    probe().writeU32(FlashctlAddress, 0);
    probe().writeU32(FlashctlWriteCmd, FlashctlCmdLoadAddress);
    probe().writeU32(FlashctlWriteCmd, FlashctlCmdErasePage);
    // Time comes from the process clock, so a simulated clock moves on with each sleep and the
    // limit is reached without real waiting.
    commander::Clock &clock = commander::clock();
    const qint64 started = clock.elapsedMs();
    for (;;) {
        quint32 status = 0;
        // A failed read counts as still busy. The status is looked at before the time, so a
        // finished erase ends the loop even when the limit has passed.
        if (probe().readMemU32(FlashctlStatus, 1, &status, nullptr) >= 0 && !(status & FlashctlStatusBusy))
            break;
        if (clock.elapsedMs() - started > PageZeroEraseMs)
            break;
        clock.sleepMs(1);
    }
    // The register is read again so that clearing write enable leaves its other bits as they are
    // now.
    probe().readMemU32(FlashctlWriteCtrl, 1, &control, nullptr);
    probe().writeU32(FlashctlWriteCtrl, control & ~FlashctlWriteEnable);
}

// Leaves the loader running from RAM. Of the budget, 4 points go to fixed steps and the rest is
// spread over the pieces: with 25 points and a 2048-byte loader, 8 pieces get 2.625 each.
bool FlashThread::uploadFlashLoader(double budget)
{
    emit updateLabel(tr("Uploading flashloader..."));
    if (probe().halt() != 0) {
        reportError(tr("Unable to halt processor."));
        return false;
    }
    if (!prepareTarget())
        return false;
    addProgress(1);

    initLoaderResources();
    const QString loader = flashLoaderPath();
    // Remembered for programming, where one further word after the mailbox is trusted only with
    // these two loaders.
    m_builtInLoader = loader == QLatin1String(kStandardLoaderResource) || loader == QLatin1String(kNorLoaderResource);
    QFile image;
    if (!commander::openRegularFile(&image, loader)) {
        reportError(tr("Could not find flashloader."));
        return false;
    }
    addProgress(1);
    // Checked before the first write to RAM. An unknown RAM size skips the check.
    if (m_ramSize != 0 && quint64(image.size()) > m_ramSize) {
        reportError(tr("Flashloader does not fit in target RAM."));
        return false;
    }
    QByteArray buffer(LoaderPiece, '\0');
    addProgress(1);

    const quint32 count = pieces(image.size(), LoaderPiece);
    const double share = count ? (budget - 4) / count : 0;
    quint32 address = LOADER_LOAD_ADDRESS;
    for (;;) {
        // A cancel here returns false without an error text, so the run ends silently.
        if (m_cancelled)
            return false;
        const qint64 n = image.read(buffer.data(), LoaderPiece);
        if (n <= 0)
            break;
        // The call returns the number of bytes written, so a short write is an error as well.
        if (probe().writeMem(address, quint32(n), buffer.constData()) != int(n)) {
            reportError(tr("Unable to write to SRAM."));
            return false;
        }
        address += quint32(n);
        addProgress(share);
    }
    image.close();
    // Taken from the bytes really written; checkBuffer() uses it to keep the data buffer off the
    // loader's own code.
    m_loaderSize = address - LOADER_LOAD_ADDRESS;

    quint32 resetVector = 0;
    quint32 stackPointer = 0;
    // The image begins with a Cortex-M vector table: word 0 is the initial stack pointer and word
    // 1 the reset vector. The core loads these by itself only on a reset, so they are read back
    // and set by hand before it runs.
    if (probe().readMemU32(LOADER_LOAD_ADDRESS + 4, 1, &resetVector, nullptr) < 0 ||
        probe().readMemU32(LOADER_LOAD_ADDRESS, 1, &stackPointer, nullptr) < 0) {
        reportError(tr("Unable to read from SRAM."));
        return false;
    }
    if (probe().writeReg(jlink::RegisterPc, resetVector) != 0 ||
        probe().writeReg(jlink::RegisterSp, stackPointer) != 0) {
        reportError(tr("Unable to start flashloader."));
        return false;
    }
    // No signal is sent for this point; it shows with the next progress update.
    m_progress += 1;
    probe().goIntDis();
    return true;
}

// Polls the mailbox until the loader is ready, fails or the run is cancelled. It reports failures
// itself, so callers only have to tell Ready, Cancelled and Failed apart. The first wait has no
// command outstanding and accepts any ready status; waits after a command also need the command
// word to read as taken.
FlashThread::Wait FlashThread::waitForLoader(bool commandSent)
{
    for (int i = 0; i < LoaderPolls; ++i) {
        // Busy is the starting value and also stands in for a failed read, so a passing read error
        // costs one poll instead of ending the run.
        quint32 words[2] = {LOADER_STATUS_BUSY, 0}; // status, command
        if (probe().readMemU32(LOADER_MAILBOX_ADDRESS, 2, words, nullptr) < 0)
            words[0] = LOADER_STATUS_BUSY;
        // Tested before the status, so a cancel wins over a ready or an error status read in the
        // same round.
        if (m_cancelled)
            return Wait::Cancelled;
        const quint32 status = words[0];
        if (status == LOADER_STATUS_BUSY)
            continue;
        if (status == LOADER_STATUS_READY) {
            // Ready for a command only counts once the loader has taken it.
            if (commandSent && words[1] != LOADER_CMD_TAKEN)
                continue;
            return Wait::Ready;
        }
        // Every status other than busy and ready is final: an unlisted value ends the wait as an
        // unknown error.
        switch (status) {
        case LOADER_STATUS_HARDFAULT: reportError(tr("Flashloader encountered a hardfault.")); break;
        case LOADER_STATUS_NMI: reportError(tr("Flashloader encountered an NMI.")); break;
        case LOADER_STATUS_TIMEOUT: reportError(tr("Flashloader timed out.")); break;
        case LOADER_STATUS_LOCKED: reportError(tr("Cannot write to flash: Flash is locked.")); break;
        case LOADER_STATUS_INVALID_ADDRESS: reportError(tr("Invalid flash address.")); break;
        case LOADER_STATUS_UNALIGNED: reportError(tr("Non-alligned flash access.")); break;
        default: reportError(tr("Unknown error in flashloader.")); break;
        }
        return Wait::Failed;
    }
    reportError(tr("Timeout waiting for flashloader to become ready."));
    return Wait::Failed;
}

bool FlashThread::readMailbox(Mailbox *mailbox)
{
    if (probe().readMem(LOADER_MAILBOX_ADDRESS, sizeof mailbox->word, mailbox->word) != 0) {
        reportError(tr("Unable to read from SRAM."));
        return false;
    }
    // The block arrives as raw target bytes in little-endian order, so each word is converted to
    // the host's order before use.
    for (quint32 &word : mailbox->word)
        word = qFromLittleEndian(word);
    return true;
}

bool FlashThread::writeMailbox(unsigned word, quint32 value)
{
    if (probe().writeU32(LOADER_MAILBOX_ADDRESS + 4 * word, value) != 0) {
        reportError(tr("Unable to write to SRAM."));
        return false;
    }
    return true;
}

// Called once before the command word is written and once after it, so the parameters are in
// target RAM before the loader can see the command, and the command is there before the polling
// starts.
bool FlashThread::completeWrites()
{
    if (probe().writeBits() != 0) {
        reportError(tr("Unable to write to SRAM."));
        return false;
    }
    return true;
}

// The buffer must lie in target RAM after the loader.
bool FlashThread::checkBuffer(const Mailbox &mailbox, quint32 bufferSize)
{
    // The loader's own RAM figure is preferred when it is between 1 byte and 1 MiB; otherwise the
    // size from the target's identity is used. If both are unknown the buffer is refused.
    const quint32 ramSize =
        mailbox.ramSize() != 0 && mailbox.ramSize() <= MaxReportedRam ? mailbox.ramSize() : m_ramSize;
    const quint64 ramEnd = quint64(LOADER_LOAD_ADDRESS) + ramSize;
    const quint64 loaderEnd = quint64(LOADER_LOAD_ADDRESS) + m_loaderSize;
    // With 0x8000 bytes of RAM, a buffer at offset 0x7C00 fits with 512 bytes, ending at 0x7E00,
    // but not with 1152, which would end at 0x8080. The 64-bit sums keep a wild address from
    // wrapping into range.
    const quint64 bufferEnd = quint64(mailbox.bufferAddress()) + bufferSize;
    if (ramSize != 0 && mailbox.bufferAddress() >= loaderEnd && bufferEnd <= ramEnd)
        return true;
    reportError(tr("Error in flashloader: Buffer of %1 bytes at 0x%2 does not lie in target RAM after the "
                   "flashloader.")
                    .arg(bufferSize)
                    .arg(mailbox.bufferAddress(), 8, 16, QLatin1Char('0')));
    return false;
}

// Wraps the steps so that their many early returns share one halt. Verification then reads the
// flash with the core stopped.
bool FlashThread::programFlash(QIODevice *file, double budget)
{
    emit updateLabel(tr("Waiting for flashloader to become ready..."));
    const bool ok = programSteps(file, budget);
    // The loader is stopped in every case.
    probe().halt();
    return ok;
}

// A cancel ends programming as a success: the run then ends as cancelled, with its completion signal.
bool FlashThread::programSteps(QIODevice *file, double budget)
{
    Wait wait = waitForLoader();
    if (wait != Wait::Ready)
        return wait == Wait::Cancelled;
    m_progress += commander::FlashReadyShare;

    Mailbox mailbox;
    if (!readMailbox(&mailbox))
        return false;
    quint32 bufferSize = mailbox.bufferSize();
    // An implausible RAM size casts doubt on the reported buffer size too, so a fixed one replaces
    // it. The small buffer, applied afterwards, overrides both.
    if (mailbox.ramSize() == 0 || mailbox.ramSize() > MaxReportedRam)
        bufferSize = FallbackBufferSize;
    if (m_smallBuffer)
        bufferSize = SmallBufferSize;
    if (bufferSize == 0) {
        reportError(refusalText(commander::FlashRefusal::NoBuffer, m_startAddress, 0, 0, 0));
        return false;
    }
    if (!checkBuffer(mailbox, bufferSize))
        return false;

    // The loader's view of the flash sizes, checked before its erase. Only the built-in loaders keep the
    // NOR size after the mailbox: in another loader that word is code.
    const qint64 fileSize = file->size();
    quint32 norSize = 0;
    if (!m_builtInLoader ||
        probe().readMemU32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_NOR_SIZE, 1, &norSize, nullptr) < 0)
        norSize = 0;
    const commander::FlashGeometry geometry{mailbox.pageSize(), bufferSize, quint64(mailbox.flashSizeKb()) * 1024,
                                            norSize};
    // The second placement check, now with the sizes the loader reports; it catches what could not
    // be judged when the target was not identified or the NOR size was unknown.
    const commander::FlashPlan plan = commander::planFlash(m_startAddress, fileSize, geometry, budget);
    if (plan.refusal != commander::FlashRefusal::None) {
        reportError(refusalText(plan.refusal, m_startAddress, fileSize, geometry.flashBytes, geometry.norBytes));
        return false;
    }

    QByteArray buffer(int(bufferSize), '\0');
    emit updateProgress(int(m_progress));
    emit updateLabel(tr("Erasing Flash..."));
    // The status still reads ready from the previous step. Without setting it to busy first, a
    // loader that had just taken the command could be mistaken for one that had finished it.
    if (!writeMailbox(LOADER_MB_STATUS, LOADER_STATUS_BUSY) ||
        !writeMailbox(LOADER_MB_FLASH_ADDRESS, plan.eraseAddress) || !writeMailbox(LOADER_MB_LENGTH, plan.eraseLength))
        return false;
    if (!completeWrites() || !writeMailbox(LOADER_MB_COMMAND, LOADER_CMD_ERASE) || !completeWrites())
        return false;
    wait = waitForLoader(true);
    if (wait != Wait::Ready)
        return wait == Wait::Cancelled;
    m_progress += commander::FlashEraseShare;

    emit updateLabel(tr("Flashing UVK32..."));
    // Chunks are addressed by index, so reading has to start at the file's first byte wherever the
    // device stood before.
    file->seek(0);
    for (quint64 i = 0; i < plan.chunkCount; ++i) {
        const commander::FlashChunk chunk = plan.chunk(i);
        const qint64 n = file->read(buffer.data(), chunk.length);
        // A file that ends early ends the writes; its bytes are what verification compares.
        if (n <= 0 || m_cancelled)
            return true;
        // The mailbox is read afresh for each chunk because the data goes to the buffer address it
        // holds at that moment; the address is checked again before anything is written there.
        if (!readMailbox(&mailbox) || !checkBuffer(mailbox, quint32(n)))
            return false;
        if (!writeMailbox(LOADER_MB_STATUS, LOADER_STATUS_BUSY))
            return false;
        if (probe().writeMem(mailbox.bufferAddress(), quint32(n), buffer.constData()) != int(n)) {
            reportError(tr("Unable to write to SRAM."));
            return false;
        }
        // The length sent is the number of bytes read, not the planned one, so leftovers from an
        // earlier chunk in the buffer are not programmed.
        if (!writeMailbox(LOADER_MB_FLASH_ADDRESS, chunk.address) || !writeMailbox(LOADER_MB_LENGTH, quint32(n)))
            return false;
        if (!completeWrites() || !writeMailbox(LOADER_MB_COMMAND, LOADER_CMD_WRITE) || !completeWrites())
            return false;
        addProgress(plan.chunkShare);
        wait = waitForLoader(true);
        if (wait != Wait::Ready)
            return wait == Wait::Cancelled;
        // After a short read the next bytes would go to the next chunk's planned address and leave
        // a gap, so writing stops here.
        if (n < qint64(chunk.length))
            return true;
    }
    return true;
}

// Reports the refusal itself. A size of 0 means unknown and leaves that limit untested.
bool FlashThread::checkPlacement(qint64 imageSize, quint64 flashBytes, quint64 norBytes)
{
    const commander::FlashRefusal refusal =
        commander::checkFlashPlacement(m_startAddress, imageSize, flashBytes, norBytes);
    if (refusal == commander::FlashRefusal::None)
        return true;
    reportError(refusalText(refusal, m_startAddress, imageSize, flashBytes, norBytes));
    return false;
}

// Compares the flash with the file from its first byte, up to where reading ends; an empty file
// therefore passes.
bool FlashThread::verifyFlash(QIODevice *file, double budget)
{
    emit updateLabel(tr("Verifying flash..."));
    const quint32 count = pieces(file->size(), VerifyPiece);
    const double share = count ? budget / count : 0;
    file->seek(0);
    QByteArray expected(VerifyPiece, '\0');
    QByteArray actual(VerifyPiece, '\0');
    quint32 address = m_startAddress;
    for (;;) {
        const qint64 n = file->read(expected.data(), VerifyPiece);
        if (n <= 0)
            return true;
        // Returns false without an error text; flash() then ends without a completion signal.
        if (m_cancelled)
            return false;
        // Here 0 means success, unlike writeMem(), which returns a byte count.
        if (probe().readMem(address, quint32(n), actual.data()) != 0) {
            reportError(tr("Error reading from flash."));
            return false;
        }
        for (int i = 0; i < int(n); ++i) {
            if (actual.at(i) == expected.at(i))
                continue;
            // The first difference ends the comparison. For a start of 0x1000, index 3 of the
            // second piece is reported as 0x00001103. The casts to quint8 keep a byte such as 0xFF
            // from being printed as a negative number.
            reportError(tr("Verification failed at address 0x%1.\nRead 0x%2, should be 0x%3.")
                            .arg(address + quint32(i), 8, 16, QLatin1Char('0'))
                            .arg(quint8(actual.at(i)), 2, 16, QLatin1Char('0'))
                            .arg(quint8(expected.at(i)), 2, 16, QLatin1Char('0')));
            return false;
        }
        addProgress(share);
        address += quint32(n);
    }
}

bool FlashThread::resetTarget()
{
    // The type is chosen explicitly because prepareTarget() may have left connect-under-reset
    // selected.
    probe().setResetType(jlink::ResetPin);
    return probe().reset() == 0;
}
