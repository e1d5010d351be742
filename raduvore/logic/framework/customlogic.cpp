/*
 * Ties a module's custom settings to the values stored in the project, to an editor form and to
 * generated code. loadValues puts each stored text into its setting and then connects the change
 * signal to saveValue, so later edits go through storeValue, which also tells the delegate. The
 * settings are owned and deleted here, while the delegate is only watched. Form rows and code
 * follow the order of m_settings.
 */
#include "raduvore/logic/framework/customlogic.h"

#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/logic/framework/customsetting.h"
#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/storedvalue.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QFormLayout>
#include <QWidget>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

namespace chip_config {

CustomLogic::CustomLogic(CustomLogicDelegate *delegate, ModuleConfig *moduleConfig) :
    m_delegate(nullptr), m_moduleConfig(moduleConfig)
{
    setDelegate(delegate);
}

CustomLogic::~CustomLogic()
{
    for (CustomSetting *setting : m_settings)
        delete setting;
}

QWidget *CustomLogic::createWidget()
{
    auto *layout = new QFormLayout;
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (CustomSetting *setting : m_settings)
        layout->addRow(fromLatin1Text(setting->label()), setting->widget());
    auto *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

CCode *CustomLogic::generateCode()
{
    auto *container = new CCodeContainer;
    for (CustomSetting *setting : m_settings)
        container->add(setting->code());
    return container;
}

void CustomLogic::setDelegate(CustomLogicDelegate *newDelegate)
{
    m_delegate = newDelegate;
    // The old watch is dropped first, so that connections to former delegates do not pile up.
    disconnect(m_delegateWatch);
    // Only a delegate that is also a QObject can be watched; another kind must be replaced through
    // setDelegate before it is destroyed.
    if (auto *object = dynamic_cast<QObject *>(newDelegate)) {
        m_delegateWatch = connect(object, &QObject::destroyed, this, [this, newDelegate] {
            if (m_delegate == newDelegate)
                m_delegate = nullptr;
        });
    }
}

CCode *CustomLogic::extraCode() { return nullptr; }

void CustomLogic::editorClosed() {}

void CustomLogic::signalEnableChanged(Signal *, bool) {}

void CustomLogic::checkStoredValues(StoredSettingsCheck &check) const
{
    for (const CustomSetting *setting : m_settings)
        check.take(setting->id(), setting->checkStored(check.stored(setting->id())));
}

std::string CustomLogic::loadValue(const std::string &key) { return m_moduleConfig->getCustomValue(key); }

void CustomLogic::storeValue(const std::string &key, const std::string &value)
{
    m_moduleConfig->setCustomValue(key, value);
    if (m_delegate)
        m_delegate->customValueChanged();
}

void CustomLogic::loadValues()
{
    for (CustomSetting *setting : m_settings) {
        const std::string stored = loadValue(setting->id());
        bool keepStored = false;
        // With no stored text the setting keeps its current value, and the emit below then saves
        // that value to the project.
        if (!stored.empty()) {
            // A value the setting cannot show as stored (a choice this build does not offer, a number
            // outside its range, a text that is no number) stays in the project until the user edits
            // the setting.
            try {
                setting->setValue(stored);
                // Reading the value back shows whether it survived: if a stored "500" comes back
                // as "100", the texts differ and "500" is kept.
                keepStored = setting->value() != stored;
            } catch (const boost::bad_lexical_cast &) {
                keepStored = true;
            }
        }
        // Connected after setValue, so a signal raised while loading does not overwrite the stored
        // text. Each run of loadValues adds a connection, so a second run would save every change
        // twice.
        connect(setting, qOverload<CustomSetting *>(&CustomSetting::valueChanged), this, &CustomLogic::saveValue);
        m_keepingStoredValue = keepStored ? setting : nullptr;
        // Tells the listeners the loaded value. saveValue runs inside this emit and skips the
        // marked setting, which is why the mark is cleared right afterwards and the user's next
        // edit is saved.
        Q_EMIT setting->valueChanged(setting);
        m_keepingStoredValue = nullptr;
    }
}

void CustomLogic::saveValue(CustomSetting *setting)
{
    if (setting == m_keepingStoredValue)
        return;
    storeValue(setting->id(), setting->value());
}

Signal *CustomLogic::signalByName(const std::string &name) const
{
    return m_moduleConfig->getModule()->getSignal(name);
}

void CustomLogic::setSignalEnabled(const std::string &name, bool enabled)
{
    m_moduleConfig->setSignalEnabled(signalByName(name), enabled);
}

void CustomLogic::setSignalControlledByLogic(const std::string &name, bool controlled)
{
    m_moduleConfig->setSignalControlledByLogic(signalByName(name), controlled);
}

} // namespace chip_config
