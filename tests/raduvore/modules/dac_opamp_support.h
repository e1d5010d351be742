#pragma once

// What the DAC and OPAMP logic tests share: hand-made parts installed as the global catalogue, the
// collector and one QApplication, and helpers to reach a logic, its editors and its body.

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/parameter.h"
#include "setting_rows.h"

#include <QString>

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QWidget;

namespace chip_config {
class ChipConfig;
class CustomModuleLogic;
class LogicAdaptor;
class ModuleConfig;
class Part;
} // namespace chip_config

namespace dac_opamp_support {

// Series KP: DAC0 (OUT0, OUT1) and no op-amp.
extern const char kpPart[];
// Series BP: DAC0 and OPAMP0 to OPAMP2 with every signal of the built-in catalogue.
extern const char bpPart[];
// Series BP: OPAMP0 and OPAMP1 but no DAC0.
extern const char noDacPart[];
// Series BP: DAC0 without op-amps.
extern const char dacOnlyPart[];

chip_config::Part *part(const char *name);
// A new project of the part with every module at location 0; the caller deletes it.
chip_config::ChipConfig *newProject(const char *partName);

class NullDelegate : public chip_config::CustomLogicDelegate
{
public:
    void customValueChanged() override { ++m_valueChanges; }
    void signalsChanged() override {}
    int m_valueChanges = 0;
};

// The adaptor the registry hands out for the module (to the dialog when a delegate is given).
chip_config::LogicAdaptor *adaptorOf(chip_config::ChipConfig *project, const char *module,
                                     chip_config::CustomLogicDelegate *delegate = nullptr);
chip_config::Parameter *parameter(chip_config::CustomModuleLogic *logic, const char *name);
QComboBox *comboOf(chip_config::Parameter *p);
QCheckBox *checkOf(chip_config::Parameter *p);
// Chooses the option whose value is given, as the user would.
void choose(chip_config::Parameter *p, const char *value);

// The whole generated text of the project.
std::string generated(chip_config::ChipConfig *project);
// Switches the module's signal on or off.
void setSignal(chip_config::ChipConfig *project, const char *module, const char *signal, bool on);

using setting_rows::expectSettings;
using setting_rows::SettingRow;

// The editors of a group box, top to bottom, as setting keys.
QStringList editorKeys(QGroupBox *box, chip_config::CustomModuleLogic *logic);

} // namespace dac_opamp_support
