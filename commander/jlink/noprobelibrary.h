#pragma once

#include "commander/jlink/probelibrary.h"

namespace jlink {

// The default back end: there is no probe library on this platform. No probe is ever listed,
// opening fails with noLibraryText(), and every target or kit access fails.
class NoProbeLibrary : public ProbeLibrary
{
public:
    static const char *noLibraryText();
    // The process-wide probe library is this one: nothing can reach a probe.
    static bool isInstalled();

    int execCommand(const char *command, char *errorBuffer, int bufferSize) override;
    int emuGetList(int hostInterfaceMask, EmuConnectInfo *infos, int maxInfos) override;
    int emuSelectByUsbSn(quint32 serialNumber) override;
    int selectUsb(int usbAddress) override;
    const char *openEx(LogCallback log, LogCallback error) override;
    void close() override;
    void getFirmwareString(char *buffer, int bufferSize) override;
    int getDllVersion() override;
    int getSn() override;
    int tifSelect(int targetInterface) override;
    void setSpeed(quint32 kHz) override;
    quint32 getSpeed() override;
    void getSpeedInfo(SpeedInfo *info) override;
    int halt() override;
    int isHalted() override;
    void go() override;
    void goIntDis() override;
    int setResetType(int resetType) override;
    int reset() override;
    quint32 readReg(int index) override;
    int writeReg(int index, quint32 value) override;
    int readMem(quint32 address, quint32 numBytes, void *data) override;
    int readMemU16(quint32 address, quint32 numItems, quint16 *data, quint8 *status) override;
    int readMemU32(quint32 address, quint32 numItems, quint32 *data, quint8 *status) override;
    int writeMem(quint32 address, quint32 numBytes, const void *data) override;
    int writeU32(quint32 address, quint32 value) override;
    int writeBits() override;
    int swoControl(quint32 command, void *data) override;
    void swoRead(quint8 *data, quint32 offset, quint32 *numBytes) override;
    int emuComWrite(quint32 channel, quint32 numBytes, const void *data) override;
    int emuComRead(quint32 channel, quint32 numBytes, void *data) override;
    int readEmuConfigMem(quint8 *data, quint32 offset, quint32 numBytes) override;
    int writeEmuConfigMem(const quint8 *data, quint32 offset, quint32 numBytes) override;

private:
    int m_resetType = ResetNormal;
};

} // namespace jlink
