#pragma once
// The target microcontroller's identity as decoded from its device-information and
// peripheral-id words, with the derived part name, series code and flash page size.

#include <QString>
#include <QtGlobal>

// The words the identity is read from, in target memory.
struct McuIdentityWords
{
    quint32 uniqueLow = 0;   // 0x0FE081F0
    quint32 uniqueHigh = 0;  // 0x0FE081F4
    quint32 memorySizes = 0; // 0x0FE081F8
    quint32 partWord = 0;    // 0x0FE081FC
    quint32 pid0 = 0;        // 0xE00FFFE0
    quint32 pid1 = 0;
    quint32 pid2 = 0;
    quint32 pid3 = 0;
};

struct McuIdentity
{
    static constexpr quint32 uniqueLowAddress = 0x0FE081F0;
    static constexpr quint32 uniqueHighAddress = 0x0FE081F4;
    static constexpr quint32 memorySizeAddress = 0x0FE081F8;
    static constexpr quint32 partWordAddress = 0x0FE081FC;
    static constexpr quint32 peripheralIdAddress = 0xE00FFFE0;

    bool valid = false;
    quint8 family = 0;
    quint16 partNumber = 0;
    int sramSize = 0;  // kB
    int flashSize = 0; // kB
    int revisionMajor = 0;
    int revisionMinor = 0;
    int productionRevision = 0;
    quint64 uniqueId = 0;

    static McuIdentity decode(const McuIdentityWords &words);

    int pageSize() const;
    QString seriesCode() const;
    QString partName() const;
};
