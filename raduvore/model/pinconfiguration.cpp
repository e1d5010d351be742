#include "raduvore/model/pinconfiguration.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/pinconnection.h"
#include "util/exceptions.h"

#include "part.pb.h"

#include <algorithm>
#include <utility>

namespace chip_config {

PinConfiguration::PinConfiguration(Module *module, const PinConfigurationDto &dto) :
    module(module), locationValue(dto.location_value())
{
    connections.reserve(size_t(dto.connection_size()));
    for (const PinConnectionDto &connection : dto.connection())
        connections.push_back(new PinConnection(module, connection));
}

PinConfiguration::PinConfiguration(Module *module, int locationValue, util::GcList<PinConnection> connections) :
    module(module), locationValue(locationValue), connections(std::move(connections))
{}

PartPin *PinConfiguration::getPartPin(const Signal *signal) const
{
    for (const PinConnection *connection : connections) {
        if (connection->getSignal() == signal)
            return connection->getPartPin();
    }
    const auto &moduleSignals = module->getSignals();
    if (std::find(moduleSignals.begin(), moduleSignals.end(), signal) != moduleSignals.end())
        return nullptr;
    std::string available;
    for (const PinConnection *connection : connections) {
        if (!available.empty())
            available += ", ";
        available += connection->toString();
    }
    throw util::IllegalArgumentException("Signal " + signal->getName() + " is not part of this module " +
                                         module->getName() + ", available signals are: " + available);
}

} // namespace chip_config
