#include "settings_support.h"

#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/customsettingcheckbox.h"
#include "raduvore/logic/framework/customsettingdouble.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;
using settings_support::RecordingDelegate;

namespace {

// An older-style logic with a choice, a check box and a number, in that order.
class OldStyleLogic : public CustomLogic
{
public:
    OldStyleLogic(CustomLogicDelegate *delegate, ModuleConfig *config, bool withSettings = true) :
        CustomLogic(delegate, config)
    {
        if (!withSettings)
            return;
        choice = new CustomSettingEnum("bias", "Bias \xB5"
                                               "A");
        choice->values.push_back(new EnumValue("low", "Low"));
        choice->values.push_back(new EnumValue("high", "High"));
        choice->values[1]->code = new CHardCode("BIAS_HIGH();");
        choice->createComboBox();
        settings.push_back(choice);
        flag = new CustomSettingCheckBox("boost", "Boost");
        flag->checkedCode = new CHardCode("BOOST();");
        settings.push_back(flag);
        number = new CustomSettingDouble("freq", "Frequency", " Hz");
        number->setRange(0, 100);
        settings.push_back(number);
    }

    using CustomLogic::disableSignal;
    using CustomLogic::enableSignal;
    using CustomLogic::loadValues;
    using CustomLogic::setSignalControlledByLogic;

    CustomSettingEnum *choice = nullptr;
    CustomSettingCheckBox *flag = nullptr;
    CustomSettingDouble *number = nullptr;
};

class CustomLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        project.reset(settings_support::newProject());
        lcd = project->getModuleConfig("LCD");
    }

    std::unique_ptr<ChipConfig> project;
    ModuleConfig *lcd = nullptr;
    RecordingDelegate delegate;
};

TEST_F(CustomLogicTest, LoadValuesStoresEverySettingAndNotifiesOncePerSetting)
{
    OldStyleLogic logic(&delegate, lcd);
    logic.loadValues();
    const ModuleConfig::KeyValueStore expected = {{"bias", "low"}, {"boost", "0"}, {"freq", "0"}};
    EXPECT_EQ(lcd->getCustomKeyValueStore(), expected);
    EXPECT_EQ(delegate.valueChanges, 3);

    static_cast<QComboBox *>(logic.choice->widget())->setCurrentIndex(1);
    EXPECT_EQ(lcd->getCustomValue("bias"), "high");
    EXPECT_EQ(delegate.valueChanges, 4);
}

TEST_F(CustomLogicTest, StoredValuesAreRestoredAndEmptyOnesSkipped)
{
    lcd->setCustomValue("bias", "high");
    lcd->setCustomValue("boost", "");
    lcd->setCustomValue("freq", "32.5");
    OldStyleLogic logic(&delegate, lcd);
    logic.loadValues();
    EXPECT_EQ(logic.choice->value(), "high");
    EXPECT_EQ(lcd->getCustomValue("boost"), "0");
    EXPECT_DOUBLE_EQ(logic.number->doubleValue(), 32.5);
    EXPECT_EQ(settings_support::printed(logic.generateCode(), 0), "BIAS_HIGH();\n");
}

TEST_F(CustomLogicTest, UnknownStoredChoiceIsKeptAndFailsCodeGeneration)
{
    lcd->setCustomValue("bias", "medium");
    OldStyleLogic logic(&delegate, lcd);
    logic.loadValues();
    EXPECT_EQ(lcd->getCustomValue("bias"), "medium");
    EXPECT_EQ(logic.choice->value(), "");
    EXPECT_EQ(delegate.valueChanges, 2);
    std::unique_ptr<QWidget> editor(logic.createWidget());
    EXPECT_EQ(lcd->getCustomValue("bias"), "medium");
    EXPECT_THROW(logic.generateCode(), util::IllegalStateException);

    // The user's choice ends it.
    static_cast<QComboBox *>(logic.choice->widget())->setCurrentIndex(0);
    EXPECT_EQ(lcd->getCustomValue("bias"), "low");
}

TEST_F(CustomLogicTest, StoredNumberOutsideTheRangeIsKeptUntilEdited)
{
    lcd->setCustomValue("freq", "150");
    OldStyleLogic logic(&delegate, lcd);
    logic.loadValues();
    EXPECT_DOUBLE_EQ(logic.number->doubleValue(), 100);
    std::unique_ptr<QWidget> editor(logic.createWidget());
    EXPECT_EQ(lcd->getCustomValue("freq"), "150");

    logic.number->setValue(42.0);
    EXPECT_EQ(lcd->getCustomValue("freq"), "42");
}

// Texts that are no number, "nan" among them, are kept as an unknown choice is.
TEST_F(CustomLogicTest, BadStoredNumberIsKeptAndTheRestoreGoesOn)
{
    for (const char *text : {"12 Hz", "nan", " 12", "twelve"}) {
        SCOPED_TRACE(text);
        project.reset(settings_support::newProject());
        lcd = project->getModuleConfig("LCD");
        lcd->setCustomValue("freq", text);
        lcd->setCustomValue("boost", "1");
        RecordingDelegate told;
        OldStyleLogic logic(&told, lcd);
        logic.number->setValue(7.0);
        EXPECT_NO_THROW(logic.loadValues());
        EXPECT_EQ(lcd->getCustomValue("freq"), text);
        EXPECT_DOUBLE_EQ(logic.number->doubleValue(), 7);
        EXPECT_EQ(lcd->getCustomValue("boost"), "1");
        // The choice and the check box were stored and told; the kept number was not.
        EXPECT_EQ(told.valueChanges, 2);

        std::unique_ptr<QWidget> editor(logic.createWidget());
        EXPECT_EQ(lcd->getCustomValue("freq"), text);
        logic.number->setValue(42.0);
        EXPECT_EQ(lcd->getCustomValue("freq"), "42");
    }
}

TEST_F(CustomLogicTest, StoreWithoutDelegateNotifiesNobody)
{
    OldStyleLogic logic(nullptr, lcd, false);
    logic.storeValue("key", "value");
    EXPECT_EQ(lcd->getCustomValue("key"), "value");
    logic.setDelegate(&delegate);
    logic.storeValue("key", "other");
    EXPECT_EQ(delegate.valueChanges, 1);
    EXPECT_EQ(logic.loadValue("missing"), "");
    EXPECT_EQ(lcd->getCustomKeyValueStore().count("missing"), 1u);
}

TEST_F(CustomLogicTest, LogicWithoutSettingsGivesAnEmptyFixedEditorAndNoCode)
{
    OldStyleLogic logic(&delegate, lcd, false);
    std::unique_ptr<QWidget> editor(logic.createWidget());
    ASSERT_NE(editor->layout(), nullptr);
    EXPECT_EQ(editor->layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(editor->layout()->count(), 0);
    EXPECT_EQ(settings_support::printed(logic.generateCode(), 0), "");
    EXPECT_EQ(logic.extraCode(), nullptr);
}

TEST_F(CustomLogicTest, EditorHasARowPerSettingWithLatin1Labels)
{
    OldStyleLogic logic(&delegate, lcd);
    logic.loadValues();
    std::unique_ptr<QWidget> editor(logic.createWidget());
    auto *form = static_cast<QFormLayout *>(editor->layout());
    ASSERT_EQ(form->rowCount(), 3);
    auto *label = static_cast<QLabel *>(form->itemAt(0, QFormLayout::LabelRole)->widget());
    EXPECT_EQ(label->text(), QStringLiteral("Bias ") + QChar(0xB5) + QLatin1Char('A'));
    EXPECT_EQ(form->itemAt(1, QFormLayout::FieldRole)->widget(), logic.flag->widget());
    EXPECT_EQ(logic.number->widget()->parentWidget(), editor.get());
}

TEST_F(CustomLogicTest, SettingsOutliveTheirDialog)
{
    OldStyleLogic logic(&delegate, lcd);
    logic.loadValues();
    std::unique_ptr<QWidget> editor(logic.createWidget());
    static_cast<QComboBox *>(logic.choice->widget())->setCurrentIndex(1);
    editor.reset();
    EXPECT_EQ(logic.choice->value(), "high");
    EXPECT_EQ(settings_support::printed(logic.generateCode(), 0), "BIAS_HIGH();\n");
    logic.flag->setValue("1");
    EXPECT_EQ(lcd->getCustomValue("boost"), "1");
}

TEST_F(CustomLogicTest, SignalHelpersSwitchSignalsAndRefuseUnknownNames)
{
    OldStyleLogic logic(&delegate, lcd, false);
    Signal *com0 = lcd->getModule()->getSignal("COM0");
    logic.disableSignal("COM0");
    EXPECT_FALSE(lcd->isSignalEnabled(com0));
    logic.enableSignal("COM0");
    EXPECT_TRUE(lcd->isSignalEnabled(com0));
    logic.setSignalControlledByLogic("COM0", true);
    EXPECT_TRUE(lcd->isSignalControlledByLogic(com0));

    const auto before = lcd->getSignalsWithEnableInvertedFromDefault();
    EXPECT_THROW(logic.disableSignal("COM9"), util::IllegalArgumentException);
    EXPECT_EQ(lcd->getSignalsWithEnableInvertedFromDefault(), before);
    EXPECT_EQ(delegate.valueChanges, 0);
    EXPECT_EQ(delegate.signalChanges, 0);
}

} // namespace
