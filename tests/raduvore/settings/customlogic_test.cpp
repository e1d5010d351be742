/*
 * Drives a CustomLogic subclass with three settings and checks how their values travel between the
 * editor widgets and the string store of a ModuleConfig. A test usually fills the store, builds
 * the logic on it, calls loadValues() and then compares the store, the settings and the delegate's
 * counters. Loading works in both directions: stored text that a setting accepts moves into it,
 * and a setting without stored text writes its own value back. Text that cannot be taken over
 * stays in the store until an edit replaces it.
 */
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
        // The literal is split because a hex escape takes in all hex digits that follow: written
        // as one, "\xB5A" would be a single escape too large for a char.
        m_choice = new CustomSettingEnum("bias", "Bias \xB5"
                                                 "A");
        m_choice->m_values.push_back(new EnumValue("low", "Low"));
        m_choice->m_values.push_back(new EnumValue("high", "High"));
        m_choice->m_values[1]->m_code = new CHardCode("BIAS_HIGH();");
        m_choice->createComboBox();
        // The order in m_settings becomes the row order of the editor: choice in row 0, check box
        // in row 1.
        m_settings.push_back(m_choice);
        m_flag = new CustomSettingCheckBox("boost", "Boost");
        m_flag->m_checkedCode = new CHardCode("BOOST();");
        m_settings.push_back(m_flag);
        m_number = new CustomSettingDouble("freq", "Frequency", " Hz");
        m_number->setRange(0, 100);
        m_settings.push_back(m_number);
    }

    using CustomLogic::disableSignal;
    using CustomLogic::enableSignal;
    using CustomLogic::loadValues;
    using CustomLogic::setSignalControlledByLogic;

    // These point to the same objects as m_settings and stay null when withSettings is false.
    CustomSettingEnum *m_choice = nullptr;
    CustomSettingCheckBox *m_flag = nullptr;
    CustomSettingDouble *m_number = nullptr;
};

class CustomLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_project.reset(settings_support::newProject());
        // m_lcd comes from m_project, so a test that replaces the project has to fetch it again.
        m_lcd = m_project->getModuleConfig("LCD");
    }

    std::unique_ptr<ChipConfig> m_project;
    ModuleConfig *m_lcd = nullptr;
    RecordingDelegate m_delegate;
};

TEST_F(CustomLogicTest, LoadValuesStoresEverySettingAndNotifiesOncePerSetting)
{
    OldStyleLogic logic(&m_delegate, m_lcd);
    logic.loadValues();
    const ModuleConfig::KeyValueStore expected = {{"bias", "low"}, {"boost", "0"}, {"freq", "0"}};
    EXPECT_EQ(m_lcd->getCustomKeyValueStore(), expected);
    EXPECT_EQ(m_delegate.m_valueChanges, 3);

    // A choice made in the widget reaches the store by itself and adds a fourth notification to
    // the three from loading.
    static_cast<QComboBox *>(logic.m_choice->widget())->setCurrentIndex(1);
    EXPECT_EQ(m_lcd->getCustomValue("bias"), "high");
    EXPECT_EQ(m_delegate.m_valueChanges, 4);
}

TEST_F(CustomLogicTest, StoredValuesAreRestoredAndEmptyOnesSkipped)
{
    m_lcd->setCustomValue("bias", "high");
    // An empty stored text counts as no value: the unchecked box keeps its state and loadValues()
    // writes "0" over it.
    m_lcd->setCustomValue("boost", "");
    m_lcd->setCustomValue("freq", "32.5");
    OldStyleLogic logic(&m_delegate, m_lcd);
    logic.loadValues();
    EXPECT_EQ(logic.m_choice->value(), "high");
    EXPECT_EQ(m_lcd->getCustomValue("boost"), "0");
    EXPECT_DOUBLE_EQ(logic.m_number->doubleValue(), 32.5);
    EXPECT_EQ(settings_support::printed(logic.generateCode(), 0), "BIAS_HIGH();\n");
}

TEST_F(CustomLogicTest, UnknownStoredChoiceIsKeptAndFailsCodeGeneration)
{
    m_lcd->setCustomValue("bias", "medium");
    OldStyleLogic logic(&m_delegate, m_lcd);
    logic.loadValues();
    EXPECT_EQ(m_lcd->getCustomValue("bias"), "medium");
    EXPECT_EQ(logic.m_choice->value(), "");
    // boost and freq are stored and told, one notification each; bias keeps "medium", so nothing
    // is stored or told for it.
    EXPECT_EQ(m_delegate.m_valueChanges, 2);
    std::unique_ptr<QWidget> editor(logic.createWidget());
    EXPECT_EQ(m_lcd->getCustomValue("bias"), "medium");
    EXPECT_THROW(logic.generateCode(), util::IllegalStateException);

    // The user's choice ends it.
    static_cast<QComboBox *>(logic.m_choice->widget())->setCurrentIndex(0);
    // The unknown id left the combo box at no selection, so index 0 is a real change and gets
    // stored.
    EXPECT_EQ(m_lcd->getCustomValue("bias"), "low");
}

TEST_F(CustomLogicTest, StoredNumberOutsideTheRangeIsKeptUntilEdited)
{
    m_lcd->setCustomValue("freq", "150");
    OldStyleLogic logic(&m_delegate, m_lcd);
    logic.loadValues();
    // The editor shows 150 clamped to the upper limit of 100, while the store keeps the text as it
    // was.
    EXPECT_DOUBLE_EQ(logic.m_number->doubleValue(), 100);
    std::unique_ptr<QWidget> editor(logic.createWidget());
    EXPECT_EQ(m_lcd->getCustomValue("freq"), "150");

    logic.m_number->setValue(42.0);
    EXPECT_EQ(m_lcd->getCustomValue("freq"), "42");
}

// Texts that are no number, "nan" among them, are kept as an unknown choice is.
TEST_F(CustomLogicTest, BadStoredNumberIsKeptAndTheRestoreGoesOn)
{
    for (const char *text : {"12 Hz", "nan", " 12", "twelve"}) {
        SCOPED_TRACE(text);
        // Each text gets a new project, as the edit at the end of a pass leaves "42" in the store.
        m_project.reset(settings_support::newProject());
        m_lcd = m_project->getModuleConfig("LCD");
        m_lcd->setCustomValue("freq", text);
        m_lcd->setCustomValue("boost", "1");
        RecordingDelegate told;
        OldStyleLogic logic(&told, m_lcd);
        // Set before loadValues(), the 7 is neither stored nor told; it is there to show that
        // refused text leaves the number alone.
        logic.m_number->setValue(7.0);
        EXPECT_NO_THROW(logic.loadValues());
        EXPECT_EQ(m_lcd->getCustomValue("freq"), text);
        EXPECT_DOUBLE_EQ(logic.m_number->doubleValue(), 7);
        EXPECT_EQ(m_lcd->getCustomValue("boost"), "1");
        // The choice and the check box were stored and told; the kept number was not.
        EXPECT_EQ(told.m_valueChanges, 2);

        std::unique_ptr<QWidget> editor(logic.createWidget());
        EXPECT_EQ(m_lcd->getCustomValue("freq"), text);
        logic.m_number->setValue(42.0);
        EXPECT_EQ(m_lcd->getCustomValue("freq"), "42");
    }
}

TEST_F(CustomLogicTest, StoreWithoutDelegateNotifiesNobody)
{
    OldStyleLogic logic(nullptr, m_lcd, false);
    logic.storeValue("key", "value");
    EXPECT_EQ(m_lcd->getCustomValue("key"), "value");
    logic.setDelegate(&m_delegate);
    logic.storeValue("key", "other");
    EXPECT_EQ(m_delegate.m_valueChanges, 1);
    EXPECT_EQ(logic.loadValue("missing"), "");
    // Looking up a missing key adds it to the store, so a key being present does not prove that a
    // value was saved.
    EXPECT_EQ(m_lcd->getCustomKeyValueStore().count("missing"), 1u);
}

TEST_F(CustomLogicTest, LogicWithoutSettingsGivesAnEmptyFixedEditorAndNoCode)
{
    OldStyleLogic logic(&m_delegate, m_lcd, false);
    std::unique_ptr<QWidget> editor(logic.createWidget());
    ASSERT_NE(editor->layout(), nullptr);
    EXPECT_EQ(editor->layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(editor->layout()->count(), 0);
    EXPECT_EQ(settings_support::printed(logic.generateCode(), 0), "");
    EXPECT_EQ(logic.extraCode(), nullptr);
}

TEST_F(CustomLogicTest, EditorHasARowPerSettingWithLatin1Labels)
{
    OldStyleLogic logic(&m_delegate, m_lcd);
    logic.loadValues();
    std::unique_ptr<QWidget> editor(logic.createWidget());
    auto *form = static_cast<QFormLayout *>(editor->layout());
    ASSERT_EQ(form->rowCount(), 3);
    auto *label = static_cast<QLabel *>(form->itemAt(0, QFormLayout::LabelRole)->widget());
    // The byte B5 has to be read as Latin-1, where it is the micro sign; alone it is not valid
    // UTF-8.
    EXPECT_EQ(label->text(), QStringLiteral("Bias ") + QChar(0xB5) + QLatin1Char('A'));
    EXPECT_EQ(form->itemAt(1, QFormLayout::FieldRole)->widget(), logic.m_flag->widget());
    EXPECT_EQ(logic.m_number->widget()->parentWidget(), editor.get());
}

TEST_F(CustomLogicTest, SettingsOutliveTheirDialog)
{
    OldStyleLogic logic(&m_delegate, m_lcd);
    logic.loadValues();
    std::unique_ptr<QWidget> editor(logic.createWidget());
    static_cast<QComboBox *>(logic.m_choice->widget())->setCurrentIndex(1);
    // The widgets are children of the editor and die with it, so the value and the code below must
    // come from the settings themselves.
    editor.reset();
    EXPECT_EQ(logic.m_choice->value(), "high");
    EXPECT_EQ(settings_support::printed(logic.generateCode(), 0), "BIAS_HIGH();\n");
    logic.m_flag->setValue("1");
    EXPECT_EQ(m_lcd->getCustomValue("boost"), "1");
}

TEST_F(CustomLogicTest, SignalHelpersSwitchSignalsAndRefuseUnknownNames)
{
    OldStyleLogic logic(&m_delegate, m_lcd, false);
    Signal *com0 = m_lcd->getModule()->getSignal("COM0");
    logic.disableSignal("COM0");
    EXPECT_FALSE(m_lcd->isSignalEnabled(com0));
    logic.enableSignal("COM0");
    EXPECT_TRUE(m_lcd->isSignalEnabled(com0));
    logic.setSignalControlledByLogic("COM0", true);
    EXPECT_TRUE(m_lcd->isSignalControlledByLogic(com0));

    const auto before = m_lcd->getSignalsWithEnableInvertedFromDefault();
    EXPECT_THROW(logic.disableSignal("COM9"), util::IllegalArgumentException);
    // A refused name must leave the enable state untouched, which the copy taken before the call
    // shows.
    EXPECT_EQ(m_lcd->getSignalsWithEnableInvertedFromDefault(), before);
    // The helpers change the config without telling the delegate, unlike storeValue().
    EXPECT_EQ(m_delegate.m_valueChanges, 0);
    EXPECT_EQ(m_delegate.m_signalChanges, 0);
}

} // namespace
