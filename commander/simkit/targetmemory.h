#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace simkit {

// A memory-mapped device of the target (flash controller, watchdog, display ...). Reads and writes
// arrive as whole, naturally placed accesses of 1, 2 or 4 bytes at offsets into the device's range.
class MemoryDevice
{
public:
    virtual ~MemoryDevice() = default;
    virtual bool read(quint32 offset, int size, quint32 *value) = 0;
    virtual bool write(quint32 offset, int size, quint32 value) = 0;
};

// The target's address space as the debug port sees it: plain regions of bytes (flash, SRAM, the
// information pages, the ROM table) and devices mapped over address ranges. An access that touches an
// unmapped byte fails as a whole.
class TargetMemory
{
public:
    struct Region
    {
        QString name;
        quint32 base = 0;
        QByteArray bytes;
        bool debugWritable = true; // false: only the target's own controllers may change it
        bool persistent = false;   // kept in the simulation's state folder
    };

    Region &addRegion(const QString &name, quint32 base, quint32 size, quint8 fill,
                      bool debugWritable, bool persistent);
    void mapDevice(quint32 base, quint32 size, std::shared_ptr<MemoryDevice> device);

    Region *region(const QString &name);
    Region *regionAt(quint32 address);
    const QVector<Region> &regions() const { return m_regions; }

    // Debug-port accesses.
    bool read(quint32 address, quint32 numBytes, quint8 *out);
    bool write(quint32 address, quint32 numBytes, const quint8 *data);
    // Accesses of the target itself (its controllers): may change regions the debug port cannot.
    bool poke(quint32 address, quint32 numBytes, const quint8 *data);

    bool readU32(quint32 address, quint32 *value);
    void setU32(quint32 address, quint32 value); // through poke

private:
    struct Mapping
    {
        quint32 base;
        quint32 size;
        std::shared_ptr<MemoryDevice> device;
    };
    Mapping *mappingAt(quint32 address);
    bool access(quint32 address, quint32 numBytes, quint8 *out, const quint8 *in, bool target);

    QVector<Region> m_regions;
    QVector<Mapping> m_mappings;
};

// Addresses of the target's memory map.
namespace address {
constexpr quint32 Flash = 0x00000000;
constexpr quint32 Sram = 0x20000000;
constexpr quint32 UserPage = 0x0FE00000;
constexpr quint32 LockBitsPage = 0x0FE04000;
constexpr quint32 DeviceInformationPage = 0x0FE08000;
constexpr quint32 InformationPageSize = 0x800;
constexpr quint32 UniqueLow = 0x0FE081F0;
constexpr quint32 UniqueHigh = 0x0FE081F4;
constexpr quint32 MemorySizes = 0x0FE081F8;
constexpr quint32 PartWord = 0x0FE081FC;
constexpr quint32 RomTable = 0xE00FF000;
constexpr quint32 PeripheralId0 = 0xE00FFFE0;
} // namespace address

} // namespace simkit
