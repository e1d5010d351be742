#include "raduvore/logic/framework/customlogic.h"

#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/logic/framework/customsetting.h"
#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QFormLayout>
#include <QWidget>

namespace chip_config {

CustomLogic::CustomLogic(CustomLogicDelegate *delegate, ModuleConfig *moduleConfig) :
    delegate(nullptr), moduleConfig(moduleConfig)
{
    setDelegate(delegate);
}

CustomLogic::~CustomLogic()
{
    for (CustomSetting *setting : settings)
        delete setting;
}

QWidget *CustomLogic::createWidget()
{
    auto *layout = new QFormLayout;
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (CustomSetting *setting : settings)
        layout->addRow(fromLatin1Text(setting->label()), setting->widget());
    auto *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

CCode *CustomLogic::generateCode()
{
    auto *container = new CCodeContainer;
    for (CustomSetting *setting : settings)
        container->add(setting->code());
    return container;
}

void CustomLogic::setDelegate(CustomLogicDelegate *newDelegate)
{
    delegate = newDelegate;
    disconnect(delegateWatch);
    if (auto *object = dynamic_cast<QObject *>(newDelegate)) {
        delegateWatch = connect(object, &QObject::destroyed, this, [this, newDelegate] {
            if (delegate == newDelegate)
                delegate = nullptr;
        });
    }
}

CCode *CustomLogic::extraCode() { return nullptr; }

void CustomLogic::editorClosed() {}

void CustomLogic::signalEnableChanged(Signal *, bool) {}

std::string CustomLogic::loadValue(const std::string &key) { return moduleConfig->getCustomValue(key); }

void CustomLogic::storeValue(const std::string &key, const std::string &value)
{
    moduleConfig->setCustomValue(key, value);
    if (delegate)
        delegate->customValueChanged();
}

void CustomLogic::loadValues()
{
    for (CustomSetting *setting : settings) {
        const std::string stored = loadValue(setting->id());
        bool keepStored = false;
        if (!stored.empty()) {
            setting->setValue(stored);
            // A value the setting cannot show as stored (a choice this build does not offer, a number
            // outside its range) stays in the project until the user edits the setting.
            keepStored = setting->value() != stored;
        }
        connect(setting, qOverload<CustomSetting *>(&CustomSetting::valueChanged), this, &CustomLogic::saveValue);
        keepingStoredValue = keepStored ? setting : nullptr;
        Q_EMIT setting->valueChanged(setting);
        keepingStoredValue = nullptr;
    }
}

void CustomLogic::saveValue(CustomSetting *setting)
{
    if (setting == keepingStoredValue)
        return;
    storeValue(setting->id(), setting->value());
}

Signal *CustomLogic::signalByName(const std::string &name) const { return moduleConfig->getModule()->getSignal(name); }

void CustomLogic::setSignalEnabled(const std::string &name, bool enabled)
{
    moduleConfig->setSignalEnabled(signalByName(name), enabled);
}

void CustomLogic::setSignalControlledByLogic(const std::string &name, bool controlled)
{
    moduleConfig->setSignalControlledByLogic(signalByName(name), controlled);
}

} // namespace chip_config
