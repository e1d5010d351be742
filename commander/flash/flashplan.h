#pragma once
// The erase and write plan of one flashing, worked out from where the image goes, its size and what the
// loader reports, before anything on the target changes. FlashThread carries it out; nothing here
// touches a probe.

#include <QtGlobal>

namespace commander {

// What the loader (or the device information) tells of the target.
struct FlashGeometry
{
    quint32 pageSize = 0;   // bytes; 0 or not a power of two: the erase starts at the image
    quint32 bufferSize = 0; // bytes of the loader's data buffer, the most one write command takes
    quint64 flashBytes = 0; // internal flash; 0 when not known
    quint64 norBytes = 0;   // the kit's NOR flash; 0 when there is none or it is not known
};

// Why an image is refused before its erase.
enum class FlashRefusal {
    None,
    Unaligned,        // an internal-flash start that is not on a word
    PastFlash,        // does not fit in the internal flash
    PastNorFlash,     // does not fit in the kit's NOR flash
    PastAddressSpace, // would end beyond 4 GiB
    NoBuffer,         // the loader offers no buffer to write through
};

// One write command: the bytes of the image from address - start on.
struct FlashChunk
{
    quint32 address = 0;
    quint32 length = 0;
    bool operator==(const FlashChunk &other) const { return address == other.address && length == other.length; }
};

// Progress of programming besides the chunks: the loader became ready, the erase ended.
constexpr double FlashReadyShare = 1;
constexpr double FlashEraseShare = 1;

struct FlashPlan
{
    FlashRefusal refusal = FlashRefusal::None;
    // The erase command: from the start of the image's first page to its end, so the loader visits every
    // page the image touches, also when the image starts inside a page.
    quint32 eraseAddress = 0;
    quint32 eraseLength = 0;
    quint32 erasePages = 0; // pages in that range; 0 when the page size is not known
    // The writes: chunkCount chunks of chunkSize bytes from the image's start, the last one shorter when
    // the image ends inside it. Worked out one at a time, since a loader may offer a tiny buffer.
    quint32 start = 0;
    quint64 imageSize = 0;
    quint32 chunkSize = 0;
    quint64 chunkCount = 0;
    double chunkShare = 0; // progress per chunk written: the budget less the ready and erase shares

    FlashChunk chunk(quint64 index) const;
};

// Checks the image's place alone, with what is known of the flash sizes (0: not known).
FlashRefusal checkFlashPlacement(quint32 start, qint64 imageSize, quint64 flashBytes, quint64 norBytes);

// The plan for an image of imageSize bytes at start with a progress budget; a refused plan has nothing
// to erase or write.
FlashPlan planFlash(quint32 start, qint64 imageSize, const FlashGeometry &geometry, double budget);

} // namespace commander
