// Fuzz target of the catalogue file reader: any bytes either fail to parse, build a catalogue,
// or fail with a util exception; nothing crashes.

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/storage.h"
#include "storage.pb.h"
#include "util/exceptions.h"

#include <gc/gc.h>

#include <cstddef>
#include <cstdint>

using namespace chip_config;

// Builds a Storage from the parsed bytes and walks its parts, pins, modules and signals, looking
// pins and configurations up again by their own keys. The results are dropped: the calls only have
// to return or throw a util exception.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs once, so the collector is started before the first Storage is
    // built and not again for later inputs.
    static const bool collectorStarted = [] {
        GC_INIT();
        return true;
    }();
    (void)collectorStarted;

    StorageDto dto;
    if (!dto.ParseFromArray(data, int(size)))
        return 0;
    // An exception of another type is not caught here and so ends the run as a failure.
    try {
        Storage storage(dto);
        for (Part *part : storage.getParts()) {
            for (PartPin *pin : part->getPartPins())
                part->getPartPin(pin->getPin());
            for (Module *module : part->getModules()) {
                for (Signal *signal : module->getSignals())
                    signal->getFullName();
                for (PinConfiguration *location : module->getPinConfigurations())
                    module->getPinConfiguration(location->getLocationValue());
            }
        }
    } catch (const util::BaseException &) {
    }
    return 0;
}
