/*
 * Builds the modules of a part, either from a catalogue record or, for GPIO, from the part's own
 * pins, and answers lookups on them. Both ways fill the same two lists, signals and pin
 * configurations, so callers can treat the GPIO module like any other. Construction runs in a
 * fixed order: the part's pins come first, then the module's signals, then the configurations that
 * connect the two. Module IDs are resolved through the global Storage, which must hold the part by
 * then.
 */
#include "raduvore/model/module.h"

#include "raduvore/ccode/cbitfieldliteral.h"
#include "raduvore/ccode/cregister.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/pinconnection.h"
#include "raduvore/model/storage.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include "part.pb.h"

#include <algorithm>
#include <utility>

namespace chip_config {

Module::Module(Storage *storage, Part *part, const ModuleDto &dto) :
    util::HasName(dto.name()), m_part(part), m_shortName(dto.short_name()), m_enable(dto.has_enable()),
    m_enabledAtStartup(dto.enabled_at_startup()), m_clockSource(dto.clock_source())
{
    // Without this record m_clockEnableBit keeps its null initializer.
    if (dto.has_clock_enable_bit())
        buildClockEnableBit(storage, dto.clock_enable_bit().register_path(), dto.clock_enable_bit().define_name());

    // Signals first: the connections find their signals by name.
    m_moduleSignals.reserve(size_t(dto.signal_size()));
    for (const SignalDto &signalDto : dto.signal())
        m_moduleSignals.push_back(new Signal(this, signalDto));

    m_pinConfigurations.reserve(size_t(dto.configuration_size()));
    for (const PinConfigurationDto &configurationDto : dto.configuration())
        m_pinConfigurations.push_back(new PinConfiguration(this, configurationDto));
}

// The clock source stays empty and the clock-enable bit null; createGpioModule() adds signals and
// a configuration afterwards.
Module::Module(Part *part, const std::string &name) :
    util::HasName(name), m_part(part), m_shortName(name), m_enable(true), m_enabledAtStartup(false)
{}

Module::~Module() = default;

void Module::buildClockEnableBit(Storage *storage, const std::string &registerPath, const std::string &defineName)
{
    // Modules whose enable bits lie in the same register share one CRegister: the first one
    // creates and registers it, later ones find it by its path.
    CRegister *cRegister = storage->findCRegister(registerPath);
    if (!cRegister) {
        cRegister = new CRegister(registerPath);
        storage->registerCRegister(cRegister);
    }
    // The shift and mask are given as macro names derived from the define: X leads to _X_SHIFT and
    // _X_MASK.
    m_clockEnableBit = new CBitFieldLiteral(defineName, cRegister, CValue("_" + defineName + "_SHIFT"),
                                            CValue("_" + defineName + "_MASK"), true);
}

// Offers each GPIO pin as a digital signal of the same name, connected to that very pin. The
// part's pin list must be complete before the call, since pins added later would get no signal.
Module *Module::createGpioModule(Part *part)
{
    // Only the GPIO pins matter; they sort ahead of all others.
    util::GcList<PartPin> sorted;
    sorted.reserve(part->getPartPins().size());
    for (PartPin *partPin : part->getPartPins()) {
        if (partPin->isGpio())
            sorted.push_back(partPin);
    }
    // Orders by port, then by index as a number, so PA2 comes before PA10. Signals and connections
    // both take over this order.
    std::sort(sorted.begin(), sorted.end(), partPinLessThan);
    auto *module = new Module(part, "GPIO");
    module->m_moduleSignals.reserve(sorted.size());
    util::GcList<PinConnection> connections;
    connections.reserve(sorted.size());
    for (PartPin *partPin : sorted) {
        auto *signal = new Signal(module, partPin->getName(), Signal::DIGITAL);
        module->m_moduleSignals.push_back(signal);
        connections.push_back(new PinConnection(signal, partPin));
    }
    // One configuration, built with 0, holds all connections, as a port pin has no alternative
    // locations. The connections are moved in, so the local list must not be used after this.
    module->m_pinConfigurations.push_back(new PinConfiguration(module, 0, std::move(connections)));
    return module;
}

Module *Module::fromId(const std::string &id)
{
    // The first "@" splits the ID, so a part name must not contain one, while the module name may.
    // An unknown part or module is left to the two lookups below.
    const size_t at = id.find('@');
    if (at == std::string::npos)
        throw util::IllegalArgumentException("The argument " + util::displayLatin1Text(id) +
                                             " is not a valid ID; does not contain " + "@");
    return Storage::getGlobal()->getPart(id.substr(0, at))->getModule(id.substr(at + 1));
}

std::string Module::getShortName() const { return m_shortName.empty() ? getName() : m_shortName; }

// Strips a single digit at most: TIMER10 gives TIMER1, I2C0 gives I2C, and a name without a final
// digit comes back whole.
std::string Module::getType() const
{
    const std::string &name = getName();
    if (!name.empty() && name.back() >= '0' && name.back() <= '9')
        return name.substr(0, name.size() - 1);
    return name;
}

// The comparison is exact, so a module with an empty clock source, such as GPIO, does not count as
// low energy.
bool Module::isLowEnergy() const { return m_clockSource == "LFA" || m_clockSource == "LFB"; }

bool Module::isDebug() const { return getName() == "DBG"; }

// Uses the full name rather than the short one, because fromId() passes the text after "@" to
// getModule(), which compares full names.
std::string Module::getId() const { return m_part->getName() + "@" + getName(); }

Signal *Module::getSignal(const std::string &name) const
{
    for (Signal *signal : m_moduleSignals) {
        if (signal->getName() == name)
            return signal;
    }
    throw util::IllegalArgumentException("No signal by name " + util::displayLatin1Text(name) + " in module " +
                                         getName() + " part " + m_part->getName());
}

// The argument is compared with the value each configuration carries and is not an index into the
// list. An empty list is reported separately, as then no argument could succeed.
PinConfiguration *Module::getPinConfiguration(int locationValue) const
{
    if (m_pinConfigurations.empty())
        throw util::IllegalStateException("There are no pin configurations for module " + getName());
    for (PinConfiguration *configuration : m_pinConfigurations) {
        if (configuration->getLocationValue() == locationValue)
            return configuration;
    }
    throw util::IllegalArgumentException("No PinConfiguration with location value " + std::to_string(locationValue) +
                                         " for module " + getName());
}

} // namespace chip_config
