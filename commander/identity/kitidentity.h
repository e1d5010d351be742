#pragma once
// What a kit's board controller reports about itself, with the rules that turn the raw
// board-info items into board numbers, kit names, versions and kit classes.

#include <QString>
#include <QtGlobal>

struct KitIdentity
{
    quint16 hardwareVersion = 0xFFFF; // high byte major, low byte minor
    quint16 firmwareVersion = 0xFFFF; // bits 12-15 major, 8-11 minor, 0-7 patch
    quint16 firmwareBuild = 0xFFFF;
    quint16 fpgaVersion = 0xFFFF; // bits 12-15 major, 8-11 minor, 0-7 patch
    quint16 item4 = 0xFFFF;
    quint16 item5 = 0xFFFF;
    quint16 maxMessageSize = 0xFFFF;
    quint16 boardNumber = 0xFFFF; // converted from the raw id after reading
    quint16 debugMode = 0xFFFF;
    quint16 variant = 0xFFFF;       // 0xFFFF when the kit did not send it
    quint16 boardRevision = 0xFFFF; // low byte: bits 4-7 letter index, bits 0-3 number
    bool bootMonitorRunning = false;
    quint32 jlinkSerialNumber = 0;
    quint32 boardSerialNumber = 0; // 0 = unknown
    bool boardOverrideSet = false;
    quint16 boardOverride = 0xFFFF;
    bool variantOverrideSet = false;
    quint8 variantOverride = 0;
    bool auxDataSeen = false;

    quint16 boardId() const;
    quint16 effectiveVariant() const;
    int hardwareMajor() const { return hardwareVersion >> 8; }
    int hardwareMinor() const { return hardwareVersion & 0xFF; }
    int firmwareMajor() const { return (firmwareVersion >> 12) & 0x0F; }
    int firmwareMinor() const { return (firmwareVersion >> 8) & 0x0F; }
    int firmwarePatch() const { return firmwareVersion & 0xFF; }
    int fpgaMajor() const { return (fpgaVersion >> 12) & 0x0F; }
    int fpgaMinor() const { return (fpgaVersion >> 8) & 0x0F; }
    int fpgaPatch() const { return fpgaVersion & 0xFF; }
    QString kitName() const;
    bool isUnknownKit() const;
    bool isStarterKit() const;
    bool isDevelopmentKit() const;
    bool lacksSerialAddressing() const;
};

// The board number of a raw board id: the known ids read as decimal numbers, any other id unchanged.
quint16 boardNumberFromRawId(quint16 rawId);
// The kit's name for a board number, "Unknown Kit" for numbers not in the table.
QString kitNameForBoard(quint16 boardNumber);
// "In", "Out", "MCU", "Off", their "Auto - " forms for 0x80-0x83, else "Unknown".
QString debugModeName(quint16 debugMode);
