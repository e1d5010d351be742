/*
 * Keeps the module and pin configurations of one part and answers questions that span them, such
 * as which signals sit on a pin. A new project gets its defaults from the constructor; one read
 * from a file must pass through completeAfterLoad, which sets the parents and fills in modules the
 * file does not mention. Both ways of adding check that the configuration belongs to this part.
 * The signal queries compute their answer afresh from the current module configurations on each
 * call.
 */
#include "raduvore/model/project/chipconfig.h"

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "util/exceptions.h"

namespace chip_config {

ChipConfig::ChipConfig(const std::string &name, Part *part) : m_name(name), m_part(part)
{
    // Passing this as the parent makes Qt delete the configurations with the project and lets
    // ModuleConfig::getChipConfig find its way back.
    for (Module *module : part->getModules())
        addModuleConfig(new ModuleConfig(module, this));
    for (PartPin *partPin : part->getPartPins())
        addPinConfig(new PinConfig(partPin, this));
}

ChipConfig::~ChipConfig() = default;

PinConfig *ChipConfig::getPinConfig(const PartPin *partPin) const
{
    for (PinConfig *pinConfig : m_pinConfigs) {
        if (pinConfig->getPartPin() == partPin)
            return pinConfig;
    }
    throw util::IllegalArgumentException("The PartPin (" + partPin->getId() +
                                         ") does not have a PinConfig in this ChipConfig");
}

ModuleConfig *ChipConfig::getModuleConfig(const Module *module) const
{
    for (ModuleConfig *moduleConfig : m_moduleConfigs) {
        if (moduleConfig->getModule() == module)
            return moduleConfig;
    }
    throw util::IllegalArgumentException("The module (" + module->getId() +
                                         ") does not have a ModuleConfig in this ChipConfig");
}

ModuleConfig *ChipConfig::getModuleConfig(const std::string &moduleName) const
{
    for (ModuleConfig *moduleConfig : m_moduleConfigs) {
        if (moduleConfig->getModule()->getName() == moduleName)
            return moduleConfig;
    }
    throw util::IllegalArgumentException("There is no ModuleConfig for a module of name " + moduleName +
                                         " in this ChipConfig");
}

util::GcList<ModuleConfig> ChipConfig::getEnabledModuleConfigs() const
{
    // The result is a separate list, so switching modules on or off while walking it does not
    // disturb the loop.
    util::GcList<ModuleConfig> result;
    for (ModuleConfig *moduleConfig : m_moduleConfigs) {
        if (moduleConfig->isEnabled())
            result.push_back(moduleConfig);
    }
    return result;
}

util::GcList<Signal> ChipConfig::getConnectedSignals(const PartPin *partPin) const
{
    util::GcList<Signal> result;
    for (ModuleConfig *moduleConfig : getEnabledModuleConfigs()) {
        // A module without locations cannot put a signal on a pin, so it is passed over before its
        // location is asked for.
        if (moduleConfig->getModule()->getPinConfigurations().empty())
            continue;
        const PinConfiguration *location = moduleConfig->getPinConfiguration();
        for (Signal *signal : moduleConfig->getEnabledSignals()) {
            // Several signals may share the pin, so the search goes on after a match. They come
            // out in project order, then module signal order.
            if (location->getPartPin(signal) == partPin)
                result.push_back(signal);
        }
    }
    return result;
}

util::GcList<Signal> ChipConfig::getEnabledSignals() const
{
    util::GcList<Signal> result;
    for (ModuleConfig *moduleConfig : getEnabledModuleConfigs()) {
        // The list is returned by value, so it is held in a local: begin and end must come from
        // the same list.
        const util::GcList<Signal> moduleSignals = moduleConfig->getEnabledSignals();
        result.insert(result.end(), moduleSignals.begin(), moduleSignals.end());
    }
    return result;
}

void ChipConfig::addPinConfig(PinConfig *pinConfig)
{
    // Part pins are compared by their part's identity, and the test comes before the append, so a
    // refused configuration leaves the list unchanged.
    if (pinConfig->getPartPin()->getPart() != m_part)
        throw util::IllegalArgumentException("The pin (" + pinConfig->getPartPin()->getName() +
                                             ") has to belong to the part of the chip being configured (" +
                                             m_part->getName());
    m_pinConfigs.append(pinConfig);
}

void ChipConfig::addModuleConfig(ModuleConfig *moduleConfig)
{
    if (moduleConfig->getModule()->getPart() != m_part)
        throw util::IllegalArgumentException("The module (" + moduleConfig->getModule()->getId() +
                                             ") has to belong to the chip being configured (" + m_part->getName());
    m_moduleConfigs.append(moduleConfig);
}

void ChipConfig::completeAfterLoad()
{
    // Parents are set first because getChipConfig depends on them and returns null until then.
    for (ModuleConfig *moduleConfig : m_moduleConfigs)
        moduleConfig->setParent(this);
    for (PinConfig *pinConfig : m_pinConfigs)
        pinConfig->setParent(this);
    // Missing modules are appended at the end: if the part has modules A, B and C and the file
    // holds A and C, the order becomes A, C, B. Running this again adds nothing.
    for (Module *module : m_part->getModules()) {
        bool configured = false;
        for (const ModuleConfig *moduleConfig : m_moduleConfigs)
            configured = configured || moduleConfig->getModule() == module;
        if (!configured)
            addModuleConfig(new ModuleConfig(module, this));
    }
}

} // namespace chip_config
