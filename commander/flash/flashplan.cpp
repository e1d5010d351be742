/*
 * Decides whether an image may go where it is asked to and splits the work into one erase range
 * and a series of buffer-sized writes. The placement check also serves alone, before the loader
 * has reported anything; planning repeats it with the loader's figures and fills in the ranges
 * only when nothing is refused.
 */
#include "commander/flash/flashplan.h"

#include "loader_abi.h"

#include <algorithm>

namespace commander {

FlashRefusal checkFlashPlacement(quint32 start, qint64 imageSize, quint64 flashBytes, quint64 norBytes)
{
    // The sum is made in 64 bits, so an image that ends beyond 4 GiB cannot wrap round to a small
    // end address.
    const quint64 end = quint64(start) + quint64(std::max<qint64>(imageSize, 0));
    if (start < USER_PAGE_ADDRESS) {
        // The loader writes whole words: an unaligned start would lose its erased page for nothing.
        if (start & 3u)
            return FlashRefusal::Unaligned;
        if (flashBytes != 0 && end > flashBytes)
            return FlashRefusal::PastFlash;
    } else if (start >= LOADER_NOR_COMMAND_BASE && norBytes != 0) {
        if (start < NOR_BASE || end > quint64(NOR_BASE) + norBytes)
            return FlashRefusal::PastNorFlash;
    }
    return FlashRefusal::None;
}

FlashChunk FlashPlan::chunk(quint64 index) const
{
    // The index must be below chunkCount, or the subtraction for the length wraps. For 2500 bytes
    // and a 1152-byte buffer, chunk 2 starts at offset 2304 and has 196 bytes.
    const quint64 offset = index * chunkSize;
    return FlashChunk{quint32(start + offset), quint32(std::min<quint64>(chunkSize, imageSize - offset))};
}

FlashPlan planFlash(quint32 start, qint64 imageSize, const FlashGeometry &geometry, double budget)
{
    FlashPlan plan;
    const quint64 size = quint64(std::max<qint64>(imageSize, 0));
    // The erase starts at the image's first page when the page size is known.
    const quint32 page = geometry.pageSize;
    const bool pageKnown = page != 0 && (page & (page - 1)) == 0;
    // Clearing the low bits needs a power of two. With 2048-byte pages, 0x1000 bytes at 0x1100 are
    // erased from 0x1000 over 0x1100 bytes, which is 3 pages.
    const quint32 eraseAddress = size > 0 && pageKnown ? start & ~(page - 1) : start;
    const quint64 eraseLength = size + (start - eraseAddress);

    plan.refusal = checkFlashPlacement(start, imageSize, geometry.flashBytes, geometry.norBytes);
    // The loader takes 32-bit addresses and lengths.
    if (plan.refusal == FlashRefusal::None && (quint64(start) + size > 0x100000000ULL || eraseLength > 0xFFFFFFFFULL))
        plan.refusal = FlashRefusal::PastAddressSpace;
    if (plan.refusal == FlashRefusal::None && size > 0 && geometry.bufferSize == 0)
        plan.refusal = FlashRefusal::NoBuffer;
    if (plan.refusal != FlashRefusal::None)
        return plan;

    plan.eraseAddress = eraseAddress;
    plan.eraseLength = quint32(eraseLength);
    if (size > 0 && pageKnown)
        plan.erasePages = quint32((eraseLength + page - 1) / page);

    plan.start = start;
    plan.imageSize = size;
    plan.chunkSize = geometry.bufferSize;
    plan.chunkCount = size == 0 ? 0 : (size + geometry.bufferSize - 1) / geometry.bufferSize;
    if (plan.chunkCount != 0)
        plan.chunkShare = (budget - FlashReadyShare - FlashEraseShare) / double(plan.chunkCount);
    return plan;
}

} // namespace commander
