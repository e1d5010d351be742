#include "commander/simkit/simkit.h"

#include "commander/simkit/boardcontroller.h"
#include "loader_abi.h"
#include "simtarget.h"
#include "util/exceptions.h"
#include "util/filename.h"
#include "util/fileutil.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace simkit {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int ConfigMemorySize = 64;
constexpr quint32 InvalidSerial = 0xFFFFFFFFu;
const char *const StateFileName = "state.dat";
const char *const LockFileName = "state.lock";
// Names the target's memory files of its generation, which sit beside it.
const char *const StateMagic = "zKCommander simulated kit state 4";
// Written while the memory files had fixed names (flash.bin, ...) and were replaced one by one; still read.
const char *const PlainFilesStateMagic = "zKCommander simulated kit state 3";
// Written before the target's identity was kept in the file; still read.
const char *const OldStateMagic = "zKCommander simulated kit state 2";
constexpr qint64 MaxStateFileSize = 512LL * 1024 * 1024;
// How long a run waits for another run on the same state folder to end.
std::atomic<int> lockWaitMs{3000};

// The generation of `name` when it is one of the files save() names for a generation ("flash-<N>.bin" with N
// written as save() writes it) of a memory the target has; 0 otherwise.
quint64 generationOf(const QString &name, const QStringList &memories)
{
    for (const QString &memory : memories) {
        const QString prefix = memory + QLatin1Char('-');
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".bin")))
            continue;
        const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.isEmpty() || digits.size() > 19 || digits.at(0) == QLatin1Char('0'))
            return 0;
        for (const QChar c : digits)
            if (c.unicode() < '0' || c.unicode() > '9')
                return 0;
        return digits.toULongLong();
    }
    return 0;
}

QString generationTag(quint64 generation) { return QStringLiteral("-%1").arg(generation); }

void copyText(const QByteArray &text, char *buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    const int n = qMin(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
}

bool serialAddressing(const QByteArray &config)
{
    const quint8 mode = quint8(config.at(1));
    return mode == 1 || mode == 2;
}

// What makes the target's state files fit it: another target's flash must not be taken for this one's.
QString targetIdentity(const TargetSetup &t)
{
    return QStringLiteral("family %1, part %2, %3 KiB flash, %4 KiB RAM, NOR flash %5 KiB")
        .arg(t.family)
        .arg(t.partNumber)
        .arg(t.flashKb)
        .arg(t.sramKb)
        .arg(t.norFlash ? t.norKb : 0);
}

} // namespace

SimKit::SimKit(const Scenario &scenario, std::shared_ptr<commander::Clock> clock, const QString &stateFolder) :
    m_scenario(scenario), m_clock(clock ? std::move(clock) : commander::sharedClock()),
    m_stateFolder(stateFolder.isEmpty() ? QString() : QDir(stateFolder).absolutePath()),
    m_target(std::make_unique<SimTarget>(simTargetConfig(scenario.target))),
    m_controller(std::make_unique<BoardController>(scenario.kit, &m_scenario.faults))
{
    for (const ProbeSetup &setup : m_scenario.probes) {
        Probe probe;
        probe.setup = setup;
        probe.config = setup.configMemory.leftJustified(ConfigMemorySize, '\xff', true);
        probe.activeConfig = probe.config;
        m_probes.push_back(probe);
    }

    if (m_scenario.target.debugLocked) {
        // Bit 0 of the debug-lock word cleared: the chip comes up locked.
        m_target->flashController().lockBits()[LOCKBITS_DEBUG_WORD - LOCKBITS_PAGE_ADDRESS] &= 0xFE;
        m_target->reset(SimTarget::ResetPin);
    }

    m_controller->m_onKitReset = [this] { restartKit(); };
    m_controller->m_onDebugUnlock = [this] { m_target->debugUnlock(); };
    if (lockStateFolder())
        loadState();
}

SimKit::~SimKit()
{
    Lock lock(m_mutex);
    saveStateLocked(nullptr);
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the folder's lock
}

void SimKit::setLockWait(int realMs) { lockWaitMs = realMs; }

bool SimKit::lockStateFolder()
{
    if (m_stateFolder.isEmpty())
        return true;
    QString folderReason;
    if (!util::makeFolder(m_stateFolder, &folderReason)) {
        refuseState(QStringLiteral("cannot create the folder %1: %2").arg(m_stateFolder, folderReason));
        return false;
    }
    const QString lockFile = QDir(m_stateFolder).filePath(QLatin1String(LockFileName));
    const QByteArray name = QFile::encodeName(lockFile);
    // Never through a link, never blocking on something that is no file.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    m_lockFd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0666);
    int reason = errno;
    // A folder this run may not write to: nothing is saved there, and the folder is read as it is.
    QString readOnly;
    if (m_lockFd < 0 && (reason == EACCES || reason == EPERM || reason == EROFS)) {
        readOnly = QString::fromLocal8Bit(std::strerror(reason));
        m_lockFd = ::open(name.constData(), O_RDONLY | flags);
        if (m_lockFd < 0 && errno == ENOENT) {
            // No other run can have made its lock here either: a run that changes nothing goes on unlocked.
            m_readOnly = true;
            m_stateNotice = QStringLiteral("the folder %1 is read-only (%2): this run does not lock it and "
                                           "cannot save the simulated kit's state there")
                                .arg(m_stateFolder, readOnly);
            return true;
        }
        if (m_lockFd < 0)
            reason = errno;
    } else if (m_lockFd >= 0 && ::faccessat(AT_FDCWD, QFile::encodeName(m_stateFolder).constData(), W_OK,
                                            AT_EACCESS) != 0) {
        // The lock file may be written, the folder not.
        readOnly = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (m_lockFd >= 0 && !readOnly.isEmpty()) {
        m_readOnly = true;
        m_stateNotice = QStringLiteral("the folder %1 is read-only (%2): this run cannot save the simulated kit's "
                                       "state there")
                            .arg(m_stateFolder, readOnly);
    }
    if (m_lockFd < 0) {
        refuseState(reason == ELOOP
                        ? QStringLiteral("%1 is a link: the simulated kit does not follow it").arg(lockFile)
                        : QStringLiteral("cannot open %1: %2")
                              .arg(lockFile, QString::fromLocal8Bit(std::strerror(reason))));
        return false;
    }
    struct stat status;
    if (::fstat(m_lockFd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(m_lockFd);
        m_lockFd = -1;
        refuseState(QStringLiteral("%1 is not a regular file").arg(lockFile));
        return false;
    }
    // Another run on the folder holds the lock until it has saved and ended: wait a little for that.
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        reason = errno;
        if (reason == EINTR)
            continue;
        if (reason != EWOULDBLOCK || waited.elapsed() >= lockWaitMs) {
            ::close(m_lockFd);
            m_lockFd = -1;
            refuseState(
                reason == EWOULDBLOCK
                    ? QStringLiteral("the simulated kit's state in %1 is in use by another run").arg(m_stateFolder)
                    : QStringLiteral("cannot lock %1: %2")
                          .arg(lockFile, QString::fromLocal8Bit(std::strerror(reason))));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::shared_ptr<SimKit> SimKit::fromFile(const QString &scenarioPath, const QString &stateFolder, QString *error)
{
    return fromFile(scenarioPath, commander::sharedClock(), stateFolder, error);
}

std::shared_ptr<SimKit> SimKit::fromFile(const QString &scenarioPath, std::shared_ptr<commander::Clock> clock,
                                         const QString &stateFolder, QString *error)
{
    Scenario scenario;
    QString message;
    if (!Scenario::fromFile(scenarioPath, &scenario, &message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return std::make_shared<SimKit>(scenario, std::move(clock), stateFolder);
}

SimTarget &SimKit::target() { return *m_target; }
BoardController &SimKit::boardController() { return *m_controller; }

bool SimKit::isOpen() const
{
    Lock lock(m_mutex);
    return m_open >= 0;
}

int SimKit::openedProbeIndex() const
{
    Lock lock(m_mutex);
    return m_open;
}

int SimKit::probeCount() const
{
    Lock lock(m_mutex);
    return static_cast<int>(m_probes.size());
}

QByteArray SimKit::probeConfigMemory(int probeIndex) const
{
    Lock lock(m_mutex);
    return probeIndex >= 0 && probeIndex < int(m_probes.size()) ? m_probes[size_t(probeIndex)].config : QByteArray();
}

void SimKit::setProbePlugged(int probeIndex, bool plugged)
{
    Lock lock(m_mutex);
    if (probeIndex < 0 || probeIndex >= int(m_probes.size()))
        return;
    Probe &probe = m_probes[size_t(probeIndex)];
    if (plugged && !probe.plugged)
        probe.activeConfig = probe.config;
    probe.plugged = plugged;
    if (!plugged && m_open == probeIndex)
        m_open = -1;
}

int SimKit::resetCount() const
{
    Lock lock(m_mutex);
    return m_resetCount;
}

int SimKit::lastResetType() const
{
    Lock lock(m_mutex);
    return m_lastResetType;
}

bool SimKit::targetHalted() const
{
    Lock lock(m_mutex);
    return m_target->isHalted();
}

quint32 SimKit::speedKHz() const
{
    Lock lock(m_mutex);
    return m_speedKHz;
}

int SimKit::targetInterface() const
{
    Lock lock(m_mutex);
    return m_targetInterface;
}

QStringList SimKit::executedCommands() const
{
    Lock lock(m_mutex);
    return m_commands;
}

bool SimKit::present(const Probe &probe) const { return probe.plugged && m_clock->elapsedMs() >= probe.goneUntilMs; }

quint32 SimKit::listedSerial(const Probe &probe) const
{
    if (!serialAddressing(probe.activeConfig))
        return jlink::UsbAddressedSerialNumber;
    return probe.setup.invalidSerial ? InvalidSerial : probe.setup.serialNumber;
}

quint32 SimKit::listedUsbAddress(const Probe &probe) const
{
    if (serialAddressing(probe.activeConfig))
        return 0;
    const quint8 address = quint8(probe.activeConfig.at(0));
    return address <= 3 ? address : 0;
}

bool SimKit::targetReachable() const
{
    return m_open >= 0 && m_probes[size_t(m_open)].setup.attached != ProbeSetup::Attached::None;
}

bool SimKit::kitReachable() const
{
    return m_open >= 0 && m_probes[size_t(m_open)].setup.attached == ProbeSetup::Attached::Kit;
}

// --- probe selection and connection ------------------------------------------------------------

int SimKit::execCommand(const char *command, char *errorBuffer, int bufferSize)
{
    Lock lock(m_mutex);
    m_commands.append(QString::fromLatin1(command ? command : ""));
    copyText(QByteArray(), errorBuffer, bufferSize);
    return 0;
}

int SimKit::emuGetList(int hostInterfaceMask, jlink::EmuConnectInfo *infos, int maxInfos)
{
    Lock lock(m_mutex);
    if (!(hostInterfaceMask & jlink::HostInterfaceUsb))
        return 0;
    int total = 0;
    for (const Probe &probe : m_probes) {
        if (!present(probe))
            continue;
        if (infos && total < maxInfos) {
            jlink::EmuConnectInfo &info = infos[total];
            info = jlink::EmuConnectInfo();
            info.serialNumber = listedSerial(probe);
            info.hostInterface = jlink::HostInterfaceUsb;
            info.usbAddress = listedUsbAddress(probe);
            copyText(probe.setup.attached == ProbeSetup::Attached::Kit ? QByteArray("UVK32 Kit") : QByteArray("J-Link"),
                     info.productName, int(sizeof info.productName));
        }
        ++total;
    }
    return total;
}

int SimKit::emuSelectByUsbSn(quint32 serialNumber)
{
    Lock lock(m_mutex);
    if (m_scenario.faults.selectSnFails)
        return -1;
    // USB-addressed probes all list the same serial number; the one at address 0 answers to it first.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < m_probes.size(); ++i)
            if (present(m_probes[i]) && listedSerial(m_probes[i]) == serialNumber &&
                (pass == 1 || listedUsbAddress(m_probes[i]) == 0)) {
                m_selected = int(i);
                return int(i);
            }
    return -1;
}

int SimKit::selectUsb(int usbAddress)
{
    Lock lock(m_mutex);
    if (m_scenario.faults.selectUsbFails || usbAddress < 0 || usbAddress > 3)
        return 1;
    // The choice is resolved when the probe is opened; a missing probe fails the open.
    m_selected = -2 - usbAddress;
    return 0;
}

const char *SimKit::openEx(jlink::LogCallback, jlink::LogCallback)
{
    Lock lock(m_mutex);
    if (!m_scenario.faults.openError.isEmpty()) {
        m_errorText = m_scenario.faults.openError.toStdString();
        return m_errorText.c_str();
    }
    if (m_scenario.faults.openFailsAfterRestart && m_kitRestarts > 0) {
        m_errorText = "Cannot connect to J-Link via USB.";
        return m_errorText.c_str();
    }
    if (m_open >= 0 && present(m_probes[size_t(m_open)]))
        return nullptr;
    m_open = -1;
    int chosen = -1;
    if (m_selected >= 0) {
        if (size_t(m_selected) < m_probes.size() && present(m_probes[size_t(m_selected)]))
            chosen = m_selected;
    } else {
        const quint32 usbAddress = m_selected == -1 ? 0 : quint32(-2 - m_selected);
        for (size_t i = 0; i < m_probes.size() && chosen < 0; ++i)
            if (present(m_probes[i]) && listedUsbAddress(m_probes[i]) == usbAddress)
                chosen = int(i);
    }
    if (chosen < 0) {
        m_errorText = "Cannot connect to J-Link via USB.";
        return m_errorText.c_str();
    }
    m_open = chosen;
    m_targetInterface = -1;
    m_swoRunning = false;
    return nullptr;
}

void SimKit::close()
{
    Lock lock(m_mutex);
    m_open = -1;
    m_swoRunning = false;
    saveStateLocked(nullptr);
}

void SimKit::getFirmwareString(char *buffer, int bufferSize)
{
    Lock lock(m_mutex);
    copyText(m_open >= 0 ? m_probes[size_t(m_open)].setup.firmware.toLatin1() : QByteArray(), buffer, bufferSize);
}

int SimKit::getDllVersion() { return m_scenario.libraryVersion; }

int SimKit::getSn()
{
    Lock lock(m_mutex);
    if (m_open < 0)
        return -1;
    const Probe &probe = m_probes[size_t(m_open)];
    if (probe.setup.invalidSerial && serialAddressing(probe.activeConfig))
        return -1;
    return static_cast<int>(probe.setup.serialNumber);
}

int SimKit::tifSelect(int targetInterface)
{
    Lock lock(m_mutex);
    if (m_open < 0)
        return -1;
    m_targetInterface = targetInterface;
    return 0;
}

void SimKit::setSpeed(quint32 kHz)
{
    Lock lock(m_mutex);
    m_speedKHz = kHz;
}

quint32 SimKit::getSpeed()
{
    Lock lock(m_mutex);
    const quint32 base = m_scenario.speedBase;
    const quint32 minDivider = m_scenario.speedMinDivider;
    if (m_speedKHz == 0 || base == 0 || minDivider == 0)
        return m_speedKHz;
    // The probe runs at the fastest speed its divider allows that does not exceed the request.
    const quint64 wanted = quint64(m_speedKHz) * 1000;
    const quint64 divider = qMax<quint64>(minDivider, (quint64(base) + wanted - 1) / wanted);
    return static_cast<quint32>(base / divider / 1000);
}

void SimKit::getSpeedInfo(jlink::SpeedInfo *info)
{
    if (!info)
        return;
    info->baseFrequency = m_scenario.speedBase;
    info->minDivider = m_scenario.speedMinDivider;
    info->supportsAdaptive = 0;
}

// --- the test gate ---------------------------------------------------------------------------------

void SimKit::closeGate(GateCall call)
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    if (m_gateClosed && m_gateCall != call)
        releaseHeld();
    m_gateClosed = true;
    m_gateCall = call;
}

void SimKit::openGate()
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    m_gateClosed = false;
    releaseHeld();
}

// Unmarks the held threads before they may go on, so a wait for one never takes it for held afterwards.
void SimKit::releaseHeld()
{
    for (const QThread *thread : m_heldThreads)
        commander::unmarkThreadHeld(thread);
    m_heldThreads.clear();
    m_gateChanged.notify_all();
}

bool SimKit::waitUntilHeld(qint64 realMs)
{
    std::unique_lock<std::mutex> lock(m_gateMutex);
    return m_gateChanged.wait_for(lock, std::chrono::milliseconds(realMs), [this] { return !m_heldThreads.empty(); });
}

int SimKit::heldAtGate() const
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    return int(m_heldThreads.size());
}

bool SimKit::gateClosedFor(GateCall call) const
{
    std::lock_guard<std::mutex> lock(m_gateMutex);
    return m_gateClosed && m_gateCall == call;
}

// Called without the kit's lock: a held thread must not stop the others.
void SimKit::passGate(GateCall call)
{
    std::unique_lock<std::mutex> lock(m_gateMutex);
    if (!m_gateClosed || m_gateCall != call)
        return;
    const QThread *thread = QThread::currentThread();
    commander::markThreadHeld(thread);
    m_heldThreads.push_back(thread);
    m_gateChanged.notify_all();
    m_gateChanged.wait(lock, [this, thread] {
        return std::find(m_heldThreads.begin(), m_heldThreads.end(), thread) == m_heldThreads.end();
    });
}

// --- the target core ------------------------------------------------------------------------------

// Every probe-library call that reaches the target lets target time pass (a running core executes its
// share of instructions). False when no target is behind the open probe.
bool SimKit::targetCall()
{
    if (!targetReachable())
        return false;
    m_target->step();
    return true;
}

int SimKit::halt()
{
    Lock lock(m_mutex);
    if (!targetCall() || m_scenario.faults.haltFails)
        return -1;
    return m_target->halt();
}

int SimKit::isHalted()
{
    Lock lock(m_mutex);
    if (!targetCall() || m_target->debugLocked())
        return -1;
    return m_target->isHalted() ? 1 : 0;
}

void SimKit::go()
{
    Lock lock(m_mutex);
    if (targetCall())
        m_target->go();
}

void SimKit::goIntDis()
{
    Lock lock(m_mutex);
    if (targetCall())
        m_target->goIntDis();
}

int SimKit::setResetType(int resetType)
{
    Lock lock(m_mutex);
    const int previous = m_resetType;
    m_resetType = resetType;
    return previous;
}

int SimKit::reset()
{
    Lock lock(m_mutex);
    if (!targetCall() || m_scenario.faults.resetFails)
        return -1;
    m_target->reset(m_resetType);
    ++m_resetCount;
    m_lastResetType = m_resetType;
    return 0;
}

quint32 SimKit::readReg(int index)
{
    Lock lock(m_mutex);
    quint32 value = 0;
    if (!targetCall() || m_target->readReg(index, value) != 0)
        return 0;
    return value;
}

int SimKit::writeReg(int index, quint32 value)
{
    Lock lock(m_mutex);
    if (!targetCall())
        return -1;
    return m_target->writeReg(index, value);
}

// --- target memory ---------------------------------------------------------------------------------

bool SimKit::readTarget(quint32 address, quint32 numBytes, quint8 *out)
{
    if (!targetCall() || m_scenario.faults.readMemFailsAll || (numBytes > 0 && !out))
        return false;
    // The first failing word that ends after the address: the read touches it unless it starts past the end.
    const QVector<quint32> &failing = m_scenario.faults.readMemFailWords;
    const auto word = std::lower_bound(failing.begin(), failing.end(), address > 3 ? address - 3 : 0u);
    if (word != failing.end() && *word < quint64(address) + numBytes)
        return false;
    return m_target->readMemory(address, out, numBytes) == 0;
}

int SimKit::readMem(quint32 address, quint32 numBytes, void *data)
{
    Lock lock(m_mutex);
    return readTarget(address, numBytes, static_cast<quint8 *>(data)) ? 0 : -1;
}

int SimKit::readMemU16(quint32 address, quint32 numItems, quint16 *data, quint8 *status)
{
    Lock lock(m_mutex);
    if (numItems > 0x40000000u || !readTarget(address, numItems * 2, reinterpret_cast<quint8 *>(data)))
        return -1;
    if (status)
        std::memset(status, 0, numItems);
    return static_cast<int>(numItems);
}

int SimKit::readMemU32(quint32 address, quint32 numItems, quint32 *data, quint8 *status)
{
    Lock lock(m_mutex);
    if (numItems > 0x20000000u || !readTarget(address, numItems * 4, reinterpret_cast<quint8 *>(data)))
        return -1;
    if (status)
        std::memset(status, 0, numItems);
    return static_cast<int>(numItems);
}

int SimKit::writeMem(quint32 address, quint32 numBytes, const void *data)
{
    passGate(GateCall::TargetMemoryWrite);
    Lock lock(m_mutex);
    if (!targetCall() || m_scenario.faults.writeMemFails || (numBytes > 0 && !data) || numBytes > 0x7FFFFFFFu ||
        m_target->writeMemory(address, data, numBytes) != 0)
        return -1;
    return static_cast<int>(numBytes);
}

int SimKit::writeU32(quint32 address, quint32 value)
{
    const quint8 bytes[4] = {quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24)};
    return writeMem(address, 4, bytes) == 4 ? 0 : -1;
}

int SimKit::writeBits()
{
    Lock lock(m_mutex);
    return targetCall() ? 0 : -1;
}

// --- SWO -----------------------------------------------------------------------------------------------

int SimKit::swoControl(quint32 command, void *data)
{
    Lock lock(m_mutex);
    if (!targetReachable())
        return -1;
    const FaultSetup &faults = m_scenario.faults;
    switch (command) {
    case jlink::SwoStart:
        if (faults.swoStartFails || !data ||
            static_cast<jlink::SwoStartInfo *>(data)->sizeOfStruct != sizeof(jlink::SwoStartInfo))
            return -1;
        // The target's output starts over with every capture.
        m_swoRunning = true;
        m_swoStartMs = m_clock->elapsedMs();
        m_swoFlushed = 0;
        return 0;
    case jlink::SwoStop:
        if (faults.swoStopFails)
            return -1;
        m_swoRunning = false;
        return 0;
    case jlink::SwoFlush: {
        if (faults.swoFlushFails || !data)
            return -1;
        const quint32 drop = *static_cast<quint32 *>(data);
        m_swoFlushed += static_cast<int>(qMin<quint32>(drop, quint32(swoArrived() - m_swoFlushed)));
        return 0;
    }
    default: return -1;
    }
}

bool SimKit::swoCapturing() const
{
    Lock lock(m_mutex);
    return m_swoRunning;
}

// Bytes of the script that have reached the probe since the capture started.
int SimKit::swoArrived() const
{
    const qint64 since = m_clock->elapsedMs() - m_swoStartMs;
    int arrived = 0;
    for (const SwoScript::Chunk &chunk : m_scenario.swo.chunks) {
        if (chunk.atMs > since)
            break;
        arrived += chunk.bytes.size();
    }
    return arrived;
}

void SimKit::swoRead(quint8 *data, quint32 offset, quint32 *numBytes)
{
    if (!numBytes)
        return;
    // A read takes time on the probe; taken outside the lock, as a real wait would be. One that finds nothing
    // takes at least a millisecond: a capture that polls without pause must see time pass, on the simulated
    // clock as on the real one, where it would otherwise spin.
    qint64 readMs = m_scenario.swo.readMs;
    if (readMs == 0) {
        Lock lock(m_mutex);
        if (!m_swoRunning || quint32(swoArrived() - m_swoFlushed) <= offset)
            readMs = 1;
    }
    m_clock->sleepMs(readMs);
    Lock lock(m_mutex);
    const quint32 pending = m_swoRunning ? quint32(swoArrived() - m_swoFlushed) : 0;
    if (!data || offset >= pending) {
        *numBytes = 0;
        return;
    }
    const quint32 n = qMin<quint32>(*numBytes, pending - offset);
    // The arrived, unflushed bytes, possibly spread over several chunks.
    quint32 skip = quint32(m_swoFlushed) + offset;
    quint32 copied = 0;
    for (const SwoScript::Chunk &chunk : m_scenario.swo.chunks) {
        if (copied == n)
            break;
        const quint32 size = quint32(chunk.bytes.size());
        if (skip >= size) {
            skip -= size;
            continue;
        }
        const quint32 take = qMin(size - skip, n - copied);
        std::memcpy(data + copied, chunk.bytes.constData() + skip, take);
        copied += take;
        skip = 0;
    }
    *numBytes = n;
}

// --- the kit's board controller --------------------------------------------------------------------

int SimKit::emuComWrite(quint32 channel, quint32 numBytes, const void *data)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (!kitReachable() || (numBytes > 0 && !data) || numBytes > 0x10000000u)
        return -1;
    if (channel != jlink::KitChannel)
        return static_cast<int>(numBytes);
    quint32 sent = numBytes;
    if (m_scenario.faults.comWriteShort && sent > 0)
        --sent;
    const QByteArray bytes(static_cast<const char *>(data), static_cast<int>(sent));
    if (gateClosedFor(GateCall::KitFileWrite) && m_controller->completesRequest(bytes, BoardController::FileWrite)) {
        lock.unlock();
        passGate(GateCall::KitFileWrite);
        lock.lock();
        if (!kitReachable())
            return -1;
    }
    m_controller->receive(bytes);
    return static_cast<int>(sent);
}

int SimKit::emuComRead(quint32 channel, quint32 numBytes, void *data)
{
    Lock lock(m_mutex);
    if (!kitReachable() || (numBytes > 0 && !data))
        return -1;
    const int max = static_cast<int>(qMin<quint32>(numBytes, 0x10000000u));
    QByteArray bytes;
    if (channel == jlink::KitChannel)
        bytes = m_controller->take(max);
    else if (channel == jlink::AuxiliaryChannel)
        bytes = m_controller->takeAux(max);
    if (!bytes.isEmpty())
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

void SimKit::restartKit()
{
    const qint64 back = m_clock->elapsedMs() + m_scenario.kit.restartMs;
    ++m_kitRestarts;
    for (size_t i = 0; i < m_probes.size(); ++i) {
        if (m_probes[i].setup.attached != ProbeSetup::Attached::Kit)
            continue;
        m_probes[i].goneUntilMs = back;
        if (m_open == int(i))
            m_open = -1;
    }
    m_controller->restart();
}

int SimKit::readEmuConfigMem(quint8 *data, quint32 offset, quint32 numBytes)
{
    Lock lock(m_mutex);
    if (m_open < 0 || m_scenario.faults.configReadFails || !data || offset > ConfigMemorySize ||
        numBytes > ConfigMemorySize - offset)
        return -1;
    std::memcpy(data, m_probes[size_t(m_open)].config.constData() + offset, numBytes);
    return 0;
}

int SimKit::writeEmuConfigMem(const quint8 *data, quint32 offset, quint32 numBytes)
{
    Lock lock(m_mutex);
    if (m_open < 0 || m_scenario.faults.configWriteFails || !data || offset > ConfigMemorySize ||
        numBytes > ConfigMemorySize - offset)
        return -1;
    std::memcpy(m_probes[size_t(m_open)].config.data() + offset, data, numBytes);
    return 0;
}

// --- state between runs ----------------------------------------------------------------------------

bool SimKit::saveState(QString *error)
{
    Lock lock(m_mutex);
    return saveStateLocked(error);
}

bool SimKit::saveStateLocked(QString *error)
{
    if (m_stateFolder.isEmpty())
        return true;
    // A refused state folder is never overwritten with the scenario's contents.
    if (m_stateRefused) {
        if (error)
            *error = m_stateError;
        return false;
    }
    QString message;
    bool committed = false;
    const bool saved = writeState(&message, &committed);
    if (!saved) {
        message = committed
                      ? QStringLiteral("the simulated kit's new state is in place in %1 but could not be "
                                       "confirmed on the disk: %2")
                            .arg(m_stateFolder, message)
                      : QStringLiteral("cannot save the simulated kit's state in %1: %2").arg(m_stateFolder, message);
        if (error)
            *error = message;
    }
    return saved;
}

QByteArray SimKit::encodeKitState() const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    const KitSetup &kit = m_controller->settings();
    out << kit.bootMonitor << bool(kit.debugMode.has_value()) << quint16(kit.debugMode.value_or(0)) << kit.word;
    const auto entries = m_controller->files().entries();
    out << quint32(entries.size());
    for (const auto &entry : entries)
        out << entry.first << entry.second.isNull() << entry.second;
    out << quint32(m_probes.size());
    for (const Probe &probe : m_probes)
        out << probe.setup.serialNumber << probe.config;
    return out.status() == QDataStream::Ok ? state : QByteArray();
}

QByteArray SimKit::stateDigest(const QByteArray &kitState, const std::vector<util::FileContent> &memories)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kitState);
    for (const util::FileContent &memory : memories)
        hash.addData(memory.content);
    return hash.result();
}

bool SimKit::writeState(QString *error, bool *committed)
{
    QString reason;
    if (!util::makeFolder(m_stateFolder, &reason)) {
        *error = QStringLiteral("cannot create the folder: %1").arg(reason);
        return false;
    }
    // The target's memories go into files of a new generation beside the committed ones; state.dat, which
    // names them, replaces the old one with a single rename: that commits the save. A run ended at any
    // point leaves the old state or the new one.
    const quint64 generation = m_generation + 1;
    const QString tag = generationTag(generation);
    const QStringList names = m_target->stateFileNames(tag);
    const QByteArray kitState = encodeKitState();
    if (kitState.isNull()) {
        *error = QStringLiteral("cannot encode the kit's state");
        return false;
    }
    const std::vector<util::FileContent> memories = m_target->stateFileContents(m_stateFolder, tag);
    // What the folder holds already is not written again (a run saves when the connection closes, and once
    // more at its end): a run that changes nothing writes nothing. A folder of an older format is converted
    // by the first save that changes it.
    const QByteArray digest = stateDigest(kitState, memories);
    if (digest == m_committedDigest)
        return true;
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << QByteArray(StateMagic) << targetIdentity(m_scenario.target) << generation << names;
    state += kitState;
    const QDir dir(m_stateFolder);
    std::vector<util::FileContent> files = memories;
    files.push_back({dir.filePath(QLatin1String(StateFileName)), state});
    bool confirmed = true;
    try {
        // Made new: an entry at one of these names, a link included, is replaced, not written through.
        util::writeFiles(files, util::ExistingEntry::Replace);
    } catch (const util::UnconfirmedSaveException &e) {
        // In place, and what the next run loads, but the disk did not confirm it: the old generation goes as
        // after any save, and the next save writes the state again rather than take it as kept.
        *error = QString::fromStdString(e.reason());
        *committed = true;
        confirmed = false;
    } catch (const util::IOException &e) {
        // Not committed; none of the new generation's files is left.
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    m_generation = generation;
    if (confirmed)
        m_committedDigest = digest;
    removeStaleStateFiles();
    m_convertFrom.clear();
    return confirmed;
}

// Removes what older saves left: the files of other generations, the temporary files of any save, and the
// plain files of the older format the folder was just converted from. Nothing else in the folder is touched.
void SimKit::removeStaleStateFiles()
{
    const QDir dir(m_stateFolder);
    QStringList memories;
    for (const QString &plainName : m_target->stateFileNames())
        memories << plainName.chopped(4);
    const QStringList current = m_target->stateFileNames(generationTag(m_generation));
    const QStringList plain = m_convertFrom;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        bool stale = plain.contains(name);
        const quint64 generation = generationOf(name, memories);
        stale = stale || (generation != 0 && generation != m_generation);
        if (!stale) {
            // A temporary file of a save: of state.dat, or of a generation's file.
            const QString of = util::temporaryFileTarget(name);
            stale = of == QLatin1String(StateFileName) || generationOf(of, memories) != 0;
        }
        if (stale && !current.contains(name))
            util::removeFile(dir.filePath(name));
    }
}

void SimKit::refuseState(const QString &message)
{
    m_stateRefused = true;
    m_stateError = message;
}

void SimKit::loadState()
{
    if (m_stateFolder.isEmpty())
        return;
    const QString fileName = QDir(m_stateFolder).filePath(QLatin1String(StateFileName));
    const QFileInfo info(fileName);
    QFile file(fileName);
    // Without state.dat nothing was committed (a first save ended early): a fresh kit, which the folder need
    // not hold until a run changes it.
    if (!info.exists() && !info.isSymLink()) {
        m_committedDigest = stateDigest(encodeKitState(), m_target->stateFileContents(m_stateFolder));
        return;
    }
    if (!info.isFile() || info.size() > MaxStateFileSize) {
        refuseState(QStringLiteral("%1 is not a state file of the simulated kit").arg(fileName));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        refuseState(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
        return;
    }

    // Read everything first; anything damaged refuses the whole folder.
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_15);
    QByteArray magic;
    QString identity = targetIdentity(m_scenario.target);
    quint64 generation = 0;
    QStringList names;
    bool bootMonitor = false, hasDebugMode = false;
    quint16 debugMode = 0;
    quint32 word = 0, count = 0;
    QVector<QPair<QString, QByteArray>> files;
    QVector<QPair<quint32, QByteArray>> configs;
    const QString damaged =
        QStringLiteral("%1 is damaged (truncated or not written by the simulated kit)").arg(fileName);
    in >> magic;
    if (magic != StateMagic && magic != PlainFilesStateMagic && magic != OldStateMagic) {
        refuseState(QStringLiteral("%1 is not a state file of the simulated kit").arg(fileName));
        return;
    }
    if (magic != OldStateMagic)
        in >> identity;
    if (magic == StateMagic) {
        // The list's length comes from the file: read it name by name, never more than any target's
        // generation has (another target's state is told apart by its identity below).
        constexpr quint32 maxStateFileNames = 64;
        quint32 nameCount = 0;
        in >> generation >> nameCount;
        if (nameCount > maxStateFileNames) {
            refuseState(damaged);
            return;
        }
        for (quint32 i = 0; i < nameCount && in.status() == QDataStream::Ok; ++i) {
            QString name;
            in >> name;
            names.append(name);
        }
    }
    in >> bootMonitor >> hasDebugMode >> debugMode >> word >> count;
    if (count > quint32(KitFileSystem::maxEntries)) {
        refuseState(QStringLiteral("%1 holds more than %2 files and folders of the kit")
                        .arg(fileName, QString::number(KitFileSystem::maxEntries)));
        return;
    }
    // The kit's files as it writes them, each path from the root, under the rules a scenario's [files]
    // obeys and within the kit's capacity: checked as they are read, before any is stored.
    KitFileRules rules;
    const quint64 capacity = quint64(m_controller->files().capacity());
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString path;
        bool folder = false;
        QByteArray data;
        in >> path >> folder >> data;
        if (in.status() != QDataStream::Ok)
            break;
        if (!path.startsWith(QLatin1Char('\\')) ||
            rules.add(path, folder, folder ? 0 : quint64(data.size())) != KitFileRules::Fault::None ||
            rules.bytes() > capacity) {
            refuseState(damaged);
            return;
        }
        files.append(qMakePair(path, folder ? QByteArray() : (data.isNull() ? QByteArray("") : data)));
    }
    in >> count;
    if (count > quint32(Scenario::maxProbes)) {
        refuseState(damaged);
        return;
    }
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint32 serial = 0;
        QByteArray config;
        in >> serial >> config;
        configs.append(qMakePair(serial, config));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        refuseState(damaged);
        return;
    }
    if (identity != targetIdentity(m_scenario.target)) {
        refuseState(QStringLiteral("%1 holds the state of another target (%2), not of this scenario's (%3)")
                        .arg(fileName, identity, targetIdentity(m_scenario.target)));
        return;
    }
    const bool generations = magic == StateMagic;
    // The plain names an older format kept the memories under: its first save converts the folder.
    const QStringList plainNames = generations ? QStringList() : m_target->stateFileNames();
    // Far from where counting up from 1 ever gets: the next save's number must not wrap around.
    constexpr quint64 maxGeneration = quint64(1) << 62;
    if (generations && (generation == 0 || generation > maxGeneration ||
                        names != m_target->stateFileNames(generationTag(generation)))) {
        refuseState(damaged);
        return;
    }
    // The target's memories: a file of the wrong size refuses them all. Files of a generation were all
    // written before state.dat named them.
    QString error;
    if (!m_target->load(m_stateFolder, &error, generations ? generationTag(generation) : QString(), generations)) {
        refuseState(error);
        return;
    }
    m_generation = generation;

    KitSetup &kit = m_controller->settings();
    kit.bootMonitor = bootMonitor;
    kit.debugMode = hasDebugMode ? std::optional<quint16>(debugMode) : std::nullopt;
    kit.word = word;
    KitFileSystem &fs = m_controller->files();
    fs.clear();
    for (const auto &entry : files) {
        if (entry.second.isNull())
            fs.mkdirs(entry.first);
        else
            fs.writeWhole(entry.first, entry.second);
    }
    for (size_t i = 0; i < m_probes.size() && i < size_t(configs.size()); ++i)
        if (configs[int(i)].first == m_probes[i].setup.serialNumber &&
            configs[int(i)].second.size() == ConfigMemorySize)
            m_probes[i].config = m_probes[i].activeConfig = configs[int(i)].second;
    m_committedDigest = stateDigest(encodeKitState(), m_target->stateFileContents(m_stateFolder));
    m_convertFrom = plainNames;
}

QString SimKit::stateError() const
{
    Lock lock(m_mutex);
    return m_stateError;
}

QString SimKit::stateNotice() const
{
    Lock lock(m_mutex);
    return m_stateNotice;
}

// --- choice of back ends ---------------------------------------------------------------------------

bool installFromEnvironment(QString *error, RunKind kind, QString *notice)
{
    const QString scenarioPath = util::fileNameFromBytes(qgetenv("ZKCOMMANDER_SIM"));
    if (scenarioPath.isEmpty())
        return true;
    const QString stateFolder = util::fileNameFromBytes(qgetenv("ZKCOMMANDER_SIM_STATE"));
    Scenario scenario;
    QString message;
    if (!Scenario::fromFile(scenarioPath, &scenario, &message)) {
        if (error)
            *error = QStringLiteral("ZKCOMMANDER_SIM: %1").arg(message);
        return false;
    }
    QString reason;
    if (!stateFolder.isEmpty() && !util::makeFolder(stateFolder, &reason)) {
        if (error)
            *error = QStringLiteral("ZKCOMMANDER_SIM_STATE: cannot create the folder %1: %2").arg(stateFolder, reason);
        return false;
    }
    const bool simulated = scenario.clock == Scenario::Clock::Default ? kind == RunKind::CommandLine
                                                                      : scenario.clock == Scenario::Clock::Simulated;
    std::shared_ptr<commander::Clock> clock;
    if (simulated)
        clock = std::make_shared<commander::SimulatedClock>();
    else
        clock = std::make_shared<commander::RealClock>();
    auto kit = std::make_shared<SimKit>(scenario, clock, stateFolder);
    if (!kit->stateError().isEmpty()) {
        if (error)
            *error = QStringLiteral("ZKCOMMANDER_SIM_STATE: %1").arg(kit->stateError());
        return false;
    }
    if (notice && !kit->stateNotice().isEmpty())
        *notice = QStringLiteral("ZKCOMMANDER_SIM_STATE: %1").arg(kit->stateNotice());
    commander::setClock(clock);
    jlink::setProbeLibrary(kit);
    return true;
}

bool saveInstalledState(QString *error)
{
    auto kit = std::dynamic_pointer_cast<SimKit>(jlink::sharedProbeLibrary());
    QString message;
    if (!kit || kit->saveState(&message))
        return true;
    if (error)
        *error = QStringLiteral("ZKCOMMANDER_SIM_STATE: %1").arg(message);
    return false;
}

} // namespace simkit
