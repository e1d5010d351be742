/*
 * Unpacks the identity words into plain fields and derives the page size and part name from them;
 * the production revision must be decoded first, since it decides how the memory sizes are read.
 */
#include "commander/identity/mcuidentity.h"

McuIdentity McuIdentity::decode(const McuIdentityWords &words)
{
    McuIdentity id;
    // A part word of 0x05480080 gives family 72, part number 128 and production revision 5.
    id.family = static_cast<quint8>((words.partWord >> 16) & 0xFF);
    id.partNumber = static_cast<quint16>(words.partWord & 0xFFFF);
    id.productionRevision = static_cast<int>(words.partWord >> 24);
    id.revisionMajor = static_cast<int>(words.pid0 & 0x3F);
    // The minor revision joins two high nibbles: pid2 0x10 and pid3 0x20 give 0x12.
    id.revisionMinor = static_cast<int>(((words.pid3 >> 4) & 0x0F) | (words.pid2 & 0xF0));
    id.uniqueId = (quint64(words.uniqueHigh) << 32) | words.uniqueLow;
    const int low = static_cast<int>(words.memorySizes & 0xFFFF);
    const int high = static_cast<int>(words.memorySizes >> 16);
    // The two halves of the size word swapped places with production revision 5.
    if (id.productionRevision <= 4) {
        id.flashSize = high;
        id.sramSize = low;
    } else {
        id.flashSize = low;
        id.sramSize = high;
    }
    // Zero or out-of-range sizes, such as 0xFFFF from an all-ones word, mark the whole identity
    // invalid.
    id.valid = id.sramSize > 0 && id.sramSize <= 128 && id.flashSize > 0 && id.flashSize <= 1024;
    return id;
}

int McuIdentity::pageSize() const
{
    switch (family) {
    case 72:
    case 74:
    // Both conditions are needed for 4096: revision 13 with 256 kB still gives 2048.
    case 75: return productionRevision >= 13 && flashSize >= 512 ? 4096 : 2048;
    default: return 512;
    }
}

QString McuIdentity::seriesCode() const
{
    switch (family) {
    case 72: return QStringLiteral("BP");
    case 73: return QStringLiteral("CP");
    case 74: return QStringLiteral("MP");
    case 75: return QStringLiteral("FP");
    default: return QStringLiteral("KP");
    }
}

QString McuIdentity::partName() const
{
    return QStringLiteral("UVK32%1%2F%3").arg(seriesCode()).arg(partNumber).arg(flashSize);
}
