#pragma once

#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"

#include <utility>

namespace chip_config {

// What reading and upgrading a project file change behind the public operations.
struct ProjectFileAccess
{
    static ModuleConfig::NameSet &invertedSignals(ModuleConfig &config)
    {
        return config.m_signalsWithEnableInvertedFromDefault;
    }
    static ModuleConfig::KeyValueStore &store(ModuleConfig &config) { return config.m_customKeyValueStore; }
    static void setEnabledQuietly(ModuleConfig &config, bool enabled) { config.m_enabled = enabled; }
    static void setLocationValue(ModuleConfig &config, int value) { config.m_locationValue = value; }

    // Puts the configurations read from a file in place of the ones the constructor made.
    static void replaceConfigs(ChipConfig &chipConfig, QList<ModuleConfig *> moduleConfigs,
                               QList<PinConfig *> pinConfigs)
    {
        const QList<ModuleConfig *> oldModuleConfigs =
            std::exchange(chipConfig.m_moduleConfigs, std::move(moduleConfigs));
        const QList<PinConfig *> oldPinConfigs = std::exchange(chipConfig.m_pinConfigs, std::move(pinConfigs));
        qDeleteAll(oldModuleConfigs);
        qDeleteAll(oldPinConfigs);
    }
};

} // namespace chip_config
