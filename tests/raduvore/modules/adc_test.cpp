// The ADC logic: settings, channel options by location, the panel's mode boxes and the setup body.

#include "groupbox.h"
#include "modules_fixture.h"

#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/adclogic.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QGroupBox>

#include <gtest/gtest.h>

using namespace chip_config;
using namespace modules_fixture;

namespace {

// The part that all tests here open except the last one, which needs a different set of channels.
const char bp[] = "UVK32BP100F32";

// Adds two helpers to the shared module fixture. A test opens a module first, builds its panel
// when it needs editors or mode boxes, and then compares the generated body with the expected
// text.
class Adc : public ModuleTest, public testing::Test
{
protected:
    // Keeps the options in their own order, so comparing the result with a list checks the order
    // as well as the contents.
    QStringList inputOptions()
    {
        QStringList values;
        for (const ParameterOption &option : parameter("singleMode_input")->options())
            values << option.value;
        return values;
    }
    // Searches the current panel, so panel() has to run before this, and a box obtained from an
    // earlier panel must not be used after the next panel() call.
    QGroupBox *box(const char *title) { return zktest::groupBox(m_widget.get(), QString::fromLatin1(title)); }
};

// The inputs that need no pin. They are offered at every location tested below, after the single
// channels and before the differential pairs, and the first of them becomes the default when no
// channel is left.
const QStringList internalInputs{"adcSingleInpTemp",     "adcSingleInpVDDDiv3", "adcSingleInpVDD",    "adcSingleInpVSS",
                                 "adcSingleInpVrefDiv2", "adcSingleInpDACOut0", "adcSingleInpDACOut1"};

// Seven settings stand alone and six are repeated for each of the two modes: 7 + 2 * 6 = 19.
TEST_F(Adc, NineteenSettings)
{
    open(bp, "ADC0");
    // Option lists are flat, with each value followed by its label. The PRS list starts with its
    // None entry, ahead of the channels added below.
    std::vector<const char *> ovs, acq, prs{"adcPRSSELNone", "None"}, input;
    // Owns the texts built at run time, because the rows hold plain char pointers into them and do
    // not keep the strings alive.
    static std::vector<std::string> texts;
    texts.clear();
    // The vector must not grow past this while rows are in use. A reallocation moves the strings,
    // and a short string usually stores its characters inside the object, so pointers handed out
    // earlier would dangle. The test keeps 86 texts: 74 for the options and 12 setting names.
    // Raise the number if more than 200 are ever needed.
    texts.reserve(200);
    auto keep = [](const std::string &s) {
        texts.push_back(s);
        return texts.back().c_str();
    };
    // Powers of two from 2 << 0 = 2 to 2 << 11 = 4096, so the pairs run from adcOvsRateSel2 with
    // "2x" to adcOvsRateSel4096 with "4096x".
    for (int i = 0; i < 12; ++i)
        ovs.insert(ovs.end(), {keep("adcOvsRateSel" + std::to_string(2 << i)), keep(std::to_string(2 << i) + "x")});
    // Starts one power lower than the rates above: 1 << 0 = 1 up to 1 << 8 = 256, and the label is
    // the bare number.
    for (int i = 0; i < 9; ++i)
        acq.insert(acq.end(), {keep("adcAcqTime" + std::to_string(1 << i)), keep(std::to_string(1 << i))});
    for (int c = 0; c < 8; ++c)
        prs.insert(prs.end(), {keep("adcPRSSELCh" + std::to_string(c)), keep("Channel " + std::to_string(c))});
    for (int c = 0; c < 8; ++c)
        input.insert(input.end(), {keep("adcSingleInpCh" + std::to_string(c)), keep("Channel " + std::to_string(c))});
    // The internal inputs and the pairs come after the eight channels, the same order that the
    // location test expects. The diff_ prefix marks a pair in the setting's value and does not
    // appear in the generated code.
    input.insert(input.end(), {"adcSingleInpTemp",        "Temperature reference",
                               "adcSingleInpVDDDiv3",     "VDD/3",
                               "adcSingleInpVDD",         "VDD",
                               "adcSingleInpVSS",         "VSS",
                               "adcSingleInpVrefDiv2",    "VREF/2",
                               "adcSingleInpDACOut0",     "DAC0 output 0",
                               "adcSingleInpDACOut1",     "DAC0 output 1",
                               "diff_adcSingleInpCh0Ch1", "(Diff) Channels 0/1",
                               "diff_adcSingleInpCh2Ch3", "(Diff) Channels 2/3",
                               "diff_adcSingleInpCh4Ch5", "(Diff) Channels 4/5",
                               "diff_adcSingleInpCh6Ch7", "(Diff) Channels 6/7"});
    // The prescale row alone carries a lower and an upper limit at its end; like the defaults,
    // they are texts and not numbers.
    std::vector<SettingRow> rows = {
        {"ovsRateSel", "Oversampling", "enum", "adcOvsRateSel2",
         "Samples per conversion result (in order to have any effect, oversampling must be enabled for single sample "
         "or scan mode)",
         false, ovs},
        {"lpfMode",
         "Low pass filter mode",
         "enum",
         "adcLPFilterBypass",
         "Run the input signal through an internal filter (more details can be found in the datasheet)",
         false,
         {"adcLPFilterBypass", "None", "adcLPFilterRC", "On-chip RC filter", "adcLPFilterDeCap",
          "On-chip decoupling capacitor"}},
        {"warmUpMode",
         "Warmup mode",
         "enum",
         "adcWarmupNormal",
         "Reduce warm-up time at the cost of power consumption",
         false,
         {"adcWarmupNormal", "Shut down after each conversion", "adcWarmupFastBG", "Do not warm-up bandgap references",
          "adcWarmupKeepScanRefWarm", "Keep scan reference warm", "adcWarmupKeepADCWarm",
          "Keep ADC and scan reference warm"}},
        {"prescale",
         "ADC frequency (Hz)",
         "int",
         "7000000",
         "Desired ADC frequency (will be automatically adjusted to be within valid range according to the reference "
         "manual)",
         false,
         {},
         "32000",
         "13000000"},
        {"tailgate",
         "Conversion tailgating",
         "bool",
         "0",
         "Makes sure a single sample does not delay the periodic scan sequence",
         false,
         {}},
        {"singleMode_input", "Input", "enum", "adcSingleInpCh0",
         "Single sample input (make sure the corresponding signals are enabled as well)", false, input},
        {"scanMode_diff",
         "Input mode",
         "enum",
         "single",
         "Determines whether differential input should be used. The actual inputs are determined by which signals are "
         "enabled",
         false,
         {"single", "Singe-ended", "diff", "Differential"}},
    };
    // Mode 0 is single sample and mode 1 is scan. Both have the same six settings, told apart only
    // by the prefix ch0. or ch1.
    for (int mode = 0; mode < 2; ++mode) {
        const std::string prefix = "ch" + std::to_string(mode) + ".";
        // The prefix dies at the end of each pass while the row lives on until the comparison, so
        // the joined name has to go through keep().
        rows.push_back({keep(prefix + "prsSel"), "PRS input", "enum", "adcPRSSELNone",
                        "Trigger conversions by the selected PRS channel", false, prs});
        rows.push_back({keep(prefix + "acqTime"), "Acquisition time (ADC clock cycles)", "enum", "adcAcqTime1",
                        "Determines how long the input should be sampled", false, acq});
        rows.push_back({keep(prefix + "reference"),
                        "Reference",
                        "enum",
                        "adcRef1V25",
                        "Reference voltage should be above the maximum expected measured voltage",
                        false,
                        {"adcRef1V25", "Internal 1.25V", "adcRef2V5", "Internal 2.5V", "adcRefVDD", "Buffered VDD",
                         "adcRef5VDIFF", "Internal differential 5V", "adcRefExtSingle", "External from pin 6",
                         "adcRef2xExtDiff", "External diff pin 6/7", "adcRef2xVDD", "Unbuffered 2xVDD"}});
        // The Oversampling choice is what enables the separate rate setting; the panel test below
        // follows that link.
        rows.push_back(
            {keep(prefix + "resolution"),
             "Resolution",
             "enum",
             "adcRes12Bit",
             "Conversion accuracy (lower resolution gives higher conversion speed)",
             true,
             {"adcRes12Bit", "12 bit", "adcRes8Bit", "8 bit", "adcRes6Bit", "6 bit", "adcResOVS", "Oversampling"}});
        rows.push_back({keep(prefix + "leftAdjust"),
                        "Left-adjust result",
                        "bool",
                        "0",
                        "Check to left-adjust the result so that the MSB is always placed on bit 15",
                        false,
                        {}});
        rows.push_back({keep(prefix + "rep"),
                        "Continuous conversion",
                        "bool",
                        "0",
                        "When checked, the conversion will run continuously once started until it is explicitly "
                        "stopped",
                        false,
                        {}});
    }
    expectSettings(logic(), rows);
    EXPECT_EQ(parameter("prescale")->min(), "32000");
    EXPECT_EQ(parameter("prescale")->max(), "13000000");
}

// What one location should offer: the single channels, the differential pairs, and the input
// selected before anything is edited.
struct LocationCase
{
    int location;
    QStringList channels;
    QStringList pairs;
    const char *defaultInput;
};

// Opens the ADC at several locations and checks which inputs it offers. In every case the selected
// input is the first one offered: a channel if there is one, otherwise an internal input.
TEST_F(Adc, InputOptionsFollowTheLocation)
{
    // A pair does not need both of its channels among the single inputs: at location 3 channel 7
    // is not offered alone, yet the pair 6/7 is.
    const LocationCase cases[] = {
        {1,
         {"adcSingleInpCh4", "adcSingleInpCh5", "adcSingleInpCh6", "adcSingleInpCh7"},
         {"diff_adcSingleInpCh4Ch5", "diff_adcSingleInpCh6Ch7"},
         "adcSingleInpCh4"},
        {2, {"adcSingleInpCh6", "adcSingleInpCh7"}, {"diff_adcSingleInpCh6Ch7"}, "adcSingleInpCh6"},
        {3,
         {"adcSingleInpCh0", "adcSingleInpCh1", "adcSingleInpCh2", "adcSingleInpCh3", "adcSingleInpCh4",
          "adcSingleInpCh5", "adcSingleInpCh6"},
         {"diff_adcSingleInpCh0Ch1", "diff_adcSingleInpCh2Ch3", "diff_adcSingleInpCh4Ch5", "diff_adcSingleInpCh6Ch7"},
         "adcSingleInpCh0"},
        // No channel on a pin: the first internal input, so the code never writes an empty input.
        {4, {}, {}, "adcSingleInpTemp"},
    };
    for (const LocationCase &c : cases) {
        SCOPED_TRACE(c.location);
        open(bp, "ADC0", c.location);
        // Compared as one list, so an input in the wrong group fails just as a missing one does.
        EXPECT_EQ(inputOptions(), c.channels + internalInputs + c.pairs);
        EXPECT_EQ(parameter("singleMode_input")->value(), QLatin1String(c.defaultInput));
    }
    // Opened again for the generated code, so that these checks do not depend on which case the
    // loop ended with.
    open(bp, "ADC0", 4);
    EXPECT_TRUE(body().isEmpty() == false);
    panel();
    // The input line belongs to the single sample block, which is written only while this box is
    // checked.
    box("Single sample mode")->setChecked(true);
    EXPECT_TRUE(body().contains("  initSingle.input      = adcSingleInpTemp;\n"));
}

TEST_F(Adc, PanelBoxesAndOversamplingRule)
{
    open(bp, "ADC0");
    panel();
    // The order of the editors in each box is part of the expectation, not just their presence.
    EXPECT_EQ(editorOrder(m_widget.get(), "Settings"),
              QStringList({"ovsRateSel", "lpfMode", "warmUpMode", "prescale", "tailgate"}));
    // The input setting has no ch0. prefix but still sits among the single sample editors; the
    // input mode has the same place in the scan box.
    EXPECT_EQ(editorOrder(m_widget.get(), "Single sample mode"),
              QStringList({"ch0.prsSel", "ch0.acqTime", "ch0.reference", "ch0.resolution", "singleMode_input",
                           "ch0.leftAdjust", "ch0.rep"}));
    EXPECT_EQ(editorOrder(m_widget.get(), "Scan mode"),
              QStringList({"ch1.prsSel", "ch1.acqTime", "ch1.reference", "ch1.resolution", "scanMode_diff",
                           "ch1.leftAdjust", "ch1.rep"}));
    for (const char *title : {"Single sample mode", "Scan mode"}) {
        QGroupBox *b = box(title);
        EXPECT_TRUE(b->isCheckable());
        EXPECT_FALSE(b->isChecked());
        // An unchecked QGroupBox disables its children, so one editor in each box is enough to
        // show that the mode is off. The title is turned into a std::string because comparing two
        // char pointers would compare addresses.
        EXPECT_FALSE(parameter(std::string(title) == "Scan mode" ? "ch1.rep" : "ch0.rep")->widget()->isEnabled());
    }
    EXPECT_EQ(box("Single sample mode")->toolTip(), "Check to generate initialization code for single sample mode");
    EXPECT_EQ(box("Scan mode")->toolTip(), "Check to generate initialization code for scan mode");

    // Both resolutions start at 12 bit, so no mode uses oversampling yet.
    EXPECT_FALSE(parameter("ovsRateSel")->widget()->isEnabled());
    box("Single sample mode")->setChecked(true);
    box("Scan mode")->setChecked(true);
    // The rate is enabled while at least one of the two modes uses oversampling. First only ch0
    // does, then only ch1 once ch0 goes to 8 bit, so the editor stays enabled. It is disabled when
    // ch1 also leaves oversampling for 6 bit. A rule that looked only at the mode edited last
    // would fail at the second check.
    edit("ch0.resolution", "adcResOVS");
    EXPECT_TRUE(parameter("ovsRateSel")->widget()->isEnabled());
    edit("ch1.resolution", "adcResOVS");
    edit("ch0.resolution", "adcRes8Bit");
    EXPECT_TRUE(parameter("ovsRateSel")->widget()->isEnabled());
    edit("ch1.resolution", "adcRes6Bit");
    EXPECT_FALSE(parameter("ovsRateSel")->widget()->isEnabled());

    // A stored oversampling resolution enables the editor of a new panel at once.
    panel();
    // The stored resolutions are now 8 bit and 6 bit, so this first rebuilt panel starts with the
    // rate disabled.
    EXPECT_FALSE(parameter("ovsRateSel")->widget()->isEnabled());
    // Set on the parameter itself, and checked only after the next panel is built, so the state
    // has to come from the stored value and not from an edit in that panel.
    parameter("ch1.resolution")->setValue("adcResOVS");
    panel();
    EXPECT_TRUE(parameter("ovsRateSel")->widget()->isEnabled());
}

// The whole body when no mode is checked, with every setting at its default. The oversampling rate
// is written even while its editor is disabled. The spaces that line up the equals signs are part
// of the expected text.
const QString generalBlock = "  ADC_Init_TypeDef init = ADC_INIT_DEFAULT;\n"
                             "\n"
                             "  init.ovsRateSel = adcOvsRateSel2;\n"
                             "  init.lpfMode    = adcLPFilterBypass;\n"
                             "  init.warmUpMode = adcWarmupNormal;\n"
                             "  init.timebase   = ADC_TimebaseCalc(0);\n"
                             "  init.prescale   = ADC_PrescaleCalc(7000000, 0);\n"
                             "  init.tailgate   = 0;\n"
                             "\n"
                             "  ADC_Init(ADC0, &init);\n";

// Appended to the general block, hence the leading line break. The default PRS setting is None,
// which is written as two lines: channel 0 as a placeholder in prsSel, and prsEnable 0 to switch
// the trigger off.
const QString singleBlock = "\n"
                            "  /* Initialize a single sample conversion. */\n"
                            "  /* To start a conversion, use ADC_Start(). */\n"
                            "  /* Conversion result can be read with ADC_DataSingleGet(). */\n"
                            "  ADC_InitSingle_TypeDef initSingle = ADC_INITSINGLE_DEFAULT;\n"
                            "\n"
                            "  initSingle.prsSel     = adcPRSSELCh0;\n"
                            "  initSingle.acqTime    = adcAcqTime1;\n"
                            "  initSingle.reference  = adcRef1V25;\n"
                            "  initSingle.resolution = adcRes12Bit;\n"
                            "  initSingle.input      = adcSingleInpCh0;\n"
                            "  initSingle.diff       = 0;\n"
                            "  initSingle.prsEnable  = 0;\n"
                            "  initSingle.leftAdjust = 0;\n"
                            "  initSingle.rep        = 0;\n"
                            "\n"
                            "  ADC_InitSingle(ADC0, &initSingle);\n";

// Builds the expected scan block, with the other settings at their defaults. The input is the
// finished mask expression, or "0" when no channel takes part, and diff is the digit written for
// the input mode.
QString scanBlock(const QString &input, const char *diff)
{
    return QStringLiteral("\n"
                          "  /* Initialize a scan sequence. */\n"
                          "  /* To start a conversion, use ADC_Start(). */\n"
                          "  /* Conversion result can be read with ADC_DataScanGet(). */\n"
                          "  ADC_InitScan_TypeDef initScan = ADC_INITSCAN_DEFAULT;\n"
                          "\n"
                          "  initScan.prsSel     = adcPRSSELCh0;\n"
                          "  initScan.acqTime    = adcAcqTime1;\n"
                          "  initScan.reference  = adcRef1V25;\n"
                          "  initScan.resolution = adcRes12Bit;\n"
                          "  initScan.input      = ") +
           input + QStringLiteral(";\n  initScan.diff       = ") + QLatin1String(diff) +
           QStringLiteral(";\n"
                          "  initScan.prsEnable  = 0;\n"
                          "  initScan.leftAdjust = 0;\n"
                          "  initScan.rep        = 0;\n"
                          "\n"
                          "  ADC_InitScan(ADC0, &initScan);\n");
}

// Follows the body as the mode boxes are checked: the general block is always first, then single
// sample, then scan.
TEST_F(Adc, BodyByModeBoxes)
{
    open(bp, "ADC0");
    // Without a panel there are no boxes to ask, and the result is the same as with a new panel
    // whose boxes are unchecked.
    EXPECT_EQ(body(), generalBlock);
    panel();
    EXPECT_EQ(body(), generalBlock);
    box("Single sample mode")->setChecked(true);
    EXPECT_EQ(body(), generalBlock + singleBlock);
    box("Scan mode")->setChecked(true);
    // No channel signal has been enabled, so the scan mask is 0 although the block itself is
    // written.
    EXPECT_EQ(body(), generalBlock + singleBlock + scanBlock("0", "0"));

    // Each of these two edits changes two lines of the block. Choosing a channel replaces the PRS
    // name and turns prsEnable to 1. Choosing a pair drops the diff_ prefix, giving
    // adcSingleInpCh6Ch7, and turns diff to 1.
    edit("ch0.prsSel", "adcPRSSELCh3");
    edit("singleMode_input", "diff_adcSingleInpCh6Ch7");
    // Works on a copy, because replace() changes the string it is called on. The search texts have
    // to match the padding of the block exactly; one that does not match replaces nothing, and the
    // comparison below then fails.
    const QString single = QString(singleBlock)
                               .replace("= adcPRSSELCh0;", "= adcPRSSELCh3;")
                               .replace("prsEnable  = 0", "prsEnable  = 1")
                               .replace("adcSingleInpCh0;", "adcSingleInpCh6Ch7;")
                               .replace("diff       = 0", "diff       = 1");
    // The scan block stays at its defaults, which shows that edits to ch0 do not reach ch1.
    EXPECT_EQ(body(), generalBlock + single + scanBlock("0", "0"));

    // The boxes are no settings: a reloaded project writes the general block alone.
    EXPECT_EQ(reloadedBody(m_project.get(), "ADC0"), generalBlock);
    // A logic that outlives its panel counts both modes as unchecked.
    m_widget.reset();
    EXPECT_EQ(body(), generalBlock);
}

// The signals to enable, the input mode and the mask expression expected from them.
struct ScanCase
{
    std::vector<const char *> enabled;
    const char *mode;
    const char *input;
};

// The scan input is not a setting of its own; it is put together from the channel signals that are
// enabled.
TEST_F(Adc, ScanInputFromEnabledChannels)
{
    // In single mode each enabled channel gives one mask term, and terms are joined with a bar on
    // a new line. In differential mode a pair counts only when both of its channels are enabled:
    // CH0 to CH3 give CH0CH1 and CH2CH3, while CH1 and CH2 belong to different pairs and leave the
    // mask at 0.
    const ScanCase cases[] = {
        {{"CH0", "CH3"}, "single", "ADC_SCANCTRL_INPUTMASK_CH0\n    | ADC_SCANCTRL_INPUTMASK_CH3"},
        {{"CH0", "CH1", "CH2", "CH3"}, "diff", "ADC_SCANCTRL_INPUTMASK_CH0CH1\n    | ADC_SCANCTRL_INPUTMASK_CH2CH3"},
        {{"CH1", "CH2"}, "diff", "0"},
        {{}, "single", "0"},
        {{}, "diff", "0"},
    };
    for (const ScanCase &c : cases) {
        // Each case needs a newly opened module: CH0 and CH3 left enabled from the second case
        // would complete both pairs in the third, which expects 0.
        open(bp, "ADC0");
        for (const char *name : c.enabled)
            setSignal(name, true);
        panel();
        box("Scan mode")->setChecked(true);
        // Single is already the default, so only the differential cases need an edit.
        if (std::string(c.mode) == "diff")
            edit("scanMode_diff", "diff");
        EXPECT_EQ(body(), generalBlock + scanBlock(c.input, std::string(c.mode) == "diff" ? "1" : "0")) << c.input;
    }
}

// The scan mask is built by asking for channels by name, and this part is here because it does not
// have all of them. An absent channel has to be left out like a disabled one, without an error.
TEST_F(Adc, MissingChannelCountsAsNotEnabled)
{
    open("UVK32BP200F32", "ADC0");
    setSignal("CH4", true);
    setSignal("CH6", true);
    panel();
    box("Scan mode")->setChecked(true);
    // Only the two enabled channels appear, in channel order, and the rest of the body is the same
    // as for the other part.
    EXPECT_EQ(body(), generalBlock + scanBlock("ADC_SCANCTRL_INPUTMASK_CH4\n    | ADC_SCANCTRL_INPUTMASK_CH6", "0"));
}

} // namespace
