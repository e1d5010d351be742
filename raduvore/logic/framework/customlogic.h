#pragma once

#include <QObject>

#include <string>
#include <vector>

class QWidget;

namespace chip_config {

class CCode;
class CustomSetting;
class StoredSettingsCheck;
class ModuleConfig;
class Signal;

// What a logic reports back to the dialog that shows it.
class CustomLogicDelegate
{
public:
    // A value of the module's key/value store was stored by the logic.
    virtual void customValueChanged() = 0;
    // The logic changed which module signals are enabled or under its control.
    virtual void signalsChanged() = 0;

protected:
    ~CustomLogicDelegate() = default;
};

// The settings logic of one module configuration, as the dialog and the code generator see it.
// Also the base of the older settings style: an ordered list of owned CustomSettings whose values
// live in the configuration's key/value store.
class CustomLogic : public QObject
{
    Q_OBJECT

public:
    CustomLogic(CustomLogicDelegate *delegate, ModuleConfig *moduleConfig);
    // Deletes the settings; their editors stay with the widget tree they were placed in.
    ~CustomLogic() override;

    // A new editor without parent, owned by the caller: by default one form row per setting.
    virtual QWidget *createWidget();
    // The module's custom C code; by default the settings' code in list order. Never null.
    virtual CCode *generateCode();
    // Hooks for further output; nothing calls them.
    virtual CCode *extraCode();
    virtual void editorClosed();
    // Called after the user switched one of the module's signals in the module dialog.
    virtual void signalEnableChanged(Signal *signal, bool enabled);
    // Gives the check the verdict of each setting on the text stored for it in the check's module; by
    // default the settings of the list.
    virtual void checkStoredValues(StoredSettingsCheck &check) const;

    CustomLogicDelegate *getDelegate() const { return m_delegate; }
    // A delegate that is a QObject (the module dialog) is forgotten when it is destroyed.
    void setDelegate(CustomLogicDelegate *delegate);
    ModuleConfig *getModuleConfig() const { return m_moduleConfig; }
    const std::vector<CustomSetting *> &getSettings() const { return m_settings; }

    // The stored value; a missing key is entered with the empty value.
    std::string loadValue(const std::string &key);
    // Stores the value, then tells the delegate if there is one.
    void storeValue(const std::string &key, const std::string &value);

protected:
    // Restores every setting from the store, then stores every setting's value and keeps storing
    // its changes; a stored text that a setting cannot take stays stored until the setting changes.
    // Called once by a subclass after it has filled settings.
    void loadValues();

    // The module's signal of that name; IllegalArgumentException when it has none.
    Signal *signalByName(const std::string &name) const;
    void setSignalEnabled(const std::string &name, bool enabled);
    void enableSignal(const std::string &name) { setSignalEnabled(name, true); }
    void disableSignal(const std::string &name) { setSignalEnabled(name, false); }
    void setSignalControlledByLogic(const std::string &name, bool controlled);

    CustomLogicDelegate *m_delegate;
    ModuleConfig *const m_moduleConfig;
    std::vector<CustomSetting *> m_settings;

private Q_SLOTS:
    void saveValue(CustomSetting *setting);

private:
    QMetaObject::Connection m_delegateWatch;
    // While restoring: a setting that could not take its stored value; that value is kept.
    CustomSetting *m_keepingStoredValue = nullptr;
};

} // namespace chip_config
