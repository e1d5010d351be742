#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>

// Our own face of the probe library: one operation per library function the commander calls, named
// after it. Every caller reaches the probe, the target and the kit's board controller through the
// process-wide instance returned by jlink::probeLibrary(). Two back ends exist: the default one
// (no probe library on this platform) and the simulated kit (commander/simkit), chosen at start-up.
namespace jlink {

// Host interface mask for emuGetList.
constexpr int HostInterfaceUsb = 1;
// Target interface for tifSelect.
constexpr int TargetInterfaceSwd = 1;

// Emulator communication channels.
constexpr quint32 KitChannel = 0x10000;       // the kit protocol to the board controller
constexpr quint32 AuxiliaryChannel = 0x10002; // drained and dropped

// Reset types for setResetType.
constexpr int ResetNormal = 0;
constexpr int ResetCore = 1;
constexpr int ResetPin = 2;
constexpr int ResetConnectUnderReset = 8;

// Register indices for readReg / writeReg.
constexpr int RegisterSp = 13;
constexpr int RegisterLr = 14;
constexpr int RegisterPc = 15;
constexpr int RegisterXpsr = 16;
constexpr int RegisterMsp = 17;
constexpr int RegisterPsp = 18;
constexpr int RegisterSpecial = 20; // CONTROL, FAULTMASK, BASEPRI, PRIMASK packed in one word
constexpr int RegisterCount = 21;

// SWO commands for swoControl.
constexpr quint32 SwoStart = 0;
constexpr quint32 SwoStop = 1;
constexpr quint32 SwoFlush = 2;

// Serial number a probe reports while it is addressed by its USB address.
constexpr quint32 UsbAddressedSerialNumber = 123456;

// One probe seen on a host interface.
struct EmuConnectInfo
{
    quint32 serialNumber = 0;
    quint32 hostInterface = 0;
    quint32 usbAddress = 0;
    char productName[32] = {};
};

// Answer of getSpeedInfo; the caller sets sizeOfStruct to sizeof(SpeedInfo) (12).
struct SpeedInfo
{
    quint32 sizeOfStruct = sizeof(SpeedInfo);
    quint32 baseFrequency = 0; // Hz
    quint16 minDivider = 0;
    quint16 supportsAdaptive = 0;
};
static_assert(sizeof(SpeedInfo) == 12, "speed info record is 12 bytes");

// Argument of swoControl(SwoStart); 12 bytes.
struct SwoStartInfo
{
    quint32 sizeOfStruct = sizeof(SwoStartInfo);
    quint32 targetInterface = 0; // 0 UART encoding
    quint32 speed = 0;           // Hz
};
static_assert(sizeof(SwoStartInfo) == 12, "SWO start record is 12 bytes");

// Log and error callbacks of openEx.
using LogCallback = void (*)(const char *text);

class ProbeLibrary
{
public:
    virtual ~ProbeLibrary() = default;

    // Library command text; errors go to errorBuffer (size bytes, 0-terminated). Result 0 = accepted.
    virtual int execCommand(const char *command, char *errorBuffer, int bufferSize) = 0;

    // Lists the probes on the host interfaces of the mask into at most maxInfos records; returns the
    // total number of probes found (which may exceed maxInfos), or a negative value on failure.
    virtual int emuGetList(int hostInterfaceMask, EmuConnectInfo *infos, int maxInfos) = 0;
    // Selects the probe for the next openEx by serial number; negative = failure.
    virtual int emuSelectByUsbSn(quint32 serialNumber) = 0;
    // Selects the probe for the next openEx by USB address 0-3; not 0 = failure.
    virtual int selectUsb(int usbAddress) = 0;

    // Opens the selected probe. Null on success, otherwise the library's error text (valid until the
    // next call).
    virtual const char *openEx(LogCallback log, LogCallback error) = 0;
    virtual void close() = 0;

    // Fills buffer (bufferSize bytes) with the probe's 0-terminated firmware text.
    virtual void getFirmwareString(char *buffer, int bufferSize) = 0;
    // Library version: major * 10000 + minor * 100 + revision letter index (1 = 'a').
    virtual int getDllVersion() = 0;
    // Serial number of the open probe.
    virtual int getSn() = 0;

    virtual int tifSelect(int targetInterface) = 0;
    virtual void setSpeed(quint32 kHz) = 0;
    virtual quint32 getSpeed() = 0;
    virtual void getSpeedInfo(SpeedInfo *info) = 0;

    // 0 = halted.
    virtual int halt() = 0;
    // Not 0 = halted; negative = the state could not be read.
    virtual int isHalted() = 0;
    virtual void go() = 0;
    virtual void goIntDis() = 0;
    // Returns the previous reset type.
    virtual int setResetType(int resetType) = 0;
    // Resets the target (and leaves it halted); 0 = success.
    virtual int reset() = 0;

    virtual quint32 readReg(int index) = 0;
    // 0 = success.
    virtual int writeReg(int index, quint32 value) = 0;

    // 0 = success.
    virtual int readMem(quint32 address, quint32 numBytes, void *data) = 0;
    // Number of items read, negative on failure. status may be null.
    virtual int readMemU16(quint32 address, quint32 numItems, quint16 *data, quint8 *status) = 0;
    virtual int readMemU32(quint32 address, quint32 numItems, quint32 *data, quint8 *status) = 0;
    // Number of bytes written, negative on failure.
    virtual int writeMem(quint32 address, quint32 numBytes, const void *data) = 0;
    // 0 = success.
    virtual int writeU32(quint32 address, quint32 value) = 0;
    // Completes pending writes; 0 = success.
    virtual int writeBits() = 0;

    // SwoStart with a SwoStartInfo, SwoStop with null, SwoFlush with a pointer to the quint32 byte count
    // to drop. 0 = success.
    virtual int swoControl(quint32 command, void *data) = 0;
    // Copies SWO bytes from offset; *numBytes holds the capacity in and the number copied out.
    virtual void swoRead(quint8 *data, quint32 offset, quint32 *numBytes) = 0;

    // Emulator communication channel; both return the number of bytes moved (0 or less = nothing).
    virtual int emuComWrite(quint32 channel, quint32 numBytes, const void *data) = 0;
    virtual int emuComRead(quint32 channel, quint32 numBytes, void *data) = 0;

    // The probe's configuration memory; 0 = success.
    virtual int readEmuConfigMem(quint8 *data, quint32 offset, quint32 numBytes) = 0;
    virtual int writeEmuConfigMem(const quint8 *data, quint32 offset, quint32 numBytes) = 0;
};

// The process-wide probe library. Until setProbeLibrary() is called it is the "no probe library"
// back end. The program sets it once at start-up; tests set their own before use.
ProbeLibrary &probeLibrary();
std::shared_ptr<ProbeLibrary> sharedProbeLibrary();
void setProbeLibrary(std::shared_ptr<ProbeLibrary> library);

} // namespace jlink
