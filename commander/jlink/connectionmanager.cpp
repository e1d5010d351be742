/*
 * Selects, opens and closes one probe through the shared probe library and tells listeners about
 * the connection state. Setters only store the choice of probe; jlinkConnect() acts on it: check
 * presence, select, open, read the firmware text, update the board info, then set interface and
 * speed. Apart from the version query and the destructor, library calls here are made under
 * m_mutex, which is released before a signal is emitted or another locking method is called. A
 * second mutex guards the state announcements, which can be held back.
 */
#include "commander/jlink/connectionmanager.h"

#include "commander/jlink/boardinfofactory.h"
#include "commander/jlink/probelibrary.h"
#include "util/displaytext.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace {

const char *const KitFirmwarePrefix = "Vorsande UVK32";
const char *const SuppressUsbDialogCommand = "SuppressEmuUSBDialog";
constexpr int SuppressErrorBufferSize = 24;
constexpr int FirmwareBufferSize = 256;
// End of the speed list; a speed equal to it is already left out.
constexpr int SlowestListedSpeedHz = 100000;

void ignoreLog(const char *) {}

jlink::BoardInfoFactory &installedFactory()
{
    // Built on first use, so a factory can be installed whatever the order of static
    // initialisation.
    static jlink::BoardInfoFactory factory;
    return factory;
}

} // namespace

// A manager reads create once, in its constructor, but looks up update at each connect. A factory
// set later therefore gives an existing manager no board info.
void jlink::setBoardInfoFactory(const BoardInfoFactory &factory) { installedFactory() = factory; }

const jlink::BoardInfoFactory &jlink::boardInfoFactory() { return installedFactory(); }

// m_boardInfo is the first member declared, so create runs before the mutex and the other members
// are set. The factory may take the manager as a parent but must not call its methods yet.
ConnectionManager::ConnectionManager(QObject *parent) :
    QObject(parent), m_boardInfo(installedFactory().create ? installedFactory().create(this) : nullptr),
    m_mutex(new QMutex)
{}

// Closes an open probe without announcing a state change.
ConnectionManager::~ConnectionManager()
{
    if (m_connected)
        jlink::probeLibrary().close();
    delete m_mutex;
}

int ConnectionManager::getSpeed()
{
    QMutexLocker locker(m_mutex);
    return static_cast<int>(jlink::probeLibrary().getSpeed());
}

void ConnectionManager::setSpeed(int kHz)
{
    // Kept as well as sent, because jlinkConnect() applies the stored value again after each open.
    m_speed = kHz;
    QMutexLocker locker(m_mutex);
    jlink::probeLibrary().setSpeed(static_cast<quint32>(kHz));
}

// Lists base frequency / divider in Hz for rising dividers. A base of 16000000 with a least
// divider of 4 gives 4000000, 3200000, 2666666 and so on down to 100628 at 159; divider 160 gives
// 100000 and ends the loop.
QList<int> ConnectionManager::getSpeedStrings()
{
    jlink::SpeedInfo info;
    // Tells the library which size of structure the caller has.
    info.sizeOfStruct = sizeof(jlink::SpeedInfo);
    {
        QMutexLocker locker(m_mutex);
        jlink::probeLibrary().getSpeedInfo(&info);
    }
    QList<int> speeds;
    // Avoids a division by zero; without a divider there are no speeds to list.
    if (info.minDivider == 0)
        return speeds;
    for (quint32 n = 0;; ++n) {
        const quint32 frequency = info.baseFrequency / (info.minDivider + n);
        if (frequency <= quint32(SlowestListedSpeedHz))
            break;
        speeds.append(static_cast<int>(frequency));
    }
    return speeds;
}

// total receives the library's own count, which may be larger than the returned list, as that
// holds at most MaxEmulators entries. A negative result gives an empty list.
QList<EmulatorEntry> ConnectionManager::getEmulatorList(int *total)
{
    jlink::EmuConnectInfo infos[MaxEmulators];
    int found = 0;
    {
        QMutexLocker locker(m_mutex);
        found = jlink::probeLibrary().emuGetList(jlink::HostInterfaceUsb, infos, MaxEmulators);
    }
    if (total)
        *total = found;
    QList<EmulatorEntry> list;
    for (int i = 0; i < qMin(found, int(MaxEmulators)); ++i)
        list.append(EmulatorEntry{infos[i].serialNumber, infos[i].usbAddress});
    return list;
}

int ConnectionManager::getEmulatorCount()
{
    int total = 0;
    getEmulatorList(&total);
    return total;
}

// True only for exactly one match, since two probes with the same address cannot be told apart. A
// serialKey of 0 or a usbAddress of -1 switches that kind of match off. A serial number counts
// only for an entry whose USB address is 0.
bool ConnectionManager::isPresent(quint32 serialKey, int usbAddress)
{
    int total = 0;
    const QList<EmulatorEntry> list = getEmulatorList(&total);
    // The search still goes on over the entries that did fit.
    if (total > list.size())
        emit errorEncountered(tr("Too many emulators connected - maximum %1 supported!").arg(list.size()));
    int matches = 0;
    for (const EmulatorEntry &entry : list) {
        const bool bySerial = serialKey != 0 && entry.serialNumber == serialKey && entry.usbAddress == 0;
        const bool byAddress = usbAddress >= 0 && entry.usbAddress == quint32(usbAddress);
        if (bySerial || byAddress) {
            if (++matches > 1)
                return false;
        }
    }
    return matches == 1;
}

bool ConnectionManager::isUsbAddressPresent(int usbAddress) { return isPresent(0, usbAddress); }

bool ConnectionManager::isSerialNumberPresent(quint32 serialNumber) { return isPresent(serialNumber, -1); }

bool ConnectionManager::isSelectedEmulatorPresent()
{
    if (m_serialNumber == 0)
        return isUsbAddressPresent(m_usbAddress);
    if (isSerialNumberPresent(m_serialNumber))
        return true;
    return m_alternateSerialNumber != 0 && isSerialNumberPresent(m_alternateSerialNumber);
}

// 49603 becomes "4.96c" and 40800 becomes "4.08" followed by a space.
QString ConnectionManager::getDllVersionString()
{
    const int v = jlink::probeLibrary().getDllVersion();
    const char letter = v % 10 != 0 ? char('a' + v % 10 - 1) : ' ';
    return QString::asprintf("%d.%.2d%c", v / 10000, (v / 100) % 100, letter);
}

bool ConnectionManager::isConnected() const { return m_connected; }
bool ConnectionManager::isOpen() const { return m_connected; }
bool ConnectionManager::isKitConnected() const { return m_kitDetected; }
QString ConnectionManager::getFirmwareString() const { return m_firmwareString; }
BoardInfo *ConnectionManager::getBoardInfo() const { return m_boardInfo; }
quint32 ConnectionManager::getSerialNumber() const { return m_serialNumber; }
int ConnectionManager::invalidSerialNumber() { return -1; }
void ConnectionManager::setResetType(int resetType) { m_resetType = resetType; }
bool ConnectionManager::suppressEmuUsbDialog() const { return m_suppressUsbDialog; }
void ConnectionManager::setSuppressEmuUsbDialog(bool suppress) { m_suppressUsbDialog = suppress; }

// The mutex is not recursive: between lock() and unlock() the same thread must not call methods
// here that lock it themselves, such as getSpeed() or jlinkConnect(). The label is ignored.
void ConnectionManager::lock(const QString &) { m_mutex->lock(); }

void ConnectionManager::unlock(const QString &) { m_mutex->unlock(); }

void ConnectionManager::jlinkToggleConnect()
{
    if (m_connected)
        jlinkDisconnect();
    else
        jlinkConnect();
}

// Address 0 is stored as the placeholder serial number, so connecting takes the serial number
// path. Addresses 1 to 3 clear the serial number, which makes jlinkConnect() select by address.
// Negative values and values above 3 change nothing.
void ConnectionManager::setUSBAddr(int usbAddress)
{
    if (usbAddress > 3)
        return;
    if (usbAddress == 0) {
        m_serialNumber = UsbAddressZeroSerialNumber;
        return;
    }
    if (usbAddress > 0) {
        m_usbAddress = usbAddress;
        m_serialNumber = 0;
    }
}

void ConnectionManager::setSerialNumber(uint serialNumber) { m_serialNumber = serialNumber; }

void ConnectionManager::setAlternateSerialNumber(uint serialNumber) { m_alternateSerialNumber = serialNumber; }

// The new connect reads the stored choice again, so a serial number or address set meanwhile takes
// effect here.
void ConnectionManager::reConnect()
{
    if (!m_connected)
        return;
    jlinkDisconnect();
    jlinkConnect();
}

void ConnectionManager::suppressUsbDialog()
{
    char errorBuffer[SuppressErrorBufferSize] = {};
    QMutexLocker locker(m_mutex);
    jlink::probeLibrary().execCommand(SuppressUsbDialogCommand, errorBuffer, SuppressErrorBufferSize);
}

// When already connected it only repeats the state. A failure on the way emits an error, leaves
// m_connected false and announces no state.
void ConnectionManager::jlinkConnect()
{
    if (m_connected) {
        announceState(true, m_kitDetected);
        return;
    }
    if (m_suppressUsbDialog)
        suppressUsbDialog();

    jlink::ProbeLibrary &library = jlink::probeLibrary();
    if (m_serialNumber != 0) {
        // Zero means no probe found. The alternate serial number is tried only when the main one
        // is not present exactly once.
        quint32 chosen = 0;
        if (isSerialNumberPresent(m_serialNumber))
            chosen = m_serialNumber;
        else if (m_alternateSerialNumber != 0 && isSerialNumberPresent(m_alternateSerialNumber))
            chosen = m_alternateSerialNumber;
        if (chosen == 0) {
            emit errorEncountered(tr("Unable to connect with device with given serial number"));
            return;
        }
        int selected = 0;
        {
            QMutexLocker locker(m_mutex);
            selected = library.emuSelectByUsbSn(chosen);
        }
        // Selecting by serial number fails with a negative value, while selectUsb() below fails
        // with anything but 0.
        if (selected < 0) {
            emit errorEncountered(tr("Unable to connect with device with given serial number"));
            return;
        }
    } else {
        int result = 0;
        {
            QMutexLocker locker(m_mutex);
            result = library.selectUsb(m_usbAddress);
        }
        if (result != 0) {
            emit errorEncountered(tr("Unable to change USB device."));
            return;
        }
    }

    if (m_suppressUsbDialog)
        suppressUsbDialog();

    const char *error = nullptr;
    {
        QMutexLocker locker(m_mutex);
        error = library.openEx(ignoreLog, ignoreLog);
    }
    if (error) {
        // The library's own text, shown escaped and cut as any text from outside.
        emit errorEncountered(util::displayText(QString::fromLatin1(error)));
        return;
    }

    char firmware[FirmwareBufferSize] = {};
    {
        QMutexLocker locker(m_mutex);
        library.getFirmwareString(firmware, FirmwareBufferSize);
    }
    // Guarantees an end for the string functions below, even if the library filled the whole
    // buffer.
    firmware[FirmwareBufferSize - 1] = '\0';
    m_firmwareString = QString::fromLatin1(firmware);

    m_kitDetected = std::strncmp(firmware, KitFirmwarePrefix, std::strlen(KitFirmwarePrefix)) == 0;
    // Runs with m_mutex free, so the update can use locking methods, but isConnected() still
    // answers false at this point.
    if (m_kitDetected && m_boardInfo && installedFactory().update)
        installedFactory().update(m_boardInfo);

    {
        QMutexLocker locker(m_mutex);
        library.tifSelect(jlink::TargetInterfaceSwd);
        library.setSpeed(static_cast<quint32>(m_speed));
    }
    m_connected = true;
    announceState(true, m_kitDetected);
}

void ConnectionManager::announceState(bool connected, bool kitDetected)
{
    {
        // The lock ends before the signal is emitted, as a slot may call holdStateChanges() or
        // releaseStateChanges(), which take the same mutex. A newer state replaces the kept one.
        const std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_stateHolds > 0) {
            m_keptState = std::make_pair(connected, kitDetected);
            return;
        }
    }
    emit jlinkStateChange(connected, kitDetected);
}

void ConnectionManager::holdStateChanges()
{
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    ++m_stateHolds;
}

void ConnectionManager::releaseStateChanges()
{
    std::optional<std::pair<bool, bool>> kept;
    {
        const std::lock_guard<std::mutex> lock(m_stateMutex);
        // Holds nest: with two taken, the first release leaves one and returns, and the second
        // goes on. A release without a hold is ignored.
        if (m_stateHolds == 0 || --m_stateHolds > 0)
            return;
        // The swap also empties m_keptState, so the state is sent once. If nothing was announced
        // during the hold, no signal follows.
        kept.swap(m_keptState);
    }
    if (kept)
        emit jlinkStateChange(kept->first, kept->second);
}

void ConnectionManager::jlinkDisconnect()
{
    if (!m_connected) {
        announceState(false, m_kitDetected);
        return;
    }
    {
        QMutexLocker locker(m_mutex);
        jlink::probeLibrary().close();
    }
    // Both flags are cleared before the announcement, so slots that ask the manager see the new
    // state. The firmware text of the last probe stays.
    m_connected = false;
    m_kitDetected = false;
    announceState(false, false);
}

void ConnectionManager::resetCM3()
{
    // One lock covers both calls, so no other user of the mutex can change the reset type before
    // the reset.
    QMutexLocker locker(m_mutex);
    jlink::ProbeLibrary &library = jlink::probeLibrary();
    library.setResetType(m_resetType);
    library.reset();
}
