#pragma once

// A hand-made catalogue for the peripheral module logics and a fixture that gets a module's logic
// from the registry as the dialog and the generator do.

#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/custommodulelogic.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/model/project/chipconfig.h"
#include "setting_rows.h"

#include <QString>
#include <QWidget>

#include <QStringList>

#include <memory>
#include <vector>

namespace chip_config {
class ModuleConfig;
class Part;
} // namespace chip_config

namespace modules_fixture {

// Parts UVK32KP100F32, UVK32CP100F32, UVK32BP100F32 and XYZ100F32 (no family prefix), each with
// USART0, USART1, RTC, VCMP, WDOG and ADC0 (CH0 to CH7, off by default) whose locations are:
// 0 every channel on a pin; 1 CH0 to CH3 without a pin; 2 CH0 to CH5 without a pin; 3 CH7 without
// a pin; 4 no channel on a pin. UVK32BP200F32 is the same, but its ADC0 lacks CH5.
chip_config::Part *part(const char *name);
// A new project of the part; the caller deletes it.
chip_config::ChipConfig *newProject(const char *partName, const char *adcLocationModule = nullptr, int location = 0);

class ModuleTest
{
public:
    void open(const char *partName, const char *module, int location = 0);
    chip_config::CustomModuleLogic *logic() const;
    chip_config::Parameter *parameter(const char *name) const;
    QString body() const { return logic()->generateCode(); }
    // A new panel as the dialog builds it; kept until the next one or the end.
    QWidget *panel();
    // Sets the value through its editor, as a user does.
    void edit(const char *name, const QString &value);
    void setSignal(const char *name, bool on);

    std::unique_ptr<chip_config::ChipConfig> m_project;
    chip_config::ModuleConfig *m_config = nullptr;
    chip_config::LogicAdaptor *m_adaptor = nullptr;
    std::unique_ptr<QWidget> m_widget;
};

// A project written to a file and read back, with the logic of the module made anew.
QString reloadedBody(const chip_config::ChipConfig *project, const char *module);

} // namespace modules_fixture

namespace modules_fixture {

using setting_rows::expectSettings;
using setting_rows::SettingRow;

// The names of the editors in a group box of the panel, top to bottom.
QStringList editorOrder(QWidget *panel, const QString &groupTitle);

} // namespace modules_fixture
