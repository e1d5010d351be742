#pragma once

#include "util/gclist.h"

#include <QList>
#include <QObject>

#include <string>

namespace chip_config {

class Module;
class ModuleConfig;
class Part;
class PartPin;
class PinConfig;
class Signal;
struct ProjectFileAccess;

// The user's configuration of one part: one ModuleConfig per module and one PinConfig per part
// pin, all Qt children of the project.
class ChipConfig : public QObject
{
    Q_OBJECT

public:
    // A new project with the default configuration of every module and pin of the part.
    ChipConfig(const std::string &name, Part *part);
    ~ChipConfig() override;

    std::string getName() const { return m_name; }
    Part *getPart() const { return m_part; }

    const QList<ModuleConfig *> &getModuleConfigs() const { return m_moduleConfigs; }
    const QList<PinConfig *> &getPinConfigs() const { return m_pinConfigs; }

    // The first configuration of the pin; throws IllegalArgumentException.
    PinConfig *getPinConfig(const PartPin *partPin) const;
    // The first configuration of the module; throws IllegalArgumentException.
    ModuleConfig *getModuleConfig(const Module *module) const;
    // The first configuration of a module named exactly so; throws IllegalArgumentException.
    ModuleConfig *getModuleConfig(const std::string &moduleName) const;

    util::GcList<ModuleConfig> getEnabledModuleConfigs() const;
    // The switched-on signals of switched-on modules that sit on the pin at their location.
    util::GcList<Signal> getConnectedSignals(const PartPin *partPin) const;
    // The switched-on signals of all switched-on modules.
    util::GcList<Signal> getEnabledSignals() const;

    // Append after testing that the configuration is of this project's part; the parent is
    // left as it is.
    void addPinConfig(PinConfig *pinConfig);
    void addModuleConfig(ModuleConfig *moduleConfig);

    // After reading a file: adopts every configuration as a child and adds a default
    // configuration for each module that has none. Pins without one stay without.
    void completeAfterLoad();

private:
    friend struct ProjectFileAccess;

    std::string m_name;
    Part *m_part;
    QList<ModuleConfig *> m_moduleConfigs;
    QList<PinConfig *> m_pinConfigs;
};

} // namespace chip_config
