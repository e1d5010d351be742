/*
 * Takes a snapshot of a project's routing in two maps, signal to pin and pin to signals, filled
 * together in one pass by the constructor. The getters then only look up, without walking the
 * project again. A separate helper lists the signals that a selected location leaves without a
 * pin.
 */
#include "raduvore/model/project/allconnections.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/pinconnection.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"

#include <gc/gc_cpp.h>

namespace chip_config {

const AllConnections::SignalList AllConnections::NO_SIGNALS;

AllConnections::AllConnections(const ChipConfig *chipConfig)
{
    for (ModuleConfig *moduleConfig : chipConfig->getEnabledModuleConfigs()) {
        if (moduleConfig->getModule()->getPinConfigurations().empty())
            continue;
        const PinConfiguration *location = moduleConfig->getPinConfiguration();
        // Enabled signals have a pin at the selected location, since isSignalEnabled rejects the
        // others, so no null pin enters the maps.
        for (Signal *signal : moduleConfig->getEnabledSignals()) {
            PartPin *partPin = location->getPartPin(signal);
            m_signalToPartPin[signal] = partPin;
            // The reference points into the map: the first signal on a pin creates a null entry,
            // and the assignment below stores the new list there.
            SignalList *&pinSignals = m_partPinToSignals[partPin];
            if (pinSignals == nullptr)
                pinSignals = new (GC) SignalList();
            pinSignals->push_back(signal);
        }
    }
}

AllConnections::~AllConnections() = default;

PartPin *AllConnections::getPartPin(const Signal *signal) const
{
    const auto found = m_signalToPartPin.find(signal);
    return found == m_signalToPartPin.end() ? nullptr : found->second;
}

const AllConnections::SignalList &AllConnections::getSignals(const PartPin *partPin) const
{
    const auto found = m_partPinToSignals.find(partPin);
    return found == m_partPinToSignals.end() ? NO_SIGNALS : *found->second;
}

QSet<QString> unconnectedSignalNames(const ModuleConfig *moduleConfig)
{
    QSet<QString> names;
    for (const PinConnection *connection : moduleConfig->getPinConfiguration()->getConnections()) {
        if (connection->getPartPin() == nullptr)
            names.insert(QString::fromLatin1(connection->getSignal()->getName().c_str()));
    }
    return names;
}

} // namespace chip_config
