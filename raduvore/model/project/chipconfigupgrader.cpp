/*
 * Rewrites a project of version 0 in place so that its op-amp outputs and configured pins fit the
 * present model; other versions are left alone.
 */
#include "raduvore/model/project/chipconfigupgrader.h"

#include "raduvore/model/module.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/projectfileaccess_p.h"

#include <cctype>

namespace chip_config {

void ChipConfigUpgrader::upgrade(ChipConfig &chipConfig, unsigned int version)
{
    if (version != 0)
        return;
    // Op-amps go first, because the GPIO step asks which signals are connected, and that depends
    // on their final signal names and location.
    upgradeOpampOutputs(chipConfig);
    enableGpioForConfiguredPins(chipConfig);
}

void ChipConfigUpgrader::upgradeOpampOutputs(ChipConfig &chipConfig)
{
    for (ModuleConfig *config : chipConfig.getModuleConfigs()) {
        const Module *module = config->getModule();
        if (module->getType() != "OPAMP")
            continue;
        const std::string &moduleName = module->getName();
        const char last = moduleName.empty() ? '\0' : moduleName.back();
        const int number = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
        const std::string oldName = "OUT" + std::to_string(number) + (number < 2 ? "ALT" : "");
        ModuleConfig::NameSet &inverted = ProjectFileAccess::invertedSignals(*config);
        // For a name ending in 2 at location 1, "OUT2" becomes "OUT2_1"; ending in 0 at location
        // 3, "OUT0ALT" becomes "OUT0ALT_3". The location is reset only afterwards, since the new
        // name needs the old value.
        if (inverted.erase(oldName) != 0)
            inverted.insert(oldName + "_" + std::to_string(config->getLocation()));
        ProjectFileAccess::setLocationValue(*config, 0);
    }
}

void ChipConfigUpgrader::enableGpioForConfiguredPins(ChipConfig &chipConfig)
{
    ModuleConfig *gpio = chipConfig.getModuleConfig(std::string("GPIO"));
    for (const PinConfig *pinConfig : chipConfig.getPinConfigs()) {
        if (pinConfig->getPinConfigState() == nullptr)
            continue;
        PartPin *partPin = pinConfig->getPartPin();
        // A pin that already carries a signal needs no GPIO signal. The query runs anew for each
        // pin, so it sees signals switched on earlier in this loop.
        if (!chipConfig.getConnectedSignals(partPin).empty())
            continue;
        gpio->setEnabled(true);
        gpio->setSignalEnabled(gpio->getModule()->getSignal(partPin->getName()), true);
    }
}

} // namespace chip_config
