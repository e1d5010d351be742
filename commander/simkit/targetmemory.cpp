/*
 * Resolves 32-bit target addresses to byte regions or device handlers and carries out reads and
 * writes that may cross several of them. Debug accesses and the target's own pokes first check
 * that the range stays within the 32-bit space, then share access(), which walks it piece by
 * piece. Debug writes also have the region permissions checked before that walk starts. Lookups go
 * in the order entries were added, so the first match wins where two overlap.
 */
#include "commander/simkit/targetmemory.h"

#include <cstring>

namespace simkit {

// The returned reference points into the region vector, so finish using it before adding another
// region: the next append may move the elements.
TargetMemory::Region &TargetMemory::addRegion(const QString &name, quint32 base, quint32 size,
                                              quint8 fill, bool debugWritable, bool persistent)
{
    Region region;
    region.name = name;
    region.base = base;
    region.bytes = QByteArray(static_cast<int>(size), static_cast<char>(fill));
    region.debugWritable = debugWritable;
    region.persistent = persistent;
    m_regions.append(region);
    return m_regions.last();
}

void TargetMemory::mapDevice(quint32 base, quint32 size, std::shared_ptr<MemoryDevice> device)
{
    m_mappings.append(Mapping{base, size, std::move(device)});
}

TargetMemory::Region *TargetMemory::region(const QString &name)
{
    for (Region &region : m_regions)
        if (region.name == name)
            return &region;
    return nullptr;
}

TargetMemory::Region *TargetMemory::regionAt(quint32 address)
{
    // Subtracting the base after the comparison avoids a wrapped end address: 0x1000 bytes at
    // 0xFFFFF000 would end at 0 in 32 bits.
    for (Region &region : m_regions)
        if (address >= region.base && address - region.base < quint32(region.bytes.size()))
            return &region;
    return nullptr;
}

TargetMemory::Mapping *TargetMemory::mappingAt(quint32 address)
{
    for (Mapping &mapping : m_mappings)
        if (address >= mapping.base && address - mapping.base < mapping.size)
            return &mapping;
    return nullptr;
}

// A non-null `in` selects writing, otherwise `out` is filled; `target` matters only for writes to
// regions, where it lifts the debugWritable limit. With zero bytes the loop does not run and the
// result is true, even at an unmapped address.
bool TargetMemory::access(quint32 address, quint32 numBytes, quint8 *out, const quint8 *in, bool target)
{
    // Check everything first: a failing access changes nothing.
    for (quint64 a = address; a < quint64(address) + numBytes;) {
        const quint32 at = static_cast<quint32>(a);
        if (Mapping *mapping = mappingAt(at)) {
            const quint32 offset = at - mapping->base;
            const quint64 end = quint64(address) + numBytes;
            // Takes the widest access that the alignment and the remaining length allow. Five
            // bytes from offset 1 become 1 byte at 1, 2 at 2 and 2 at 4.
            const int size = (offset % 4 == 0 && end - a >= 4) ? 4 : (offset % 2 == 0 && end - a >= 2) ? 2 : 1;
            if (in) {
                quint32 value = 0;
                std::memcpy(&value, in + (a - address), static_cast<size_t>(size));
                if (!mapping->device->write(offset, size, value))
                    return false;
            } else {
                quint32 value = 0;
                if (!mapping->device->read(offset, size, &value))
                    return false;
                std::memcpy(out + (a - address), &value, static_cast<size_t>(size));
            }
            a += static_cast<quint64>(size);
            continue;
        }
        Region *region = regionAt(at);
        if (!region || (in && !target && !region->debugWritable))
            return false;
        const quint64 regionEnd = quint64(region->base) + quint64(region->bytes.size());
        // Stops at the end of the region or of the request, whichever comes first; the next pass
        // looks up the following address afresh, so adjacent regions can serve one access.
        const quint64 end = qMin<quint64>(regionEnd, quint64(address) + numBytes);
        const quint32 offset = at - region->base;
        const size_t count = static_cast<size_t>(end - a);
        if (in)
            std::memcpy(region->bytes.data() + offset, in + (a - address), count);
        else
            std::memcpy(out + (a - address), region->bytes.constData() + offset, count);
        a = end;
    }
    return true;
}

bool TargetMemory::read(quint32 address, quint32 numBytes, quint8 *out)
{
    // The sum needs 64 bits: 4 bytes at 0xFFFFFFFC reach exactly 0x100000000 and pass, 5 bytes do
    // not.
    if (quint64(address) + numBytes > 0x100000000ULL)
        return false;
    return access(address, numBytes, out, nullptr, false);
}

bool TargetMemory::write(quint32 address, quint32 numBytes, const quint8 *data)
{
    if (quint64(address) + numBytes > 0x100000000ULL)
        return false;
    // Regions are checked before any byte changes, so a write that ends in unmapped space is refused.
    for (quint64 a = address; a < quint64(address) + numBytes;) {
        const quint32 at = static_cast<quint32>(a);
        if (mappingAt(at)) {
            ++a;
            continue;
        }
        Region *region = regionAt(at);
        if (!region || !region->debugWritable)
            return false;
        a = quint64(region->base) + quint64(region->bytes.size());
    }
    return access(address, numBytes, nullptr, data, false);
}

bool TargetMemory::poke(quint32 address, quint32 numBytes, const quint8 *data)
{
    if (quint64(address) + numBytes > 0x100000000ULL)
        return false;
    return access(address, numBytes, nullptr, data, true);
}

bool TargetMemory::readU32(quint32 address, quint32 *value)
{
    // The bytes are joined low byte first, so 78 56 34 12 gives 0x12345678. When the read fails,
    // *value is left alone.
    quint8 bytes[4];
    if (!read(address, 4, bytes))
        return false;
    *value = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    return true;
}

void TargetMemory::setU32(quint32 address, quint32 value)
{
    const quint8 bytes[4] = {quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24)};
    poke(address, 4, bytes);
}

} // namespace simkit
