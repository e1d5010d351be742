/*
 * Resolves the signals of a module to part pins at one routing location. The connections are built
 * from the catalogue message or handed over ready-made, and getPartPin searches them in order.
 */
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
    m_module(module), m_locationValue(dto.location_value())
{
    m_connections.reserve(size_t(dto.connection_size()));
    for (const PinConnectionDto &connection : dto.connection())
        m_connections.push_back(new PinConnection(module, connection));
}

PinConfiguration::PinConfiguration(Module *module, int locationValue, util::GcList<PinConnection> connections) :
    m_module(module), m_locationValue(locationValue), m_connections(std::move(connections))
{}

PartPin *PinConfiguration::getPartPin(const Signal *signal) const
{
    // Signals are matched by pointer, so the caller must pass the module's own object. A
    // connection listed without a pin returns null from here.
    for (const PinConnection *connection : m_connections) {
        if (connection->getSignal() == signal)
            return connection->getPartPin();
    }
    // A miss has two meanings: a signal of this module is merely not routed here and gives null,
    // while a foreign one throws, with the connections listed to help the caller.
    const auto &moduleSignals = m_module->getSignals();
    if (std::find(moduleSignals.begin(), moduleSignals.end(), signal) != moduleSignals.end())
        return nullptr;
    std::string available;
    for (const PinConnection *connection : m_connections) {
        if (!available.empty())
            available += ", ";
        available += connection->toString();
    }
    throw util::IllegalArgumentException("Signal " + signal->getName() + " is not part of this module " +
                                         m_module->getName() + ", available signals are: " + available);
}

} // namespace chip_config
