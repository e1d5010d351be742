// The LCD logic as the registry hands it out: segment groups, the signals it drives, its editor,
// its statements, and stored values it cannot show.

#include "settings_support.h"

#include "catalogue_fixture.h"

#include "pictures.h"
#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/customsettingcheckbox.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/logic/modules/customlogiclcd.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace chip_config;

namespace {

// Index i here pairs with index i of ChoiceCase::enabled, so a new signal has to go into both at
// the same place. COM0 is left out because it stays on and uncontrolled under each choice tested,
// and the SEG signals follow the group settings instead.
const char *const managed[] = {"BEXT", "BCAP_P", "BCAP_N", "COM1", "COM2", "COM3"};

class LcdTest : public testing::Test
{
protected:
    // Call this before the first logic() or lcd() when a test needs a location or part other than
    // the default. A later call destroys the old project, and pointers taken from it go with it.
    void open(int location = 0, const char *partName = "UVK32KP300F64")
    {
        m_project.reset(settings_support::newLogicProject("LCD", location, partName));
        // Refreshed together with the project, since the old pointer belongs to the project just
        // replaced.
        m_config = m_project->getModuleConfig("LCD");
    }
    ModuleConfig *lcd()
    {
        // Tests that never call open() get the default part at location 0 on first use.
        if (!m_project)
            open();
        return m_config;
    }
    // Asking again for the same configuration gives the same logic object. The call without an
    // argument passes null, yet a delegate given earlier stays attached: setGroup() comes through
    // here with null, and the tests still see its notifications arrive in m_delegate.
    CustomLogicLCD *logic(CustomLogicDelegate *withDelegate = nullptr)
    {
        // The cast is unchecked and holds only because lcd() hands in the configuration of the LCD
        // module.
        return static_cast<CustomLogicLCD *>(customLogicFor(withDelegate, lcd()));
    }
    bool enabled(const std::string &name) { return lcd()->isSignalEnabled(lcd()->getModule()->getSignal(name)); }
    // Controlled means that the logic holds the signal. In the tests below a signal held this way
    // can be on, as BEXT is with a booster, or off; a segment of a checked group is left
    // uncontrolled.
    bool controlled(const std::string &name)
    {
        return lcd()->isSignalControlledByLogic(lcd()->getModule()->getSignal(name));
    }
    QComboBox *combo(CustomSettingEnum *setting) { return static_cast<QComboBox *>(setting->widget()); }
    // Acts as the user would, through the combo box. Qt announces a new index only if it differs
    // from the current one, so choosing the label already shown triggers nothing.
    void choose(CustomSettingEnum *setting, const char *label)
    {
        const int index = combo(setting)->findText(QLatin1String(label));
        // findText gives -1 for an unknown label, and setting that index would silently clear the
        // box. ASSERT leaves only this helper, so the calling test runs on after a failure here.
        ASSERT_GE(index, 0) << label;
        combo(setting)->setCurrentIndex(index);
    }
    // Finds the setting by its id and not by position, and gives null when the part and location
    // offer no such group. Creates the logic if the test has not done so yet, which also restores
    // the stored values.
    CustomSettingCheckBox *group(int n)
    {
        for (CustomSetting *setting : logic()->getSettings()) {
            if (setting->id() == "group" + std::to_string(n))
                return static_cast<CustomSettingCheckBox *>(setting);
        }
        return nullptr;
    }
    // The group must exist, as the result of group() is used at once. As with the combo box, only
    // a real change of the check state is announced.
    void setGroup(int n, bool checked) { static_cast<QCheckBox *>(group(n)->widget())->setChecked(checked); }
    // Generates through logic() without a delegate. If no logic exists yet, this call creates it,
    // so values stored beforehand are taken up here.
    std::string code() { return settings_support::printed(logic()->generateCode(), 1); }

    // Owns the project; m_config only borrows from it.
    std::unique_ptr<ChipConfig> m_project;
    ModuleConfig *m_config = nullptr;
    // Keeps the notifications in the order they came, plus a count of signal changes. Tests clear
    // the list after their setup so that only the step under test is compared.
    settings_support::RecordingDelegate m_delegate;
};

struct GroupCase
{
    const char *pattern;
    const char *partName;
    int location;
    // Expected number of groups of four segments, counted from SEG0.
    int groups;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of the struct.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const GroupCase &c, std::ostream *out) { *out << c.pattern; }

class LcdGroups : public LcdTest, public testing::WithParamInterface<GroupCase>
{};

// The settings list has two fixed entries and then one per group, so group n sits at index 2 + n.
// With three groups there are five settings, and the last one, at index 4, is group2 for SEG8 to
// SEG11.
TEST_P(LcdGroups, CountUpToTheFirstGroupWithoutAPin)
{
    // Has to come first, or logic() would open the default project and each case would test the
    // same pins.
    open(GetParam().location, GetParam().partName);
    const int groups = GetParam().groups;
    EXPECT_EQ(logic(&m_delegate)->getGroupCount(), groups);
    const std::vector<CustomSetting *> &settings = logic()->getSettings();
    // Stops the test on a wrong size, because the loop below indexes up to 1 + groups.
    ASSERT_EQ(int(settings.size()), 2 + groups);
    EXPECT_EQ(settings[0]->id(), "voltagereference");
    EXPECT_EQ(settings[0]->label(), "Voltage reference");
    EXPECT_EQ(settings[1]->id(), "multiplexing");
    EXPECT_EQ(settings[1]->label(), "Multiplexing");
    for (int n = 0; n < groups; ++n) {
        EXPECT_EQ(settings[size_t(2 + n)]->id(), "group" + std::to_string(n));
        EXPECT_EQ(settings[size_t(2 + n)]->label(),
                  "Enable " + CustomLogicLCD::segmentName(4 * n) + " - " + CustomLogicLCD::segmentName(4 * n + 3));
        // Creating the logic has already written the default, checked, into the configuration for
        // each group it offers.
        EXPECT_EQ(lcd()->getCustomValue("group" + std::to_string(n)), "1");
    }
    // The first group beyond the count must leave no key behind. With no groups at all, this
    // checks that even group0 is absent.
    EXPECT_EQ(lcd()->getCustomKeyValueStore().count("group" + std::to_string(groups)), 0u);

    // The editor: one form row per setting, and the note below.
    std::unique_ptr<QWidget> editor(logic()->createWidget());
    // The rows are reached through the layout, so the checks depend on the row order matching the
    // order of the settings.
    auto *form = editor->findChild<QFormLayout *>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->rowCount(), 2 + groups);
    auto *voltageLabel = qobject_cast<QLabel *>(form->itemAt(0, QFormLayout::LabelRole)->widget());
    ASSERT_NE(voltageLabel, nullptr);
    EXPECT_EQ(voltageLabel->text(), QStringLiteral("Voltage reference"));
    // Without groups there is no last group row, and the segment numbers would start at -4. With
    // six groups the row is 7 and the label names SEG20 and SEG23.
    if (groups > 0) {
        auto *last = qobject_cast<QLabel *>(form->itemAt(1 + groups, QFormLayout::LabelRole)->widget());
        EXPECT_EQ(last->text(), QString::fromStdString("Enable " + CustomLogicLCD::segmentName(4 * groups - 4) + " - " +
                                                       CustomLogicLCD::segmentName(4 * groups - 1)));
    }
    // The form's own labels are QLabels too, so the note is picked out by how its text begins.
    QLabel *note = nullptr;
    for (QLabel *label : editor->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("On Rev C parts")))
            note = label;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->maximumWidth(), 250);
    EXPECT_TRUE(note->wordWrap());
    EXPECT_EQ(
        note->text(),
        QStringLiteral("On Rev C parts, it is possible to disable individual SEG pins from a 4-pin group that has "
                       "been enabled. This is done by enabling GPIO input or output for the pin. Unchecking the "
                       "SEGx enable box for an individual pin in this screen does not in itself cause the GPIO "
                       "to be enabled in the generated C-code, it is necessary to do this as a separate step. "
                       "Please note that this functionality is not available on Rev A or Rev B parts."));
}

// The first segment without a pin ends the count, whatever comes after it. SEG24 gives 24 / 4 = 6
// groups. SEG12 gives 3, although SEG16 has a pin again, so group 4 is not offered. SEG0 gives
// none. The part with segments up to SEG47 would fill twelve groups, but the count stops at ten.
INSTANTIATE_TEST_SUITE_P(PinPatterns, LcdGroups,
                         testing::Values(GroupCase{"SEG0 without a pin", "UVK32KP300F64", 1, 0},
                                         GroupCase{"SEG24 to SEG39 without a pin", "UVK32KP300F64", 2, 6},
                                         GroupCase{"SEG12 without a pin, SEG16 on one", "UVK32KP300F64", 3, 3},
                                         GroupCase{"every segment on a pin", "UVK32KP300F64", 0, 10},
                                         GroupCase{"segments up to SEG47", "UVK32KP310F64", 0, 10}));

TEST_F(LcdTest, TheNoteStandsBelowTheFormAtTheEditorsSmallestSize)
{
    std::unique_ptr<QWidget> editor(logic(&m_delegate)->createWidget());
    // The smallest size is where a wrapped label is most likely to be cut off or pushed over the
    // form.
    editor->resize(editor->minimumSizeHint());
    // The geometry is read only after showing, when the layouts have placed their widgets.
    editor->show();
    zktest::savePicture(editor.get(), QStringLiteral("settings/lcd_editor"));
    QWidget *form = editor->findChild<QFormLayout *>()->parentWidget();
    // Takes the last label found; the assertion after it guards against a changed order, since any
    // other label would make the geometry checks meaningless.
    QLabel *note = editor->findChildren<QLabel *>().last();
    ASSERT_TRUE(note->text().startsWith(QStringLiteral("On Rev C parts")));
    // Both values are relative to the parent widget, so the comparison needs the note and the form
    // widget to have the same one.
    EXPECT_GE(note->geometry().top(), form->geometry().bottom());
    // 250 is the note's maximum width. A label narrower than that would need more lines, so this
    // height is the least that shows the whole text at its widest.
    EXPECT_GE(note->height(), note->heightForWidth(250));
}

TEST_F(LcdTest, ANewConfigurationDrivesItsSignalsFromTheDefaults)
{
    // Creating the logic is the whole action: it applies the default choices to the signals
    // without any user input.
    logic(&m_delegate);
    // VDD needs none of the voltage signals and static multiplexing none of COM1 to COM3, so all
    // six are held off.
    for (const char *name : managed) {
        EXPECT_FALSE(enabled(name)) << name;
        EXPECT_TRUE(controlled(name)) << name;
    }
    // Ten groups of four segments, all checked by default. They are on but not controlled, which
    // leaves the user able to switch off a single segment.
    for (int s = 0; s < 40; ++s) {
        EXPECT_TRUE(enabled(CustomLogicLCD::segmentName(s))) << s;
        EXPECT_FALSE(controlled(CustomLogicLCD::segmentName(s))) << s;
    }
    EXPECT_TRUE(enabled("COM0"));
    EXPECT_FALSE(controlled("COM0"));
    EXPECT_EQ(lcd()->getCustomValue("voltagereference"), "vdd");
    EXPECT_EQ(lcd()->getCustomValue("multiplexing"), "static");
}

// One user choice and the state expected afterwards of each signal in managed.
struct ChoiceCase
{
    const char *key;
    const char *before; // label chosen first, or null
    const char *label;
    // The text stored in the configuration for the label, which is what a later session reads
    // back.
    const char *id;
    // BEXT, BCAP_P, BCAP_N, COM1, COM2, COM3
    bool enabled[6];
};

void PrintTo(const ChoiceCase &c, std::ostream *out) { *out << c.label; }

class LcdChoices : public LcdTest, public testing::WithParamInterface<ChoiceCase>
{};

// The order of the two notifications matters: whoever listens for the stored value finds the
// signals already switched. The list is compared as a whole, so a doubled or extra notification
// fails as well.
TEST_P(LcdChoices, SetTheirSignalsAndTellTheDialogBeforeTheValueIsStored)
{
    const ChoiceCase &c = GetParam();
    CustomLogicLCD *lcdLogic = logic(&m_delegate);
    // A key other than "multiplexing" selects the voltage reference, so a case with a misspelt key
    // would operate the wrong box.
    CustomSettingEnum *setting =
        std::string(c.key) == "multiplexing" ? lcdLogic->m_multiplexing : lcdLogic->m_voltageReference;
    // VDD and Static are the defaults and already shown, so their cases must first move away or
    // the choice would be no change and announce nothing.
    if (c.before)
        choose(setting, c.before);
    // Drops what creating the logic and the preparing choice reported.
    m_delegate.m_notifications.clear();
    choose(setting, c.label);
    EXPECT_EQ(m_delegate.m_notifications,
              QStringList({QStringLiteral("signalsChanged"), QStringLiteral("customValueChanged")}));
    EXPECT_EQ(lcd()->getCustomValue(c.key), c.id);
    // All six are checked for each choice, which also shows that voltage and multiplexing leave
    // each other's signals alone.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(enabled(managed[i]), c.enabled[i]) << managed[i];
    EXPECT_TRUE(enabled("COM0"));
    EXPECT_FALSE(controlled("COM0"));
}

// The cases with a choice before them prove that signals are switched off again as well as on.
// Going from the internal booster to external voltage keeps BEXT and drops BCAP_P and BCAP_N;
// going from quadruplex to triplex drops only COM3.
INSTANTIATE_TEST_SUITE_P(
    EachChoice, LcdChoices,
    testing::Values(
        ChoiceCase{"voltagereference", nullptr, "Internal booster", "internalbooster", {1, 1, 1, 0, 0, 0}},
        ChoiceCase{"voltagereference", nullptr, "External voltage", "externalvoltage", {1, 0, 0, 0, 0, 0}},
        ChoiceCase{"voltagereference", "Internal booster", "VDD", "vdd", {0, 0, 0, 0, 0, 0}},
        ChoiceCase{"voltagereference", "Internal booster", "External voltage", "externalvoltage", {1, 0, 0, 0, 0, 0}},
        ChoiceCase{"multiplexing", nullptr, "Duplex", "duplex", {0, 0, 0, 1, 0, 0}},
        ChoiceCase{"multiplexing", nullptr, "Triplex", "triplex", {0, 0, 0, 1, 1, 0}},
        ChoiceCase{"multiplexing", nullptr, "Quadruplex", "quadruplex", {0, 0, 0, 1, 1, 1}},
        ChoiceCase{"multiplexing", "Quadruplex", "Static", "static", {0, 0, 0, 0, 0, 0}},
        ChoiceCase{"multiplexing", "Quadruplex", "Triplex", "triplex", {0, 0, 0, 1, 1, 0}}));

TEST_F(LcdTest, AGroupUncheckedAndCheckedAgainReleasesAllItsSegments)
{
    logic(&m_delegate);
    // One segment is switched off by hand inside the group, to see whether that survives the group
    // being unchecked and checked.
    lcd()->setSignalEnabled(lcd()->getModule()->getSignal("SEG9"), false);
    m_delegate.m_notifications.clear();
    // Group 2 covers segments 2 * 4 = 8 to 11. Unchecking turns them off and also takes control of
    // them, so they cannot be switched on one by one.
    setGroup(2, false);
    EXPECT_EQ(m_delegate.m_notifications,
              QStringList({QStringLiteral("signalsChanged"), QStringLiteral("customValueChanged")}));
    EXPECT_EQ(lcd()->getCustomValue("group2"), "0");
    for (int s = 8; s <= 11; ++s) {
        EXPECT_FALSE(enabled(CustomLogicLCD::segmentName(s))) << s;
        EXPECT_TRUE(controlled(CustomLogicLCD::segmentName(s))) << s;
    }
    // The neighbours on both sides belong to groups 1 and 3 and must not be touched.
    EXPECT_TRUE(enabled("SEG7"));
    EXPECT_TRUE(enabled("SEG12"));
    // Checking the group turns on all four, SEG9 included: the earlier choice by hand is not
    // remembered. Control is given up again.
    setGroup(2, true);
    for (int s = 8; s <= 11; ++s) {
        EXPECT_TRUE(enabled(CustomLogicLCD::segmentName(s))) << s;
        EXPECT_FALSE(controlled(CustomLogicLCD::segmentName(s))) << s;
    }
}

// This is the situation of a generator run, where no dialog listens. The rules that switch signals
// must not depend on somebody being told about it.
TEST_F(LcdTest, WithoutADelegateTheRulesStillSwitchTheSignals)
{
    CustomLogicLCD *lcdLogic = logic(nullptr);
    choose(lcdLogic->m_voltageReference, "External voltage");
    choose(lcdLogic->m_multiplexing, "Duplex");
    // Goes through logic() with null once more, so no delegate is attached at any point in this
    // test.
    setGroup(0, false);
    EXPECT_TRUE(enabled("BEXT"));
    EXPECT_FALSE(enabled("BCAP_P"));
    EXPECT_TRUE(enabled("COM1"));
    EXPECT_FALSE(enabled("SEG0"));
    EXPECT_EQ(lcd()->getCustomValue("multiplexing"), "duplex");
}

TEST_F(LcdTest, TheGroupSlotRefusesASettingThatIsNoGroup)
{
    CustomLogicLCD *lcdLogic = logic(&m_delegate);
    m_delegate.m_notifications.clear();
    CustomSetting *notAGroup = lcdLogic->m_voltageReference;
    try {
        // The slot is called by name. The direct connection runs it inside this call, so its
        // exception reaches the catch below, and the type written in Q_ARG has to match the slot's
        // parameter as text or the slot is not found.
        QMetaObject::invokeMethod(lcdLogic, "reflectGroupChange", Qt::DirectConnection,
                                  Q_ARG(CustomSetting *, notAGroup));
        // Reached only if the slot returned normally.
        FAIL() << "accepted";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: The provided CustomSetting is not in groupCheckBoxes");
    }
    // The check comes before any effect, so a refused setting reports nothing.
    EXPECT_TRUE(m_delegate.m_notifications.isEmpty());
}

// The multiplexing statement is written even for the default, so most expected texts contain it.
// It clears the field before setting it, whereas the voltage statements only set bits.
const char staticMux[] = "  /* Set LCD multiplexing to STATIC */\n"
                         "  LCD->DISPCTRL = (LCD->DISPCTRL & ~_LCD_DISPCTRL_MUX_MASK) | LCD_DISPCTRL_MUX_STATIC;\n";

// Stored values in, generated text out. A key missing from the map takes its default.
struct CodeCase
{
    const char *what;
    int location;
    // Written to the configuration before any logic exists, as if loaded from a file.
    std::map<std::string, std::string> stored;
    std::string expected;
};

void PrintTo(const CodeCase &c, std::ostream *out) { *out << c.what; }

class LcdCode : public LcdTest, public testing::WithParamInterface<CodeCase>
{};

TEST_P(LcdCode, StatementsForTheStoredSettings)
{
    open(GetParam().location);
    // Has to happen before code(), which creates the logic and thereby restores these values.
    for (const auto &entry : GetParam().stored)
        lcd()->setCustomValue(entry.first, entry.second);
    EXPECT_EQ(code(), GetParam().expected);
}

// Names every group explicitly, because a group without a stored value counts as checked. The
// count should match the location's number of groups.
std::map<std::string, std::string> groupsChecked(int count, std::initializer_list<int> checked)
{
    std::map<std::string, std::string> stored;
    // First all groups are unchecked, then the listed ones overwrite their entry.
    for (int n = 0; n < count; ++n)
        stored["group" + std::to_string(n)] = "0";
    for (int n : checked)
        stored["group" + std::to_string(n)] = "1";
    return stored;
}

// Bit n of SEGEN stands for group n. Groups 0, 1, 2, 3 and 5 give 1 + 2 + 4 + 8 + 32 = 47, and all
// ten give 1023. The comment line joins neighbouring groups into one range, so groups 0, 1 and 3
// read SEG0-SEG7, SEG12-SEG15. With no group checked both lines are dropped, and VDD writes no
// voltage statement. The order is voltage, multiplexing, segments.
INSTANTIATE_TEST_SUITE_P(
    Cases, LcdCode,
    testing::Values(
        CodeCase{"new configuration",
                 0,
                 {},
                 std::string(staticMux) + "  /* Enabling LCD SEG0-SEG39 */\n  LCD->SEGEN = 1023;\n"},
        CodeCase{"external voltage",
                 0,
                 {{"voltagereference", "externalvoltage"}},
                 "  /* Power LCD from external power supply */\n"
                 "  LCD->DISPCTRL |= LCD_DISPCTRL_VLCDSEL_VEXTBOOST;\n" +
                     std::string(staticMux) + "  /* Enabling LCD SEG0-SEG39 */\n  LCD->SEGEN = 1023;\n"},
        CodeCase{"internal booster",
                 0,
                 {{"voltagereference", "internalbooster"}},
                 "  /* Turning on internal LCD boost circuit */\n"
                 "  CMU->LCDCTRL |= CMU_LCDCTRL_VBOOSTEN;\n"
                 "  LCD->DISPCTRL |= LCD_DISPCTRL_VLCDSEL_VEXTBOOST;\n" +
                     std::string(staticMux) + "  /* Enabling LCD SEG0-SEG39 */\n  LCD->SEGEN = 1023;\n"},
        CodeCase{"six groups without group 4", 2, groupsChecked(6, {0, 1, 2, 3, 5}),
                 std::string(staticMux) + "  /* Enabling LCD SEG0-SEG15, SEG20-SEG23 */\n  LCD->SEGEN = 47;\n"},
        CodeCase{"groups 0, 1 and 3", 0, groupsChecked(10, {0, 1, 3}),
                 std::string(staticMux) + "  /* Enabling LCD SEG0-SEG7, SEG12-SEG15 */\n  LCD->SEGEN = 11;\n"},
        CodeCase{"only group 2", 0, groupsChecked(10, {2}),
                 std::string(staticMux) + "  /* Enabling LCD SEG8-SEG11 */\n  LCD->SEGEN = 4;\n"},
        CodeCase{"only group 9", 0, groupsChecked(10, {9}),
                 std::string(staticMux) + "  /* Enabling LCD SEG36-SEG39 */\n  LCD->SEGEN = 512;\n"},
        CodeCase{"no group checked", 0, groupsChecked(10, {}), staticMux},
        CodeCase{"no groups",
                 1,
                 {{"multiplexing", "duplex"}},
                 "  /* Set LCD multiplexing to DUPLEX */\n"
                 "  LCD->DISPCTRL = (LCD->DISPCTRL & ~_LCD_DISPCTRL_MUX_MASK) | LCD_DISPCTRL_MUX_DUPLEX;\n"},
        CodeCase{"internal booster, quadruplex, all ten groups",
                 0,
                 {{"voltagereference", "internalbooster"}, {"multiplexing", "quadruplex"}},
                 "  /* Turning on internal LCD boost circuit */\n"
                 "  CMU->LCDCTRL |= CMU_LCDCTRL_VBOOSTEN;\n"
                 "  LCD->DISPCTRL |= LCD_DISPCTRL_VLCDSEL_VEXTBOOST;\n"
                 "  /* Set LCD multiplexing to QUADRUPLEX */\n"
                 "  LCD->DISPCTRL = (LCD->DISPCTRL & ~_LCD_DISPCTRL_MUX_MASK) | LCD_DISPCTRL_MUX_QUADRUPLEX;\n"
                 "  /* Enabling LCD SEG0-SEG39 */\n"
                 "  LCD->SEGEN = 1023;\n"},
        CodeCase{"triplex",
                 0,
                 {{"multiplexing", "triplex"}},
                 "  /* Set LCD multiplexing to TRIPLEX */\n"
                 "  LCD->DISPCTRL = (LCD->DISPCTRL & ~_LCD_DISPCTRL_MUX_MASK) | LCD_DISPCTRL_MUX_TRIPLEX;\n"
                 "  /* Enabling LCD SEG0-SEG39 */\n  LCD->SEGEN = 1023;\n"}));

// The choice codes belong to the enum values and are reused by each generation, while the
// containers around them and the segment statement are made anew. Changing a shared code in one
// result would therefore change the others.
TEST_F(LcdTest, GenerationsShareTheChoiceCodesAndMakeANewSegmentStatement)
{
    lcd()->setCustomValue("voltagereference", "externalvoltage");
    auto *first = static_cast<CCodeContainer *>(logic()->generateCode());
    const std::string firstText = settings_support::printed(first, 1);
    // Collects, then allocates many containers to fill any memory that was freed. If something
    // still in use had been collected, the texts compared below would come out damaged.
    GC_gcollect();
    for (int i = 0; i < 1000; ++i)
        (void)new CCodeContainer;
    GC_gcollect();
    auto *second = static_cast<CCodeContainer *>(logic()->generateCode());
    EXPECT_EQ(settings_support::printed(second, 1), firstText);
    // The first result is printed again, since a second generation that added to shared containers
    // would have lengthened it.
    EXPECT_EQ(settings_support::printed(first, 1), firstText);

    // Child 0 holds the voltage and multiplexing codes, child 1 the segment statement.
    ASSERT_EQ(first->m_children.size(), 2u);
    ASSERT_EQ(second->m_children.size(), 2u);
    auto *firstSettings = static_cast<CCodeContainer *>(first->m_children[0]);
    auto *secondSettings = static_cast<CCodeContainer *>(second->m_children[0]);
    EXPECT_NE(firstSettings, secondSettings);
    EXPECT_EQ(firstSettings->m_children[0], secondSettings->m_children[0]);
    EXPECT_EQ(firstSettings->m_children[1], secondSettings->m_children[1]);
    // The shared objects are the very ones the values hand out, not copies made once per logic.
    EXPECT_EQ(firstSettings->m_children[0], logic()->m_externalVoltageValue->getCode());
    EXPECT_EQ(firstSettings->m_children[1], logic()->m_staticValue->getCode());
    EXPECT_NE(first->m_children[1], second->m_children[1]);
}

// A stored text that is no known id, and the choice by which the user replaces it.
struct BadValueCase
{
    const char *key;
    const char *stored;
    const char *repairLabel;
    const char *repairedId;
};

void PrintTo(const BadValueCase &c, std::ostream *out) { *out << c.key << " " << c.stored; }

class LcdBadValues : public LcdTest, public testing::WithParamInterface<BadValueCase>
{};

// The bad text has to survive creating the logic, opening the editor and closing it, so that
// nothing is lost without the user's decision. Until then generation throws and does not fall back
// to a default.
TEST_P(LcdBadValues, KeepTheStoredTextAndFailGenerationUntilTheUserChooses)
{
    const BadValueCase &c = GetParam();
    const bool mux = std::string(c.key) == "multiplexing";
    lcd()->setCustomValue(c.key, c.stored);
    // The other setting gets a valid value that is not its default, so that a restore cut short by
    // the bad one would show.
    lcd()->setCustomValue(mux ? "voltagereference" : "multiplexing", mux ? "externalvoltage" : "triplex");
    lcd()->setCustomValue("group1", "0");
    const std::string message =
        std::string("IllegalStateException: Did not find an enum value with id ") + c.stored + " in enum " + c.key;

    // The generator asks first, as in a batch run.
    CustomLogicLCD *lcdLogic = logic(nullptr);
    ASSERT_NE(lcdLogic, nullptr);
    EXPECT_EQ(lcd()->getCustomValue(c.key), c.stored);
    // Creating the logic succeeds; the error is raised only when code is asked for.
    EXPECT_EQ(catalogue_fixture::errorText([this] { logic()->generateCode(); }), message);
    // A second logic over the same configuration can be created as well. It is owned here and
    // released before the checks go on.
    std::unique_ptr<CustomLogic> another(createCustomLogic(nullptr, lcd()));
    EXPECT_NE(another, nullptr);
    another.reset();

    // The other settings are restored and drive their signals; the bad one changes none.
    EXPECT_EQ(lcd()->getCustomValue(mux ? "voltagereference" : "multiplexing"), mux ? "externalvoltage" : "triplex");
    // External voltage turns on BEXT, and triplex turns on COM2; both are off by default.
    EXPECT_EQ(enabled(mux ? "BEXT" : "COM2"), true);
    EXPECT_FALSE(group(1)->isChecked());

    // The dialog: its editor shows no choice for the setting, and opening and closing it keep the text.
    CustomLogicLCD *fromDialog = logic(&m_delegate);
    EXPECT_EQ(fromDialog, lcdLogic);
    std::unique_ptr<QWidget> editor(fromDialog->createWidget());
    CustomSettingEnum *setting = mux ? fromDialog->m_multiplexing : fromDialog->m_voltageReference;
    CustomSettingEnum *other = mux ? fromDialog->m_voltageReference : fromDialog->m_multiplexing;
    // Index -1 means that nothing is selected, so the user sees that a choice is missing.
    EXPECT_EQ(combo(setting)->currentIndex(), -1);
    EXPECT_EQ(combo(other)->currentText(), QLatin1String(mux ? "External voltage" : "Triplex"));
    EXPECT_FALSE(static_cast<QCheckBox *>(group(1)->widget())->isChecked());
    EXPECT_EQ(lcd()->getCustomValue(c.key), c.stored);
    // Destroys the editor together with its boxes, to show that closing writes nothing back.
    editor.reset();
    EXPECT_EQ(lcd()->getCustomValue(c.key), c.stored);
    EXPECT_EQ(catalogue_fixture::errorText([this] { logic()->generateCode(); }), message);

    // A new editor repairs it.
    editor.reset(fromDialog->createWidget());
    // The box is fetched anew from the setting, as the earlier one went with its editor. Starting
    // from no selection, even the default VDD is a change and gets stored.
    choose(setting, c.repairLabel);
    EXPECT_EQ(lcd()->getCustomValue(c.key), c.repairedId);
    EXPECT_EQ(catalogue_fixture::errorText([this] { logic()->generateCode(); }), "<nothing thrown>");
}

// "booster" is only a part of the valid id "internalbooster", so ids have to match in full.
INSTANTIATE_TEST_SUITE_P(StoredTexts, LcdBadValues,
                         testing::Values(BadValueCase{"multiplexing", "octuplex", "Duplex", "duplex"},
                                         BadValueCase{"voltagereference", "booster", "VDD", "vdd"}));

TEST_F(LcdTest, ABadStoredValueStillReportsTheSignalsOnce)
{
    // Stored before the logic is created, so the signal changes counted below all come from
    // restoring the settings.
    lcd()->setCustomValue("multiplexing", "octuplex");
    logic(&m_delegate);
    // voltage reference, multiplexing (taking the text, then announced), ten groups
    EXPECT_EQ(m_delegate.m_signalChanges, 13);
    // COM1 to COM3 keep the catalogue's defaults.
    EXPECT_TRUE(enabled("COM1"));
    // A new configuration has these off, because static multiplexing applies. Here no multiplexing
    // rule could run, so they are left as they were.
    EXPECT_TRUE(enabled("COM3"));
}

// Only the text "1" means checked. Unlike an unknown enum id, another text here does not stop
// generation.
TEST_F(LcdTest, AGroupValueOtherThanOneUnchecksTheGroup)
{
    lcd()->setCustomValue("group3", "yes");
    EXPECT_FALSE(group(3)->isChecked());
    // Kept as stored until the user edits the group, like any value the editor cannot show.
    EXPECT_EQ(lcd()->getCustomValue("group3"), "yes");
    for (int s = 12; s <= 15; ++s)
        EXPECT_FALSE(enabled(CustomLogicLCD::segmentName(s))) << s;
    // Group 3 is missing from the mask, 1023 - 8 = 1015, and its gap splits the segments into two
    // ranges.
    EXPECT_EQ(code(), std::string(staticMux) + "  /* Enabling LCD SEG0-SEG11, SEG16-SEG39 */\n  LCD->SEGEN = 1015;\n");
}

} // namespace
