// The DAC logic as the registry hands it out: settings, editor, enable rules and the body of its
// setup function.

#include "dac_opamp_support.h"
#include "groupbox.h"

#include "pictures.h"
#include "raduvore/logic/framework/logicadaptor.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/daclogic.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/widgets/iconlabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace chip_config;
using namespace dac_opamp_support;

namespace {

// Checks the DAC logic from stored settings through its editor to the text of its setup function.
// The fixture owns one project, one delegate and at most one editor; tests either store values
// straight into the DAC0 module configuration or change them through the editor's combo and check
// boxes, then read enabled states, stored values or generated code. Values meant to be found at
// construction have to be stored before the logic or editor is first asked for. Helpers that look
// at an editor need editor() to have run. Tables of settings, enable rules and channel lines drive
// the larger tests.
class DacTest : public testing::Test
{
protected:
    // Replaces the whole project, so values stored in the previous one are gone. Loops over cases
    // rely on this to start each case from the defaults.
    void open(const char *partName = bpPart) { m_project.reset(newProject(partName)); }
    // Stored before the logic exists, as a loaded project holds it.
    void store(const char *key, const char *value)
    {
        if (!m_project)
            open();
        // Writes to the module configuration directly and not through a parameter, so no editor or
        // rule takes part in the change.
        m_project->getModuleConfig("DAC0")->setCustomValue(key, value);
    }
    LogicAdaptor *adaptor()
    {
        // A test that needs no special part can skip open(): the first access creates a bpPart
        // project, and later calls keep using it.
        if (!m_project)
            open();
        return adaptorOf(m_project.get(), "DAC0", &m_delegate);
    }
    // The cast is unchecked; it holds because adaptor() always asks for DAC0.
    DacLogic *logic() { return static_cast<DacLogic *>(adaptor()->getLogic()); }
    Parameter *p(const char *name) { return parameter(logic(), name); }
    QString body() { return logic()->generateCode(); }
    // The editor as the dialog builds it.
    QWidget *editor()
    {
        // The previous editor is deleted only after the new one has been created, because the
        // argument of reset() is evaluated first.
        m_widget.reset(adaptor()->createWidget());
        return m_widget.get();
    }
    // Searches the current editor, so editor() must have been called before.
    QGroupBox *group(const char *title) { return zktest::groupBox(m_widget.get(), QString::fromLatin1(title)); }
    bool enabled(const char *name) { return p(name)->widget()->isEnabled(); }
    // Works on a disabled check box too, since setChecked() does not look at the enabled state.
    // The rule cases depend on that when they tick refresh in continuous mode.
    void tick(const char *name, bool on) { checkOf(p(name))->setChecked(on); }
    // Enabled: ch0.refreshEnable, ch1.refreshEnable, refresh, ch0ResetPre, outEnablePRS.
    std::vector<bool> ruleStates()
    {
        // The order has to match RuleCase::expected, because the two vectors are compared position
        // by position.
        return {enabled("ch0.refreshEnable"), enabled("ch1.refreshEnable"), enabled("refresh"), enabled("ch0ResetPre"),
                enabled("outEnablePRS")};
    }

    std::unique_ptr<ChipConfig> m_project;
    // Handed to the adaptor and counts value changes, which lets a test prove that an action
    // stored nothing.
    NullDelegate m_delegate;
    // Declared last so that it is destroyed first, while the project and the delegate that the
    // editor was built from still exist.
    std::unique_ptr<QWidget> m_widget;
};

const char channelEnableTip[] = "Check to enable the channel (it can also be enabled explicitly later)";
const char channelRefreshTip[] = "In sample/hold mode, the output needs to be refreshed due to voltage drift";
const char channelPrsTip[] = "Conversions can be triggered by the selected PRS channel";
// Flat list of pairs, stored key followed by shown text: "dacPRSSELCh3" is what gets stored and
// "Channel 3" is what the user sees. Both channels' prsSel rows share it.
const std::vector<const char *> prsOptions = {
    "dacPRSSELNone", "None",      "dacPRSSELCh0", "Channel 0", "dacPRSSELCh1", "Channel 1",
    "dacPRSSELCh2",  "Channel 2", "dacPRSSELCh3", "Channel 3", "dacPRSSELCh4", "Channel 4",
    "dacPRSSELCh5",  "Channel 5", "dacPRSSELCh6", "Channel 6", "dacPRSSELCh7", "Channel 7"};

// The expected settings in declaration order, each with key, label, type, default, tooltip, a flag
// and its options as key and text pairs. The flag is true for exactly the five settings that the
// enable rules read: convMode, prescale, sineEnable and the two refreshEnable keys. The prescale
// keys are exponents, so "5" stands for a divisor of 32.
const std::vector<SettingRow> &settingRows()
{
    static const std::vector<SettingRow> rows = {
        {"refresh",
         "Refresh interval",
         "enum",
         "dacRefresh8",
         "The interval (in DAC clock cycles) to use for refreshing the channel output if it has refresh enabled",
         false,
         {"dacRefresh8", "8 cycles", "dacRefresh16", "16 cycles", "dacRefresh32", "32 cycles", "dacRefresh64",
          "64 cycles"}},
        {"reference",
         "Reference voltage",
         "enum",
         "dacRef1V25",
         "The voltage to scale the output to",
         false,
         {"dacRef1V25", "1.25V bandgap", "dacRef2V5", "2.5V bandgap", "dacRefVDD", "VDD"}},
        {"outMode",
         "Output",
         "enum",
         "dacOutputPin",
         "Choose where the output of the DAC can be used",
         false,
         {"dacOutputDisable", "Disabled", "dacOutputPin", "Pin", "dacOutputADC", "ADC, ACMP and alternative pins",
          "dacOutputPinADC", "Pin, ADC, ACMP and alt pins"}},
        {"convMode",
         "Conversion mode",
         "enum",
         "dacConvModeContinuous",
         "Continuous mode makes the DAC convert constantly, but consumes more power",
         true,
         {"dacConvModeContinuous", "Continuous", "dacConvModeSampleHold", "Sample/hold", "dacConvModeSampleOff",
          "Sample/off"}},
        {"prescale",
         "HFPERCLK divisor",
         "enum",
         "0",
         "Division factor for the DAC clock",
         true,
         {"0", "None", "1", "/2", "2", "/4", "3", "/8", "4", "/16", "5", "/32", "6", "/64", "7", "/128"}},
        {"ch0ResetPre",
         "Reset prescaler on ch0 start",
         "bool",
         "0",
         "Check to start converting as soon as conversion is triggered on Channel 0. Otherwise, when clock "
         "prescaling is used the conversion will start on the next prescaled clock period",
         false,
         {}},
        {"outEnablePRS",
         "Output enable control by ch1 PRS",
         "bool",
         "0",
         "Set the sine output to 0 degrees when the PRS line of Channel 1 is low",
         false,
         {}},
        {"sineEnable",
         "Sine generation mode",
         "bool",
         "0",
         "In sine generation mode, a sine wave is output when the PRS line of Channel 0 is high. If differential "
         "output in enabled, the inverted wave will appear on the second output",
         true,
         {}},
        {"diff",
         "Output mode",
         "enum",
         "0",
         "In differential mode, both DAC outputs are used as output for the bipolar voltage, taking Channel 0 as "
         "input",
         false,
         {"0", "Single-ended", "1", "Differential"}},
        {"ch0.enable", "Enable", "bool", "0", channelEnableTip, false, {}},
        {"ch0.refreshEnable", "Automatic refresh", "bool", "0", channelRefreshTip, true, {}},
        {"ch0.prsSel", "PRS input", "enum", "dacPRSSELNone", channelPrsTip, false, prsOptions},
        {"ch1.enable", "Enable", "bool", "0", channelEnableTip, false, {}},
        {"ch1.refreshEnable", "Automatic refresh", "bool", "0", channelRefreshTip, true, {}},
        {"ch1.prsSel", "PRS input", "enum", "dacPRSSELNone", channelPrsTip, false, prsOptions},
    };
    return rows;
}

TEST_F(DacTest, FifteenSettingsInDeclarationOrderOnEveryPart)
{
    for (const char *partName : {kpPart, bpPart}) {
        SCOPED_TRACE(partName);
        open(partName);
        expectSettings(logic(), settingRows());
    }
}

// Checks position and span of a widget in the grid. The ASSERT macros leave only this helper, so
// the calling test goes on after a failure here.
void expectCell(QGridLayout *grid, QWidget *w, int row, int column, int rowSpan, int columnSpan)
{
    ASSERT_NE(w, nullptr);
    const int index = grid->indexOf(w);
    // indexOf() gives -1 for a widget that is not directly in this layout, and getItemPosition()
    // would then leave the four numbers unset.
    ASSERT_GE(index, 0);
    int r, c, rs, cs;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    EXPECT_EQ(QList<int>({r, c, rs, cs}), QList<int>({row, column, rowSpan, columnSpan}));
}

TEST_F(DacTest, PanelHoldsTheSettingsAndBothChannelsWithTheirToolTips)
{
    editor();
    auto *grid = qobject_cast<QGridLayout *>(m_widget->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    // Settings spans two rows in column 0, so the two channel boxes stack beside it in column 1.
    expectCell(grid, group("Settings"), 0, 0, 2, 1);
    expectCell(grid, group("Channel 0"), 0, 1, 1, 1);
    expectCell(grid, group("Channel 1"), 1, 1, 1, 1);
    // The editor's order differs from the declaration order: convMode comes first here, while
    // refresh opens settingRows(). A change to one order must not be copied blindly to the other.
    EXPECT_EQ(editorKeys(group("Settings"), logic()),
              QStringList({"convMode", "refresh", "reference", "diff", "sineEnable", "outEnablePRS", "outMode",
                           "prescale", "ch0ResetPre"}));
    EXPECT_EQ(editorKeys(group("Channel 0"), logic()), QStringList({"ch0.enable", "ch0.refreshEnable", "ch0.prsSel"}));
    EXPECT_EQ(editorKeys(group("Channel 1"), logic()), QStringList({"ch1.enable", "ch1.refreshEnable", "ch1.prsSel"}));
    for (const SettingRow &row : settingRows()) {
        SCOPED_TRACE(row.key);
        ASSERT_NE(p(row.key)->widget(), nullptr);
        EXPECT_EQ(p(row.key)->widget()->toolTip(), QLatin1String(row.tooltip));
        EXPECT_EQ(p(row.key)->widget()->whatsThis(), QLatin1String(row.tooltip));
    }
    // Building the editor stores nothing.
    EXPECT_EQ(m_delegate.m_valueChanges, 0);
    zktest::savePicture(m_widget.get(), QStringLiteral("modules/dac_bp"));
}

TEST_F(DacTest, InformationLinksToTheOpampsOutsideSeriesKp)
{
    editor();
    const QList<IconLabel *> labels = m_widget->findChildren<IconLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->label()->text(),
              QStringLiteral("To configure the outputs of the DAC, use <a href=\"OPAMP0\">OPAMP0</a> and "
                             "<a href=\"OPAMP1\">OPAMP1</a>."));
    // The label takes a third row below the boxes and spans both columns.
    expectCell(qobject_cast<QGridLayout *>(m_widget->layout()), labels[0], 2, 0, 1, 2);

    open(kpPart);
    editor();
    EXPECT_TRUE(m_widget->findChildren<IconLabel *>().isEmpty());
    // Without the label the grid ends after the two channel rows, so no empty third row may be
    // left behind.
    EXPECT_EQ(qobject_cast<QGridLayout *>(m_widget->layout())->rowCount(), 2);
    zktest::savePicture(m_widget.get(), QStringLiteral("modules/dac_kp"));
}

// One combination of the five settings the rules read, with the enabled states it must lead to.
// The same cases are run once as stored values and once as edits, so both ways have to end in the
// same state.
struct RuleCase
{
    // Stored before the editor is built.
    const char *convMode;
    const char *prescale;
    const char *sineEnable;
    const char *ch0Refresh;
    const char *ch1Refresh;
    // Editors enabled: ch0.refreshEnable, ch1.refreshEnable, refresh, ch0ResetPre, outEnablePRS.
    std::vector<bool> expected;
};

// The refresh check boxes need sample/hold, and the interval also needs at least one of them
// ticked: sample/hold with "1", "0" enables all three, while continuous with "1", "1" enables
// none. ch0ResetPre needs a prescale other than "0", and outEnablePRS needs sineEnable. The row
// with prescale "7" and sineEnable "1" shows these two rules working independently of the refresh
// ones.
const std::vector<RuleCase> ruleCases = {
    {"dacConvModeContinuous", "0", "0", "0", "0", {false, false, false, false, false}},
    {"dacConvModeSampleHold", "0", "0", "0", "0", {true, true, false, false, false}},
    {"dacConvModeSampleHold", "0", "0", "1", "0", {true, true, true, false, false}},
    {"dacConvModeSampleHold", "0", "0", "0", "1", {true, true, true, false, false}},
    {"dacConvModeSampleHold", "0", "0", "1", "1", {true, true, true, false, false}},
    {"dacConvModeContinuous", "0", "0", "1", "1", {false, false, false, false, false}},
    {"dacConvModeSampleOff", "0", "0", "1", "0", {false, false, false, false, false}},
    {"dacConvModeContinuous", "1", "0", "0", "0", {false, false, false, true, false}},
    {"dacConvModeContinuous", "7", "1", "0", "0", {false, false, false, true, true}},
    {"dacConvModeContinuous", "0", "1", "0", "0", {false, false, false, false, true}},
};

TEST_F(DacTest, EnableRulesFollowStoredValues)
{
    for (size_t i = 0; i < ruleCases.size(); ++i) {
        const RuleCase &c = ruleCases[i];
        SCOPED_TRACE(i);
        // The old editor goes before open() replaces the project it was built from.
        m_widget.reset();
        open();
        store("convMode", c.convMode);
        store("prescale", c.prescale);
        store("sineEnable", c.sineEnable);
        store("ch0.refreshEnable", c.ch0Refresh);
        store("ch1.refreshEnable", c.ch1Refresh);
        // Built after all values are stored, so the states come from the rules' first evaluation
        // and not from a change signal.
        editor();
        EXPECT_EQ(ruleStates(), c.expected);
        // Rules only enable and disable: the values stay as stored.
        EXPECT_EQ(p("ch0.refreshEnable")->value(), QLatin1String(c.ch0Refresh));
        EXPECT_EQ(p("convMode")->value(), QLatin1String(c.convMode));
    }
}

TEST_F(DacTest, EnableRulesFollowEdits)
{
    for (size_t i = 0; i < ruleCases.size(); ++i) {
        const RuleCase &c = ruleCases[i];
        SCOPED_TRACE(i);
        m_widget.reset();
        open();
        editor();
        // The editor starts from the defaults here, so each state has to be reached through the
        // edits that follow. In the continuous case with both refresh flags "1", the boxes are
        // ticked while disabled and the interval must still stay disabled.
        choose(p("convMode"), c.convMode);
        choose(p("prescale"), c.prescale);
        tick("sineEnable", c.sineEnable[0] == '1');
        tick("ch0.refreshEnable", c.ch0Refresh[0] == '1');
        tick("ch1.refreshEnable", c.ch1Refresh[0] == '1');
        EXPECT_EQ(ruleStates(), c.expected);
    }
}

TEST_F(DacTest, RefreshIntervalFollowsEitherChannelInSampleHold)
{
    editor();
    EXPECT_FALSE(enabled("refresh"));
    choose(p("convMode"), "dacConvModeSampleHold");
    // Sample/hold alone is not enough, as neither channel refreshes yet.
    EXPECT_FALSE(enabled("refresh"));
    tick("ch1.refreshEnable", true);
    EXPECT_TRUE(enabled("refresh"));
    tick("ch0.refreshEnable", true);
    // Channel 0 was ticked just before, so one refreshing channel remains and the interval stays
    // enabled.
    tick("ch1.refreshEnable", false);
    EXPECT_TRUE(enabled("refresh"));
    tick("ch0.refreshEnable", false);
    EXPECT_FALSE(enabled("refresh"));
    tick("ch0.refreshEnable", true);
    // Leaving sample/hold overrides the tick on channel 0: the interval and the check box are both
    // disabled, yet the tick itself is kept.
    choose(p("convMode"), "dacConvModeSampleOff");
    EXPECT_FALSE(enabled("refresh"));
    EXPECT_FALSE(enabled("ch0.refreshEnable"));
    // Disabled editors still write what they hold.
    choose(p("refresh"), "dacRefresh64");
    EXPECT_NE(body().indexOf(QLatin1String("  init.refresh      = dacRefresh64;\n")), -1);
    EXPECT_NE(body().indexOf(QLatin1String("  initChannel.refreshEnable = 1;\n")), -1);
    // The project still holds "1" for the disabled check box, so going back to sample/hold would
    // not lose the choice.
    EXPECT_EQ(m_project->getModuleConfig("DAC0")->getCustomValue("ch0.refreshEnable"), "1");
}

// The body for a project with nothing stored. The nine init lines are written even at their
// defaults, whereas the channel part has no field lines, because a channel with everything off
// matches what initChannel starts with.
const char defaultBody[] = "  DAC_Init_TypeDef init = DAC_INIT_DEFAULT;\n"
                           "\n"
                           "  init.refresh      = dacRefresh8;\n"
                           "  init.reference    = dacRef1V25;\n"
                           "  init.outMode      = dacOutputPin;\n"
                           "  init.convMode     = dacConvModeContinuous;\n"
                           "  init.prescale     = 0;\n"
                           "  init.ch0ResetPre  = 0;\n"
                           "  init.outEnablePRS = 0;\n"
                           "  init.sineEnable   = 0;\n"
                           "  init.diff         = 0;\n"
                           "\n"
                           "  DAC_Init(DAC0, &init);\n"
                           "\n"
                           "  DAC_InitChannel_TypeDef initChannel = DAC_INITCHANNEL_DEFAULT;\n"
                           "\n"
                           "  DAC_InitChannel(DAC0, &initChannel, 0);\n"
                           "\n"
                           "  DAC_InitChannel(DAC0, &initChannel, 1);\n";

TEST_F(DacTest, DefaultBodyHasNineteenLines)
{
    EXPECT_EQ(body(), QLatin1String(defaultBody));
    // One line for the init declaration, nine settings, three calls, one channel declaration and
    // five blank lines make 19; the last line also ends in a newline.
    EXPECT_EQ(body().count(QLatin1Char('\n')), 19);
}

TEST_F(DacTest, ModuleSettingsGoIntoTheInitLinesUnchecked)
{
    store("refresh", "dacRefresh32");
    store("reference", "dacRefVDD");
    store("outMode", "dacOutputPinADC");
    store("convMode", "dacConvModeSampleOff");
    store("prescale", "5");
    store("ch0ResetPre", "1");
    store("outEnablePRS", "1");
    store("sineEnable", "1");
    // A value that no option has is written as stored; the editor shows the first option.
    store("diff", "2");
    // The search text includes the opening parenthesis, so it finds the DAC_Init call and neither
    // DAC_Init_TypeDef nor DAC_InitChannel. Were the call absent, left(-1) would return the whole
    // body and the comparison would fail.
    EXPECT_EQ(body().left(body().indexOf(QLatin1String("  DAC_Init("))),
              QLatin1String("  DAC_Init_TypeDef init = DAC_INIT_DEFAULT;\n"
                            "\n"
                            "  init.refresh      = dacRefresh32;\n"
                            "  init.reference    = dacRefVDD;\n"
                            "  init.outMode      = dacOutputPinADC;\n"
                            "  init.convMode     = dacConvModeSampleOff;\n"
                            "  init.prescale     = 5;\n"
                            "  init.ch0ResetPre  = 1;\n"
                            "  init.outEnablePRS = 1;\n"
                            "  init.sineEnable   = 1;\n"
                            "  init.diff         = 2;\n"
                            "\n"));
    editor();
    // No option has the key "2", so the combo box falls back to index 0, while prescale "5" is
    // found and shown as /32.
    EXPECT_EQ(comboOf(p("diff"))->currentIndex(), 0);
    EXPECT_EQ(comboOf(p("prescale"))->currentText(), QStringLiteral("/32"));
    // Showing the first option must not write it back: the stored "2" survives building the
    // editor.
    EXPECT_NE(body().indexOf(QLatin1String("  init.diff         = 2;\n")), -1);
}

// Stored values of both channels and the lines they produce. channel1 lists only what differs from
// the state channel 0 left in initChannel, because both calls use the same variable.
struct ChannelCase
{
    const char *what;
    const char *ch0Enable, *ch0Refresh, *ch0Prs;
    const char *ch1Enable, *ch1Refresh, *ch1Prs;
    // The channel lines ahead of each DAC_InitChannel call.
    const char *channel0;
    const char *channel1;
};

// A value that channel 0 set must be set back if channel 1 lacks it: with PRS on channel 0 only,
// channel 1 writes prsEnable = 0, but no prsSel, as the selection does not matter with PRS off.
// With channel 2 selected on both, channel 1 writes nothing. With channels 0 and 5 selected,
// prsEnable is already 1 and only prsSel changes.
const ChannelCase channelCases[] = {
    {"both enabled, channel 1 with PRS channel 3", "1", "0", "dacPRSSELNone", "1", "0", "dacPRSSELCh3",
     "  initChannel.enable        = 1;\n",
     "  initChannel.prsEnable     = 1;\n"
     "  initChannel.prsSel        = dacPRSSELCh3;\n"},
    {"both with PRS channel 2", "0", "0", "dacPRSSELCh2", "0", "0", "dacPRSSELCh2",
     "  initChannel.prsEnable     = 1;\n"
     "  initChannel.prsSel        = dacPRSSELCh2;\n",
     ""},
    {"PRS on channel 0 only", "0", "0", "dacPRSSELCh2", "0", "0", "dacPRSSELNone",
     "  initChannel.prsEnable     = 1;\n"
     "  initChannel.prsSel        = dacPRSSELCh2;\n",
     "  initChannel.prsEnable     = 0;\n"},
    {"refresh on channel 0 only", "0", "1", "dacPRSSELNone", "0", "0", "dacPRSSELNone",
     "  initChannel.refreshEnable = 1;\n", "  initChannel.refreshEnable = 0;\n"},
    {"channel 1 alone, every field", "0", "0", "dacPRSSELNone", "1", "1", "dacPRSSELCh7", "",
     "  initChannel.enable        = 1;\n"
     "  initChannel.refreshEnable = 1;\n"
     "  initChannel.prsEnable     = 1;\n"
     "  initChannel.prsSel        = dacPRSSELCh7;\n"},
    {"different PRS channels", "1", "1", "dacPRSSELCh0", "1", "1", "dacPRSSELCh5",
     "  initChannel.enable        = 1;\n"
     "  initChannel.refreshEnable = 1;\n"
     "  initChannel.prsEnable     = 1;\n"
     "  initChannel.prsSel        = dacPRSSELCh0;\n",
     "  initChannel.prsSel        = dacPRSSELCh5;\n"},
};

TEST_F(DacTest, ChannelLinesWriteOnlyWhatChanges)
{
    for (const ChannelCase &c : channelCases) {
        SCOPED_TRACE(c.what);
        open();
        store("ch0.enable", c.ch0Enable);
        store("ch0.refreshEnable", c.ch0Refresh);
        store("ch0.prsSel", c.ch0Prs);
        store("ch1.enable", c.ch1Enable);
        store("ch1.refreshEnable", c.ch1Refresh);
        store("ch1.prsSel", c.ch1Prs);
        const QString text = body();
        // Starts at the newline of the blank line ahead of the declaration, so the init lines,
        // which do not depend on the channel values, stay out of the comparison.
        const int channels = text.indexOf(QLatin1String("\n  DAC_InitChannel_TypeDef"));
        // Stops before mid() is given -1, which would not mark the start of the channel part.
        ASSERT_GE(channels, 0);
        EXPECT_EQ(text.mid(channels),
                  QStringLiteral("\n  DAC_InitChannel_TypeDef initChannel = DAC_INITCHANNEL_DEFAULT;\n"
                                 "\n") +
                      QLatin1String(c.channel0) +
                      QStringLiteral("  DAC_InitChannel(DAC0, &initChannel, 0);\n"
                                     "\n") +
                      QLatin1String(c.channel1) + QStringLiteral("  DAC_InitChannel(DAC0, &initChannel, 1);\n"));
    }
}

TEST_F(DacTest, UntouchedEditorChangesNoBody)
{
    // Non-default values are stored first, so an editor that reset them to its defaults would show
    // up in the text.
    store("convMode", "dacConvModeSampleHold");
    store("ch1.prsSel", "dacPRSSELCh4");
    const std::string before = generated(m_project.get());
    const QString bodyBefore = body();
    editor();
    // Closing is part of the check: neither building nor destroying the editor may store anything.
    m_widget.reset();
    EXPECT_EQ(body(), bodyBefore);
    // Compares the code generated for the project as well, which would catch a change outside the
    // DAC's own body.
    EXPECT_EQ(generated(m_project.get()), before);
}

TEST_F(DacTest, EditedValuesTravelThroughTheProjectFile)
{
    // The folder and the saved project in it are removed when this object goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("dac.zdc"));
    open();
    m_project->getModuleConfig("DAC0")->setEnabled(true);
    editor();
    // Sample/hold comes first so that the refresh settings edited below are enabled, as they would
    // be for a user.
    choose(p("convMode"), "dacConvModeSampleHold");
    choose(p("refresh"), "dacRefresh16");
    choose(p("prescale"), "3");
    tick("ch0ResetPre", true);
    tick("ch1.enable", true);
    tick("ch1.refreshEnable", true);
    choose(p("ch0.prsSel"), "dacPRSSELCh6");
    const std::string text = generated(m_project.get());
    // Proves that an edited value reached the generated text, so the final comparison cannot pass
    // on output that lacks the DAC settings.
    EXPECT_NE(text.find("  initChannel.prsSel        = dacPRSSELCh6;\n"), std::string::npos);
    saveChipConfig(file, m_project.get());
    // Editor first, then the project it belongs to. With both gone, the loaded project can only
    // get its values from the file.
    m_widget.reset();
    m_project.reset();

    std::unique_ptr<ChipConfig> loaded(loadChipConfig(file));
    ASSERT_NE(loaded, nullptr);
    // Equal text shows that the edits survived saving and loading, without comparing the settings
    // one by one.
    EXPECT_EQ(generated(loaded.get()), text);
}

} // namespace
