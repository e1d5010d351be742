#pragma once

#include "util/gclist.h"

#include <gc/gc_allocator.h>

#include <QSet>
#include <QString>

#include <functional>
#include <map>

namespace chip_config {

class ChipConfig;
class ModuleConfig;
class PartPin;
class Signal;

// The routing of one state of a project: the pin of every signal in use and the signals in use
// on every pin. Later changes of the project are not followed.
class AllConnections
{
public:
    using SignalList = util::GcList<Signal>;

    // The shared empty list of every pin without signals; never append to it.
    static const SignalList NO_SIGNALS;

    // Throws what ModuleConfig::getPinConfiguration throws for an enabled module with locations.
    explicit AllConnections(const ChipConfig *chipConfig);
    ~AllConnections();
    AllConnections(const AllConnections &) = delete;
    AllConnections &operator=(const AllConnections &) = delete;

    // Null when the signal is not in use.
    PartPin *getPartPin(const Signal *signal) const;
    // The signals in use on the pin, in project and module order; NO_SIGNALS when none.
    // The list is collected memory and stays valid after the snapshot is gone.
    const SignalList &getSignals(const PartPin *partPin) const;

private:
    // Node storage is scanned by the collector, so the per-pin lists stay alive while listed.
    template<class K, class V>
    using TracedMap = std::map<K, V, std::less<K>, traceable_allocator<std::pair<const K, V>>>;

    TracedMap<const Signal *, PartPin *> m_signalToPartPin;
    TracedMap<const PartPin *, SignalList *> m_partPinToSignals;
};

// The names of the signals that the configuration's selected location lists without a pin.
// Throws what ModuleConfig::getPinConfiguration throws.
QSet<QString> unconnectedSignalNames(const ModuleConfig *moduleConfig);

} // namespace chip_config
