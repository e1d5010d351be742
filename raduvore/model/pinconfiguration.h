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

    Module *getModule() const { return m_module; }
    int getLocationValue() const { return m_locationValue; }
    const util::GcList<PinConnection> &getConnections() const { return m_connections; }

private:
    Module *m_module;
    int m_locationValue;
    util::GcList<PinConnection> m_connections;
};

} // namespace chip_config
