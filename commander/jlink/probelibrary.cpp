/*
 * Holds the process's one probe back end in a function-local slot behind a mutex, so replacing it
 * cannot collide with a lookup.
 */
#include "commander/jlink/probelibrary.h"

#include "commander/jlink/noprobelibrary.h"

#include <mutex>

namespace jlink {

namespace {

std::mutex &slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ProbeLibrary> &librarySlot()
{
    static std::shared_ptr<ProbeLibrary> slot = std::make_shared<NoProbeLibrary>();
    return slot;
}

} // namespace

// The temporary shared pointer ends with this call, so the reference lasts only while the slot or
// another owner holds the library.
ProbeLibrary &probeLibrary() { return *sharedProbeLibrary(); }

std::shared_ptr<ProbeLibrary> sharedProbeLibrary()
{
    std::lock_guard<std::mutex> lock(slotMutex());
    return librarySlot();
}

void setProbeLibrary(std::shared_ptr<ProbeLibrary> library)
{
    std::lock_guard<std::mutex> lock(slotMutex());
    librarySlot() = library ? std::move(library) : std::make_shared<NoProbeLibrary>();
}

} // namespace jlink
