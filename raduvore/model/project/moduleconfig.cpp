/*
 * Stores one module's settings in a project and derives from them which signals are in use. Only
 * deviations from the catalogue are kept: a set of signal names whose enable differs from the
 * default, and a location value that is resolved through the module on each request. A signal
 * counts as enabled only if the selected location also gives it a pin.
 */
#include "raduvore/model/project/moduleconfig.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"

namespace chip_config {

ModuleConfig::ModuleConfig(Module *module, QObject *parent) :
    QObject(parent), util::HasName("Config for " + module->getName()), m_module(module),
    m_enabled(module->isEnabledAtStartup())
{
    // The first listed location is the initial one; a module without locations keeps the value 0.
    const util::GcList<PinConfiguration> &locations = module->getPinConfigurations();
    if (!locations.empty())
        m_locationValue = locations.front()->getLocationValue();
}

ModuleConfig::~ModuleConfig() = default;

ChipConfig *ModuleConfig::getChipConfig() const { return qobject_cast<ChipConfig *>(parent()); }

void ModuleConfig::setEnabled(bool on)
{
    // The value is stored before the signal is emitted, so directly connected slots already read
    // the new state.
    m_enabled = on;
    Q_EMIT enabledChanged(on);
}

void ModuleConfig::setPinConfiguration(const PinConfiguration *pinConfiguration)
{
    m_locationValue = pinConfiguration->getLocationValue();
}

PinConfiguration *ModuleConfig::getPinConfiguration() const { return m_module->getPinConfiguration(m_locationValue); }

bool ModuleConfig::isSignalEnabled(const Signal *signal) const
{
    if (getPinConfiguration()->getPartPin(signal) == nullptr)
        return false;
    const bool inverted = m_signalsWithEnableInvertedFromDefault.count(signal->getName()) != 0;
    // The inequality flips the default for listed names: default on and listed gives off, default
    // off and listed gives on.
    return signal->isEnabledByDefault() != inverted;
}

void ModuleConfig::setSignalEnabled(const Signal *signal, bool on)
{
    // Returning to the default removes the name, so the set holds deviations only. The pin is not
    // checked here: a signal without one at this location is recorded but stays disabled until a
    // location with a pin is selected.
    if (on == signal->isEnabledByDefault())
        m_signalsWithEnableInvertedFromDefault.erase(signal->getName());
    else
        m_signalsWithEnableInvertedFromDefault.insert(signal->getName());
}

util::GcList<Signal> ModuleConfig::getEnabledSignals() const
{
    util::GcList<Signal> result;
    for (Signal *signal : m_module->getSignals()) {
        if (isSignalEnabled(signal))
            result.push_back(signal);
    }
    return result;
}

bool ModuleConfig::isSignalControlledByLogic(const Signal *signal) const
{
    return m_signalsControlledByLogic.count(signal->getName()) != 0;
}

void ModuleConfig::setSignalControlledByLogic(const Signal *signal, bool controlled)
{
    if (controlled)
        m_signalsControlledByLogic.insert(signal->getName());
    else
        m_signalsControlledByLogic.erase(signal->getName());
}

std::string ModuleConfig::getCustomValue(const std::string &key)
{
    // Reading a setting records its key, so the project file lists it with an empty value.
    return m_customKeyValueStore[key];
}

void ModuleConfig::setCustomValue(const std::string &key, const std::string &value)
{
    m_customKeyValueStore[key] = value;
}

} // namespace chip_config
