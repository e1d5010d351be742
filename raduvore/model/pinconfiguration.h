#pragma once

#include "util/gclist.h"

#include <gc/gc_cpp.h>

namespace chip_config {

class Module;
class PartPin;
class PinConfigurationDto;
class PinConnection;
class Signal;

// One routing location of a module: its value and the pin of each listed signal.
class PinConfiguration : public gc
{
public:
    PinConfiguration(Module *module, const PinConfigurationDto &dto);
    // A location with the given connections.
    PinConfiguration(Module *module, int locationValue, util::GcList<PinConnection> connections = {});

    // The part pin carrying the signal here, or null when the signal has none here;
    // throws IllegalArgumentException for a signal of another module.
    PartPin *getPartPin(const Signal *signal) const;

    Module *getModule() const { return module; }
    int getLocationValue() const { return locationValue; }
    const util::GcList<PinConnection> &getConnections() const { return connections; }

private:
    Module *module;
    int locationValue;
    util::GcList<PinConnection> connections;
};

} // namespace chip_config
