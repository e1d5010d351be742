/*
 * Stands in for the probe library where no probe can be reached. The probe list is empty,
 * selecting by serial number fails, and openEx() returns a text that a caller such as
 * ConnectionManager shows as its error. Target operations after that report failure or zero, while
 * the calls that fill a text or the speed information still write defined values.
 */
#include "commander/jlink/noprobelibrary.h"

#include <cstring>

namespace jlink {

namespace {

// Cuts the text to fit and always terminates it: "hello" in a buffer of 4 becomes "hel". A null
// buffer or a size of 0 or less is left untouched.
void copyText(const char *text, char *buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    std::strncpy(buffer, text, static_cast<size_t>(bufferSize) - 1);
    buffer[bufferSize - 1] = '\0';
}

} // namespace

const char *NoProbeLibrary::noLibraryText()
{
    return "No J-Link library on this platform: no probe can be opened; "
           "ZKCOMMANDER_SIM=<scenario file> runs against the simulated kit.";
}

// Tests the type of the installed object; the cast also gives false when none is installed.
bool NoProbeLibrary::isInstalled() { return dynamic_cast<NoProbeLibrary *>(sharedProbeLibrary().get()) != nullptr; }

// Reports success with an empty error text, so commands sent before the open do not hide the
// reason that openEx() gives.
int NoProbeLibrary::execCommand(const char *, char *errorBuffer, int bufferSize)
{
    copyText("", errorBuffer, bufferSize);
    return 0;
}

int NoProbeLibrary::emuGetList(int, EmuConnectInfo *, int) { return 0; }
int NoProbeLibrary::emuSelectByUsbSn(quint32) { return -1; }
// The choice is accepted; opening then fails with the text that says why.
int NoProbeLibrary::selectUsb(int usbAddress) { return usbAddress >= 0 && usbAddress <= 3 ? 0 : 1; }
// A non-null result means that the open failed, and it is the text to show.
const char *NoProbeLibrary::openEx(LogCallback, LogCallback) { return noLibraryText(); }
void NoProbeLibrary::close() {}

void NoProbeLibrary::getFirmwareString(char *buffer, int bufferSize) { copyText("", buffer, bufferSize); }

int NoProbeLibrary::getDllVersion() { return 0; }
int NoProbeLibrary::getSn() { return -1; }
int NoProbeLibrary::tifSelect(int) { return -1; }
void NoProbeLibrary::setSpeed(quint32) {}
quint32 NoProbeLibrary::getSpeed() { return 0; }

void NoProbeLibrary::getSpeedInfo(SpeedInfo *info)
{
    if (info) {
        info->baseFrequency = 0;
        // A divider of 0 makes ConnectionManager::getSpeedStrings() return an empty list before it
        // divides.
        info->minDivider = 0;
        info->supportsAdaptive = 0;
    }
}

int NoProbeLibrary::halt() { return -1; }
int NoProbeLibrary::isHalted() { return -1; }
void NoProbeLibrary::go() {}
void NoProbeLibrary::goIntDis() {}

// Remembers the type only to hand it back as the previous one on the next call.
int NoProbeLibrary::setResetType(int resetType)
{
    const int previous = m_resetType;
    m_resetType = resetType;
    return previous;
}

int NoProbeLibrary::reset() { return -1; }
quint32 NoProbeLibrary::readReg(int) { return 0; }
int NoProbeLibrary::writeReg(int, quint32) { return -1; }
int NoProbeLibrary::readMem(quint32, quint32, void *) { return -1; }
int NoProbeLibrary::readMemU16(quint32, quint32, quint16 *, quint8 *) { return -1; }
int NoProbeLibrary::readMemU32(quint32, quint32, quint32 *, quint8 *) { return -1; }
int NoProbeLibrary::writeMem(quint32, quint32, const void *) { return -1; }
int NoProbeLibrary::writeU32(quint32, quint32) { return -1; }
int NoProbeLibrary::writeBits() { return -1; }
int NoProbeLibrary::swoControl(quint32, void *) { return -1; }

void NoProbeLibrary::swoRead(quint8 *, quint32, quint32 *numBytes)
{
    // Without this the caller could take old buffer contents for received data.
    if (numBytes)
        *numBytes = 0;
}

int NoProbeLibrary::emuComWrite(quint32, quint32, const void *) { return -1; }
int NoProbeLibrary::emuComRead(quint32, quint32, void *) { return -1; }
int NoProbeLibrary::readEmuConfigMem(quint8 *, quint32, quint32) { return -1; }
int NoProbeLibrary::writeEmuConfigMem(const quint8 *, quint32, quint32) { return -1; }

} // namespace jlink
