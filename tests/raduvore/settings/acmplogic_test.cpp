// The ACMP logic as the registry hands it out: settings, bias table, channel options, editor and
// the body of its setup function.

#include "groupbox.h"
#include "setting_rows.h"
#include "settings_support.h"

#include "pictures.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/acmplogic.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QGroupBox>
#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace chip_config;

namespace {

// Built from the code point, so the label does not depend on the encoding of this source.
const QString micro(QChar(0xB5));

// Walks one ACMP0 logic from project to generated text. open() builds the project, logic() fetches
// adaptor and logic from it, editor() adds the widget, and body() returns the setup code. The
// project owns what m_config points to. Members are destroyed in reverse order, so the editor goes
// while the delegate and the project still exist.
class AcmpTest : public testing::Test
{
protected:
    // The project of the logic part with ACMP0 at the location.
    void open(int location = 0)
    {
        // A second call replaces the whole project, which is why m_config is fetched again right
        // after. Values stored earlier are lost with the old project.
        m_project.reset(settings_support::newLogicProject("ACMP0", location));
        m_config = m_project->getModuleConfig("ACMP0");
    }
    // The logic as the dialog (with a delegate) or the generator (without) receives it.
    AcmpLogic *logic(CustomLogicDelegate *withDelegate = nullptr)
    {
        // Opens at location 0 when a test has not chosen one. A test that needs another location
        // or stored values must therefore call open() before anything that reaches the logic.
        if (!m_project)
            open();
        // The adaptor is looked up on each call. Calls without a delegate made after editor()
        // still reach the logic the editor belongs to; the tests rely on this when body() reacts
        // to a checked group.
        m_adaptor = static_cast<LogicAdaptor *>(customLogicFor(withDelegate, m_config));
        return static_cast<AcmpLogic *>(m_adaptor->getLogic());
    }
    // Searches by name and returns null for an unknown one. Callers use the result directly, so
    // the name must be one of the twelve settings.
    Parameter *parameter(const char *name)
    {
        for (Parameter *p : logic()->parameters()) {
            if (p->name() == QLatin1String(name))
                return p;
        }
        return nullptr;
    }
    QString body() { return logic()->generateCode(); }
    // The editor as the dialog builds it.
    QWidget *editor()
    {
        // Called for its side effect: it sets m_adaptor, with the delegate attached, before the
        // widget is created from it.
        logic(&m_delegate);
        // The widget has no other owner, so m_widget deletes it. A test that wants to keep the
        // earlier editor must move it out first.
        m_widget.reset(m_adaptor->createWidget());
        return m_widget.get();
    }
    QGroupBox *group(const char *title) { return zktest::groupBox(m_widget.get(), QString::fromLatin1(title)); }
    // Only for settings that have an editor; mode and resistor return a null widget.
    bool editorEnabled(const char *name) { return parameter(name)->widget()->isEnabled(); }

    std::unique_ptr<ChipConfig> m_project;
    ModuleConfig *m_config = nullptr;
    LogicAdaptor *m_adaptor = nullptr;
    settings_support::RecordingDelegate m_delegate;
    std::unique_ptr<QWidget> m_widget;
};

TEST_F(AcmpTest, TwelveSettingsInDeclarationOrder)
{
    // Each row holds name, label, type, default, help text, a flag and the options as alternating
    // value and text. Only vddLevel adds a range, 0 to 63. The list for bias is empty here
    // although it has options; they are checked against the bias table in the next test. negSel
    // lists 13 inputs and posSel 10, because the two voltage references and the scaled VDD exist
    // only on the negative side.
    const std::vector<setting_rows::SettingRow> rows = {
        {"mode",
         "Mode",
         "enum",
         "default",
         "Select the capacitive sense mode if the ACMP is to be used for capacitive sensing of passive push buttons",
         true,
         {"default", "Normal", "capsense", "Capsense"}},
        {"bias",
         "Bias current (" + micro + "A)",
         "enum",
         "1.4",
         "Lower bias values lead to lower power consumption, but also to a longer response time",
         false,
         {}},
        {"interruptOnFallingEdge",
         "Interrupt on falling edge",
         "bool",
         "0",
         "Enables interrupts on the falling edge of the comparator output",
         false,
         {}},
        {"interruptOnRisingEdge",
         "Interrupt on rising edge",
         "bool",
         "0",
         "Enables interrupts on the rising edge of the comparator output",
         false,
         {}},
        {"warmTime",
         "Warmup time (HFPERCLK cycles)",
         "enum",
         "acmpWarmTime512",
         "The time between init and before the ACMP can be used (should be at least 10 \u00b5s)",
         false,
         {"acmpWarmTime4", "4", "acmpWarmTime8", "8", "acmpWarmTime16", "16", "acmpWarmTime32", "32", "acmpWarmTime64",
          "64", "acmpWarmTime128", "128", "acmpWarmTime256", "256", "acmpWarmTime512", "512"}},
        {"hysteresisLevel",
         "Hysteresis level (mV)",
         "enum",
         "acmpHysteresisLevel5",
         "Minimum difference in the input voltage required to toggle the digital output",
         false,
         {"acmpHysteresisLevel0", "None", "acmpHysteresisLevel1", "15", "acmpHysteresisLevel2", "22",
          "acmpHysteresisLevel3", "29", "acmpHysteresisLevel4", "36", "acmpHysteresisLevel5", "43",
          "acmpHysteresisLevel6", "50", "acmpHysteresisLevel7", "57"}},
        {"resistor",
         "Resistor value",
         "enum",
         "acmpResistor3",
         "Capacitive sense internal resistance (defined in the datasheet)",
         false,
         {"acmpResistor0", "0", "acmpResistor1", "1", "acmpResistor2", "2", "acmpResistor3", "3"}},
        {"inactiveValue",
         "Output value during warmup",
         "enum",
         "0",
         "Output value emitted during warmup",
         false,
         {"0", "0", "1", "1"}},
        {"lowPowerReferenceEnabled",
         "Low power reference mode",
         "bool",
         "0",
         "Lower power consumption in VDD and bandgap at the cost of accuracy",
         false,
         {}},
        {"vddLevel",
         "VDD scaling factor",
         "int",
         "61",
         "Scales the VDD value by (scaling factor)/63",
         false,
         {},
         "0",
         "63"},
        {"negSel",
         "Negative input",
         "enum",
         "acmpChannel1V25",
         "Negative input is not available in the capacitive sense mode",
         false,
         {"acmpChannel0",       "Channel 0",
          "acmpChannel1",       "Channel 1",
          "acmpChannel2",       "Channel 2",
          "acmpChannel3",       "Channel 3",
          "acmpChannel4",       "Channel 4",
          "acmpChannel5",       "Channel 5",
          "acmpChannel6",       "Channel 6",
          "acmpChannel7",       "Channel 7",
          "acmpChannel1V25",    "1.25V internal reference",
          "acmpChannel2V5",     "2.5V internal reference",
          "acmpChannelVDD",     "Scaled VDD reference",
          "acmpChannelDAC0Ch0", "DAC0 channel 0",
          "acmpChannelDAC0Ch1", "DAC0 channel 1"}},
        {"posSel",
         "Positive input",
         "enum",
         "acmpChannel0",
         "Positive input of the ACMP",
         false,
         {"acmpChannel0", "Channel 0",          "acmpChannel1",   "Channel 1",          "acmpChannel2",
          "Channel 2",    "acmpChannel3",       "Channel 3",      "acmpChannel4",       "Channel 4",
          "acmpChannel5", "Channel 5",          "acmpChannel6",   "Channel 6",          "acmpChannel7",
          "Channel 7",    "acmpChannelDAC0Ch0", "DAC0 channel 0", "acmpChannelDAC0Ch1", "DAC0 channel 1"}},
    };
    setting_rows::expectSettings(logic(), rows);
    // Latin-1 in the store and the generated text: the micro sign is one byte.
    EXPECT_EQ(parameter("bias")->label().toLatin1(), QByteArray("Bias current (\xB5"
                                                                "A)"));
}

// Compares the current-to-index table with a full list of 50 pairs, then checks that the options
// of the bias setting are the same currents in the same order. An index packs three fields as 32 *
// fullBias + 16 * halfBias + biasProg: 1.4 has index 28 = 16 + 12, and 221 has 47 = 32 + 15. Six
// bits allow 64 indices, and the 14 that are absent, such as 0 to 3, have no entry of their own.
TEST_F(AcmpTest, BiasTableKeepsTheHighestIndexOfEachCurrent)
{
    // Sorted by rising current, which is the order in which a QMap walks its keys. The option
    // comparison further down depends on that order.
    const std::vector<std::pair<double, int>> pairs = {
        {0.05, 16}, {0.1, 17}, {0.2, 18}, {0.3, 19}, {0.4, 20}, {0.5, 21}, {0.6, 22}, {0.7, 23}, {0.8, 4},  {1, 24},
        {1.1, 25},  {1.2, 26}, {1.3, 27}, {1.4, 28}, {1.5, 29}, {1.6, 30}, {1.7, 31}, {2, 8},    {2.2, 9},  {2.4, 10},
        {2.6, 11},  {2.8, 12}, {3, 13},   {3.2, 14}, {3.3, 48}, {3.4, 15}, {6.5, 49}, {13, 50},  {20, 51},  {26, 52},
        {33, 53},   {39, 54},  {46, 55},  {52, 36},  {65, 56},  {72, 57},  {78, 58},  {85, 59},  {91, 60},  {98, 61},
        {104, 62},  {111, 63}, {130, 40}, {143, 41}, {156, 42}, {169, 43}, {182, 44}, {195, 45}, {208, 46}, {221, 47}};
    const QMap<double, char> &map = logic()->getBiasMap();
    ASSERT_EQ(map.size(), 50);
    QStringList expectedOptions;
    for (const auto &pair : pairs) {
        EXPECT_TRUE(map.contains(pair.first)) << pair.first;
        // The index is stored as a char; converting it to int makes a failure print a number
        // instead of a character. The fallback -1 lies outside 0 to 63, so a missing key cannot
        // pass as a match.
        EXPECT_EQ(int(map.value(pair.first, -1)), pair.second) << pair.first;
        // This format drops trailing zeros, so 1 becomes "1" and 2.2 becomes "2.2". The strings
        // matter because they are the values that get stored and looked up again.
        expectedOptions << QString::number(pair.first, 'g', 6);
    }
    QStringList values, texts;
    for (const ParameterOption &option : parameter("bias")->options()) {
        values << option.value;
        texts << option.text;
    }
    EXPECT_EQ(values, expectedOptions);
    EXPECT_EQ(texts, expectedOptions);
    // 1.4 is the default of the setting, so it has to be one of the options.
    EXPECT_TRUE(values.contains(QStringLiteral("1.4")));
}

TEST_F(AcmpTest, CapacitiveSenseModeIsTheExactLowerCaseValue)
{
    EXPECT_FALSE(logic()->isCapsenseMode());
    // "Capsense" is the text shown for the option and "capsense" its value. Only the value
    // switches the mode, so storing the shown text by mistake leaves it off.
    const std::pair<const char *, bool> cases[] = {{"capsense", true}, {"Capsense", false}, {"CAPSENSE", false}};
    for (const auto &c : cases) {
        parameter("mode")->setValue(QLatin1String(c.first));
        EXPECT_EQ(logic()->isCapsenseMode(), c.second) << c.first;
    }
}

// One pin layout with the option counts it should give. negSelOptions is three more than
// posSelOptions in each row, for the references that only the negative input offers.
struct ChannelCase
{
    const char *pattern;
    int location;
    int negSelOptions;
    int posSelOptions;
    // The first channel that has a pin, or empty when none has one.
    const char *posSelDefault;
};

// GoogleTest finds this by argument-dependent lookup and prints the pattern in place of the raw
// bytes of the struct.
void PrintTo(const ChannelCase &c, std::ostream *out) { *out << c.pattern; }

class AcmpChannels : public AcmpTest, public testing::WithParamInterface<ChannelCase>
{};

TEST_P(AcmpChannels, OfferTheChannelsWithAPin)
{
    // Has to come first: parameter() would otherwise open the project at location 0 and each row
    // would test the same layout.
    open(GetParam().location);
    EXPECT_EQ(parameter("negSel")->options().size(), GetParam().negSelOptions);
    EXPECT_EQ(parameter("posSel")->options().size(), GetParam().posSelOptions);
    EXPECT_EQ(parameter("posSel")->defaultValue(), QLatin1String(GetParam().posSelDefault));
    EXPECT_EQ(parameter("negSel")->defaultValue(), QStringLiteral("acmpChannel1V25"));
    // The internal and DAC inputs stay whatever the pins.
    EXPECT_EQ(parameter("posSel")->options().last().value, QStringLiteral("acmpChannelDAC0Ch1"));
    // The negative input ends with five fixed entries, starting with the 1.25V reference. With 13
    // options it sits at index 8, right behind the eight channels; with 5 options it sits at index
    // 0.
    EXPECT_EQ(parameter("negSel")->options()[GetParam().negSelOptions - 5].value, QStringLiteral("acmpChannel1V25"));
}

// The counts are the channels offered plus 5 for the negative and plus 2 for the positive input.
// Four channels without a pin give 4 + 5 = 9 and 4 + 2 = 6; losing only CH0 gives 7 + 5 = 12 and 7
// + 2 = 9 and moves the default to channel 1. The last row still expects all eight channels, so an
// unlisted channel is not treated like one without a pin.
INSTANTIATE_TEST_SUITE_P(Locations, AcmpChannels,
                         testing::Values(ChannelCase{"every channel on a pin", 0, 13, 10, "acmpChannel0"},
                                         ChannelCase{"CH4 to CH7 without a pin", 1, 9, 6, "acmpChannel0"},
                                         ChannelCase{"CH0 without a pin", 2, 12, 9, "acmpChannel1"},
                                         ChannelCase{"no channel on a pin", 3, 5, 2, ""},
                                         ChannelCase{"CH3 not listed", 4, 13, 10, "acmpChannel0"}));

// Global because a Qt message handler is a plain function and cannot carry state of the test.
QStringList debugLines;

// Keeps debug messages only; other types are dropped while the handler is installed.
void collectDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines.append(message);
}

// Lists the settings in the order the object tree holds their editors, so comparing the result
// checks the sequence as well as the set.
QStringList editedNames(QGroupBox *box)
{
    QStringList names;
    for (ParameterWidget *editor : box->findChildren<ParameterWidget *>())
        names << editor->parameter()->name();
    return names;
}

TEST_F(AcmpTest, EditorShowsTwoGroupsAndReportsTheSettingsWithoutEditor)
{
    debugLines.clear();
    // Installed only around the building of the editor and put back before the first expectation,
    // so messages from elsewhere do not enter the list.
    QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    editor();
    qInstallMessageHandler(previous);
    // Eight settings in the first group, two in the second and these two without an editor make up
    // the twelve. The quotes belong to the message, as QDebug prints strings quoted.
    EXPECT_EQ(debugLines, QStringList({QStringLiteral("Parameter is not used in the GUI \"mode\""),
                                       QStringLiteral("Parameter is not used in the GUI \"resistor\"")}));

    QGroupBox *settings = group("Settings");
    QGroupBox *channels = group("Configure channel");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(editedNames(settings),
              QStringList({"bias", "interruptOnFallingEdge", "interruptOnRisingEdge", "warmTime", "hysteresisLevel",
                           "inactiveValue", "lowPowerReferenceEnabled", "vddLevel"}));
    EXPECT_EQ(editedNames(channels), QStringList({"negSel", "posSel"}));
    EXPECT_FALSE(settings->isCheckable());
    EXPECT_TRUE(channels->isCheckable());
    EXPECT_FALSE(channels->isChecked());
    // A checkable group box that is unchecked disables its children, so both inputs start out
    // unavailable.
    EXPECT_FALSE(editorEnabled("negSel"));
    EXPECT_FALSE(editorEnabled("posSel"));
    EXPECT_EQ(channels->toolTip(), QStringLiteral("Check to generate channel initialization code"));
    EXPECT_EQ(channels->whatsThis(), QStringLiteral("Check to generate channel initialization code"));
    // The null widget is what the two debug messages above stand for.
    EXPECT_EQ(parameter("mode")->widget(), nullptr);
    EXPECT_EQ(parameter("resistor")->widget(), nullptr);
    // Building stores nothing beyond the empty entries of the restore, and notifies nobody.
    EXPECT_EQ(m_delegate.m_notifications, QStringList());
}

TEST_F(AcmpTest, OpeningTheEditorRunsNoModeRule)
{
    open();
    // Stored before the editor is built, so the logic already starts in capacitive-sense mode.
    m_config->setCustomValue("mode", "capsense");
    editor();
    EXPECT_TRUE(logic()->isCapsenseMode());
    // The rule that disables these three runs on a change notification, not while the editor is
    // built, so they stay enabled even though the mode is already capsense. The two inputs below
    // are disabled by the unchecked group instead.
    EXPECT_TRUE(editorEnabled("interruptOnFallingEdge"));
    EXPECT_TRUE(editorEnabled("interruptOnRisingEdge"));
    EXPECT_TRUE(editorEnabled("inactiveValue"));
    EXPECT_FALSE(editorEnabled("negSel"));
    EXPECT_FALSE(editorEnabled("posSel"));
}

TEST_F(AcmpTest, CheckingTheChannelGroupOffersTheNegativeInputOutsideCapacitiveSense)
{
    editor();
    zktest::savePicture(m_widget.get(), QStringLiteral("settings/acmp_editor"));
    QGroupBox *channels = group("Configure channel");
    channels->setChecked(true);
    zktest::savePicture(m_widget.get(), QStringLiteral("settings/acmp_editor_channel_checked"));
    EXPECT_TRUE(editorEnabled("negSel"));
    EXPECT_TRUE(editorEnabled("posSel"));
    channels->setChecked(false);
    EXPECT_FALSE(editorEnabled("negSel"));
    EXPECT_FALSE(editorEnabled("posSel"));
    channels->setChecked(true);
    EXPECT_TRUE(editorEnabled("negSel"));
    EXPECT_TRUE(editorEnabled("posSel"));

    // In capacitive-sense mode only the positive input.
    channels->setChecked(false);
    // Setting the value alone does not touch the editors. The mode is taken into account when the
    // group is checked again on the next line.
    parameter("mode")->setValue(QStringLiteral("capsense"));
    channels->setChecked(true);
    EXPECT_FALSE(editorEnabled("negSel"));
    EXPECT_TRUE(editorEnabled("posSel"));
}

// Calls the mode rule by name through the meta object, since setValue() on its own does not run
// it. The calls are asserted because invokeMethod returns false when no invokable method matches
// the name and argument type.
TEST_F(AcmpTest, ModeRuleThroughTheMetaObject)
{
    editor();
    // The group must be checked first; otherwise negSel would be disabled by the group and the
    // rule's own effect could not be seen.
    group("Configure channel")->setChecked(true);
    Parameter *mode = parameter("mode");
    mode->setValue(QStringLiteral("capsense"));
    ASSERT_TRUE(QMetaObject::invokeMethod(logic(), "parameterChanged", Q_ARG(Parameter *, mode)));
    EXPECT_FALSE(editorEnabled("interruptOnFallingEdge"));
    EXPECT_FALSE(editorEnabled("interruptOnRisingEdge"));
    EXPECT_FALSE(editorEnabled("inactiveValue"));
    EXPECT_FALSE(editorEnabled("negSel"));
    EXPECT_TRUE(editorEnabled("posSel"));

    // Going back must undo the rule completely, including the negative input, because the group is
    // still checked.
    mode->setValue(QStringLiteral("default"));
    ASSERT_TRUE(QMetaObject::invokeMethod(logic(), "parameterChanged", Q_ARG(Parameter *, mode)));
    EXPECT_TRUE(editorEnabled("interruptOnFallingEdge"));
    EXPECT_TRUE(editorEnabled("interruptOnRisingEdge"));
    EXPECT_TRUE(editorEnabled("inactiveValue"));
    EXPECT_TRUE(editorEnabled("negSel"));

    // Another setting changes nothing.
    mode->setValue(QStringLiteral("capsense"));
    Parameter *bias = parameter("bias");
    // The mode is capsense again, but the notification names bias. The editors keep the state of
    // the previous step, which shows that the rule acts on the parameter passed in and not on the
    // current mode.
    ASSERT_TRUE(QMetaObject::invokeMethod(logic(), "parameterChanged", Q_ARG(Parameter *, bias)));
    EXPECT_TRUE(editorEnabled("inactiveValue"));
    EXPECT_TRUE(editorEnabled("negSel"));
}

// Setup text for untouched settings. The bias lines come from the default 1.4, index 28, split
// into 0, 1 and 12. The text ends with a line break, so a test can append the channel call
// directly.
const char normalDefaults[] = "  ACMP_Init_TypeDef init = ACMP_INIT_DEFAULT;\n"
                              "\n"
                              "  init.fullBias                 = 0;\n"
                              "  init.halfBias                 = 1;\n"
                              "  init.biasProg                 = 12;\n"
                              "  init.warmTime                 = acmpWarmTime512;\n"
                              "  init.hysteresisLevel          = acmpHysteresisLevel5;\n"
                              "  init.lowPowerReferenceEnabled = 0;\n"
                              "  init.vddLevel                 = 61;\n"
                              "  init.interruptOnFallingEdge   = 0;\n"
                              "  init.interruptOnRisingEdge    = 0;\n"
                              "  init.inactiveValue            = 0;\n"
                              "\n"
                              "  /* Plain ACMP init. For capacitive sense applications, use */\n"
                              "  /* ACMP_CapsenseInit() and ACMP_CapsenseChannelSet() instead. */\n"
                              "  ACMP_Init(ACMP0, &init);\n";

// The capacitive-sense form has a resistor line and leaves out both interrupt settings and the
// inactive value, which gives 8 fields against 10 in the normal form.
const char capsenseDefaults[] = "  ACMP_CapsenseInit_TypeDef init = ACMP_CAPSENSE_INIT_DEFAULT;\n"
                                "\n"
                                "  init.fullBias                 = 0;\n"
                                "  init.halfBias                 = 1;\n"
                                "  init.biasProg                 = 12;\n"
                                "  init.warmTime                 = acmpWarmTime512;\n"
                                "  init.hysteresisLevel          = acmpHysteresisLevel5;\n"
                                "  init.lowPowerReferenceEnabled = 0;\n"
                                "  init.vddLevel                 = 61;\n"
                                "  init.resistor                 = acmpResistor3;\n"
                                "\n"
                                "  ACMP_CapsenseInit(ACMP0, &init);\n";

// Without an editor there is no channel group to be checked, so no call selecting inputs is
// written.
TEST_F(AcmpTest, SetupCodeOfTheDefaultsWithoutEditor) { EXPECT_EQ(body(), QLatin1String(normalDefaults)); }

TEST_F(AcmpTest, SetupCodeSelectsTheInputsWhileTheChannelGroupIsChecked)
{
    editor();
    // An editor with an unchecked group must give the same text as no editor at all.
    EXPECT_EQ(body(), QLatin1String(normalDefaults));
    group("Configure channel")->setChecked(true);
    // The negative input comes before the positive one in the call; here both are the defaults of
    // their settings.
    EXPECT_EQ(body(), QLatin1String(normalDefaults) +
                          QStringLiteral("  ACMP_ChannelSet(ACMP0, acmpChannel1V25, acmpChannel0);\n"));
}

TEST_F(AcmpTest, SetupCodeOfACapacitiveSenseConfiguration)
{
    open();
    m_config->setCustomValue("mode", "capsense");
    // Generated before any editor exists, so the mode comes from the stored value alone.
    EXPECT_EQ(body(), QLatin1String(capsenseDefaults));
    editor();
    group("Configure channel")->setChecked(true);
    // This call takes only the positive input, which fits the negative one staying disabled below.
    EXPECT_EQ(body(),
              QLatin1String(capsenseDefaults) + QStringLiteral("  ACMP_CapsenseChannelSet(ACMP0, acmpChannel0);\n"));
    EXPECT_FALSE(editorEnabled("negSel"));
}

TEST_F(AcmpTest, SetupCodeAfterTheEditorIsGoneSelectsNoInputs)
{
    editor();
    group("Configure channel")->setChecked(true);
    // Deletes the group that the logic consulted while generating. The logic must notice this and
    // fall back to the text without a channel call, instead of using the deleted widget.
    m_widget.reset();
    EXPECT_EQ(body(), QLatin1String(normalDefaults));
}

// Stored strings go into the assignments as they are: "acmpWarmTime4" stays an enumerator name and
// "7" stays 7. The falling-edge setting is left alone on purpose, so its line shows the default 0
// next to the changed rising-edge line.
TEST_F(AcmpTest, SetupCodeWritesStoredValuesUnchanged)
{
    open();
    m_config->setCustomValue("warmTime", "acmpWarmTime4");
    m_config->setCustomValue("hysteresisLevel", "acmpHysteresisLevel0");
    m_config->setCustomValue("lowPowerReferenceEnabled", "1");
    m_config->setCustomValue("vddLevel", "7");
    m_config->setCustomValue("interruptOnRisingEdge", "1");
    m_config->setCustomValue("inactiveValue", "1");
    const QString text = body();
    // The pattern runs from the indentation to the line break, so a longer value such as
    // acmpWarmTime4x would not match.
    EXPECT_NE(text.indexOf(QStringLiteral("  init.warmTime                 = acmpWarmTime4;\n")), -1)
        << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("  init.hysteresisLevel          = acmpHysteresisLevel0;\n")), -1);
    EXPECT_NE(text.indexOf(QStringLiteral("  init.lowPowerReferenceEnabled = 1;\n")), -1);
    EXPECT_NE(text.indexOf(QStringLiteral("  init.vddLevel                 = 7;\n")), -1);
    EXPECT_NE(text.indexOf(QStringLiteral("  init.interruptOnFallingEdge   = 0;\n")), -1);
    EXPECT_NE(text.indexOf(QStringLiteral("  init.interruptOnRisingEdge    = 1;\n")), -1);
    EXPECT_NE(text.indexOf(QStringLiteral("  init.inactiveValue            = 1;\n")), -1);
}

TEST_F(AcmpTest, EveryFieldAssignmentHasItsEqualsSignInColumn33)
{
    for (const char *mode : {"default", "capsense"}) {
        // A new project for each mode, so nothing stored in the first pass reaches the second.
        open();
        m_config->setCustomValue("mode", mode);
        int fields = 0;
        for (const QString &line : body().split(QLatin1Char('\n'))) {
            // Skips the declaration, the comments and the init call, which have no aligned equals
            // sign.
            if (!line.startsWith(QStringLiteral("  init.")))
                continue;
            ++fields;
            // Index 32 is column 33 counted from 1. The longest name sets it: "  init." takes 7
            // characters and lowPowerReferenceEnabled 24, so they fill 0 to 30, a space follows at
            // 31 and the sign at 32.
            EXPECT_EQ(line.indexOf(QLatin1Char('=')), 32) << line.toStdString();
            EXPECT_EQ(line.mid(31, 3), QStringLiteral(" = ")) << line.toStdString();
        }
        // Without this count the loop would also pass if no line matched the prefix.
        EXPECT_EQ(fields, std::string(mode) == "capsense" ? 8 : 10) << mode;
    }
}

// The expected fields are strings because they are compared with generated text, not with numbers.
struct BiasCase
{
    const char *bias;
    const char *fullBias;
    const char *halfBias;
    const char *biasProg;
};

void PrintTo(const BiasCase &c, std::ostream *out) { *out << c.bias; }

class AcmpBias : public AcmpTest, public testing::WithParamInterface<BiasCase>
{};

TEST_P(AcmpBias, SplitsTheBiasIndexIntoItsThreeFields)
{
    open();
    m_config->setCustomValue("bias", GetParam().bias);
    const QString text = body();
    // The three lines are searched as one string, so their order and the absence of anything
    // between them are checked as well.
    EXPECT_NE(text.indexOf(QStringLiteral("  init.fullBias                 = ") + QLatin1String(GetParam().fullBias) +
                           QStringLiteral(";\n  init.halfBias                 = ") +
                           QLatin1String(GetParam().halfBias) +
                           QStringLiteral(";\n  init.biasProg                 = ") +
                           QLatin1String(GetParam().biasProg) + QStringLiteral(";\n")),
              -1)
        << text.toStdString();
}

// Each row can be worked out from the index table: 3.3 has index 48 = 32 + 16 + 0 and gives 1, 1,
// 0, while 0.8 has index 4 and gives 0, 0, 4. The value 0.9 is not in the table and "much" is no
// number; both give zero in all three fields.
INSTANTIATE_TEST_SUITE_P(Currents, AcmpBias,
                         testing::Values(BiasCase{"1.4", "0", "1", "12"}, BiasCase{"1.3", "0", "1", "11"},
                                         BiasCase{"1.2", "0", "1", "10"}, BiasCase{"1.1", "0", "1", "9"},
                                         BiasCase{"1", "0", "1", "8"}, BiasCase{"0.9", "0", "0", "0"},
                                         BiasCase{"0.8", "0", "0", "4"}, BiasCase{"3.3", "1", "1", "0"},
                                         BiasCase{"6.5", "1", "1", "1"}, BiasCase{"221", "1", "0", "15"},
                                         BiasCase{"0.05", "0", "1", "0"}, BiasCase{"much", "0", "0", "0"}));

TEST_F(AcmpTest, AnEmptyPositiveInputLeavesTheArgumentEmpty)
{
    // No channel has a pin at this location, so the positive input has an empty default, and that
    // empty value is what ends up between the comma and the parenthesis.
    open(3);
    editor();
    group("Configure channel")->setChecked(true);
    EXPECT_TRUE(body().endsWith(QStringLiteral("  ACMP_ChannelSet(ACMP0, acmpChannel1V25, );\n")));
}

TEST_F(AcmpTest, ANewEditorReplacesTheChannelGroup)
{
    editor();
    group("Configure channel")->setChecked(true);
    // Moving the first editor out keeps it alive, with its group checked, while the second one is
    // built. Otherwise editor() would delete it when it replaces m_widget.
    std::unique_ptr<QWidget> first = std::move(m_widget);
    editor();
    // The old group is still checked, so the missing call shows that the logic now follows the
    // new, unchecked group.
    EXPECT_FALSE(body().contains(QStringLiteral("ACMP_ChannelSet")));
    group("Configure channel")->setChecked(true);
    // Deleting the old editor must not make the logic forget the new group; the channel call has
    // to remain in the text afterwards.
    first.reset();
    EXPECT_TRUE(body().contains(QStringLiteral("ACMP_ChannelSet")));
}

} // namespace
