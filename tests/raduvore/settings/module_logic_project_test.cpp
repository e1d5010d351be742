// Edited ACMP and LCD settings travel through the project file.

#include "settings_support.h"

#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/acmplogic.h"
#include "raduvore/logic/modules/customlogiclcd.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;

namespace {

// One project is edited through three routes, turned into init code, saved, loaded and turned into
// code again, and both texts must be equal. ACMP0 and the LCD are changed through their editor
// widgets, ACMP1 directly through its configuration values. editorOf and parameter lead from a
// parameter name to its widget, in which the test looks for the control it needs.
QWidget *editorOf(Parameter *p) { return p->widget(); }

// Gives null for an unknown name. The callers pass the result straight to editorOf, which
// dereferences it, so a name used here has to exist.
Parameter *parameter(CustomModuleLogic *logic, const char *name)
{
    for (Parameter *p : logic->parameters()) {
        if (p->name() == QLatin1String(name))
            return p;
    }
    return nullptr;
}

// A new generator for each call, so no generator object carries state from the first text to the
// second.
std::string generated(ChipConfig *project)
{
    return settings_support::printed(InitCodeGenerator().generate(project), -1);
}

TEST(ModuleLogicProject, EditedSettingsGenerateTheSameTextAfterSavingAndLoading)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("logics.zdc"));
    std::unique_ptr<ChipConfig> project(settings_support::newLogicProject());
    for (const char *name : {"ACMP0", "ACMP1", "LCD"})
        project->getModuleConfig(name)->setEnabled(true);
    settings_support::RecordingDelegate delegate;

    // ACMP0 edited in its editor; the channel group is left unchecked, as a reload leaves it.
    auto *acmp = static_cast<LogicAdaptor *>(customLogicFor(&delegate, project->getModuleConfig("ACMP0")));
    std::unique_ptr<QWidget> acmpEditor(acmp->createWidget());
    CustomModuleLogic *acmpLogic = acmp->getLogic();
    auto *bias = editorOf(parameter(acmpLogic, "bias"))->findChild<QComboBox *>();
    // Entries are chosen by their data, not by position. findData gives -1 for a missing value,
    // which would clear the selection, so the strings must match the data exactly.
    bias->setCurrentIndex(bias->findData(QStringLiteral("3.3")));
    auto *warm = editorOf(parameter(acmpLogic, "warmTime"))->findChild<QComboBox *>();
    warm->setCurrentIndex(warm->findData(QStringLiteral("acmpWarmTime64")));
    editorOf(parameter(acmpLogic, "interruptOnFallingEdge"))->findChild<QCheckBox *>()->setChecked(true);
    editorOf(parameter(acmpLogic, "vddLevel"))->findChild<QSpinBox *>()->setValue(20);
    // ACMP1 gets no editor. Its capsense mode leads to the ACMP_CapsenseInit call expected below.
    project->getModuleConfig("ACMP1")->setCustomValue("mode", "capsense");
    project->getModuleConfig("ACMP1")->setCustomValue("resistor", "acmpResistor1");

    // The LCD edited in its editor.
    auto *lcd = static_cast<CustomLogicLCD *>(customLogicFor(&delegate, project->getModuleConfig("LCD")));
    std::unique_ptr<QWidget> lcdEditor(lcd->createWidget());
    auto choose = [](CustomSettingEnum *setting, const char *label) {
        auto *box = static_cast<QComboBox *>(setting->widget());
        // The LCD boxes are searched by visible label, so changing a label breaks this lookup.
        box->setCurrentIndex(box->findText(QLatin1String(label)));
    };
    choose(lcd->m_voltageReference, "Internal booster");
    choose(lcd->m_multiplexing, "Triplex");
    for (CustomSetting *setting : lcd->getSettings()) {
        // Each group stands for four segments, so group4 is SEG16 to SEG19, the gap in the
        // expected comment. Ten groups give 1023, and without bit 4 the mask is 1023 - 16 = 1007.
        if (setting->id() == "group4")
            static_cast<QCheckBox *>(setting->widget())->setChecked(false);
    }

    const std::string before = generated(project.get());
    // These checks prove that the edits reached the code; otherwise two equally unedited texts
    // would also compare equal.
    EXPECT_NE(before.find("  init.biasProg                 = 0;\n"), std::string::npos) << before;
    EXPECT_NE(before.find("acmpWarmTime64"), std::string::npos);
    EXPECT_NE(before.find("ACMP_CapsenseInit(ACMP1, &init);"), std::string::npos);
    EXPECT_NE(before.find("  /* Enabling LCD SEG0-SEG15, SEG20-SEG39 */\n  LCD->SEGEN = 1007;\n"), std::string::npos);
    EXPECT_NE(before.find("LCD_DISPCTRL_MUX_TRIPLEX"), std::string::npos);

    saveChipConfig(file, project.get());
    // The editors go before the project whose modules they edit. With the old project gone too,
    // the second text can come only from the file.
    acmpEditor.reset();
    lcdEditor.reset();
    project.reset();

    std::unique_ptr<ChipConfig> loaded(loadChipConfig(file));
    // Compared before an editor is built on the loaded project, so building one cannot influence
    // the text.
    EXPECT_EQ(generated(loaded.get()), before);
    // Editors built anew start with the channel group unchecked.
    auto *reloaded = static_cast<LogicAdaptor *>(customLogicFor(&delegate, loaded->getModuleConfig("ACMP0")));
    std::unique_ptr<QWidget> editor(reloaded->createWidget());
    // Group boxes that are not checkable are passed over; a checkable one fails the test if it is
    // checked.
    for (QGroupBox *box : editor->findChildren<QGroupBox *>())
        EXPECT_FALSE(box->isCheckable() && box->isChecked());
}

} // namespace
