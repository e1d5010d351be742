#pragma once

#include "util/gclist.h"
#include "util/hasname.h"

#include <QObject>

#include <map>
#include <set>
#include <string>

namespace chip_config {

class ChipConfig;
class Module;
class PinConfiguration;
class Signal;
struct ProjectFileAccess;

// Written unqualified in the class head so that Qt's cast by class name answers "HasName".
using HasName = util::HasName;

// One module's configuration in a project: switched on or not, its pin location, the signals
// switched away from their default, and the settings of its logic as a key/value store.
class ModuleConfig : public QObject, public HasName
{
    Q_OBJECT

public:
    using NameSet = std::set<std::string>;
    using KeyValueStore = std::map<std::string, std::string>;

    ModuleConfig(Module *module, QObject *parent = nullptr);
    ~ModuleConfig() override;

    Module *getModule() const { return m_module; }
    // The project holding this configuration (null only while a file is being read).
    ChipConfig *getChipConfig() const;

    bool isEnabled() const { return m_enabled; }
    // Emits enabledChanged every time, also when the value stays.
    void setEnabled(bool on);

    int getLocation() const { return m_locationValue; }
    void setPinConfiguration(const PinConfiguration *pinConfiguration);
    // The module's location for the selected value; the module's errors pass.
    PinConfiguration *getPinConfiguration() const;

    // False when the signal has no pin at the selected location; otherwise its default,
    // inverted when the user switched it.
    bool isSignalEnabled(const Signal *signal) const;
    void setSignalEnabled(const Signal *signal, bool on);
    // In the module's signal order.
    util::GcList<Signal> getEnabledSignals() const;

    bool isSignalControlledByLogic(const Signal *signal) const;
    void setSignalControlledByLogic(const Signal *signal, bool controlled);

    // The value under the key; a missing key is added with the empty value first.
    std::string getCustomValue(const std::string &key);
    void setCustomValue(const std::string &key, const std::string &value);

    const NameSet &getSignalsWithEnableInvertedFromDefault() const { return m_signalsWithEnableInvertedFromDefault; }
    const NameSet &getSignalsControlledByLogic() const { return m_signalsControlledByLogic; }
    const KeyValueStore &getCustomKeyValueStore() const { return m_customKeyValueStore; }

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    friend struct ProjectFileAccess;

    Module *m_module;
    bool m_enabled;
    int m_locationValue = 0;
    NameSet m_signalsWithEnableInvertedFromDefault;
    NameSet m_signalsControlledByLogic;
    KeyValueStore m_customKeyValueStore;
};

} // namespace chip_config
