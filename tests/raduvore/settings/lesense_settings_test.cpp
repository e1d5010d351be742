// The LESENSE logic's settings: the core table, the channel and pin records and their order.

#include "lesense_fixture.h"

#include "raduvore/logic/framework/customlogicregistry.h"

#include <QStringList>

using namespace chip_config;
using lesense_fixture::LesenseTest;

namespace {

// One expected core setting. A row has no index of its own: its position in the table is the
// position of the setting in parameters().
struct CoreSetting
{
    // Also serves as the test name, so it has to stay free of dots and other punctuation.
    const char *key;
    const char *label;
    const char *type;
    // Values are compared as text for every type, so a bool is "0" or "1" and a number is written
    // in decimal.
    const char *defaultValue;
    // "min-max" for numbers, else empty.
    const char *range;
    // "value=text" entries separated by '|'; "PRS" for the eight PRS channel options.
    const char *options;
    // Compared in full with what the setting returns, so a changed word or blank in a help text
    // fails its row.
    const char *tooltip;
    // Whether the setting announces its changes; among the core settings this is expected of
    // seven.
    bool notifies;
};

[[maybe_unused]] void PrintTo(const CoreSetting &s, std::ostream *out) { *out << s.key; }

// The value is the power of two to divide by: 3 stands for 8 and 7 for 128. The HF timer has its
// own shorter list in the table, which ends at 3.
const char prescalers[] = "0=None|1=/2|2=/4|3=/8|4=/16|5=/32|6=/64|7=/128";
// Shared by the rows of both DAC channels, as are the output modes below, so the two channels
// can't drift apart in what is expected.
const char convModes[] = "lesenseDACConvModeDisable=Do not touch|lesenseDACConvModeContinuous=Continuous|"
                         "lesenseDACConvModeSampleHold=Sample/hold|lesenseDACConvModeSampleOff=Sample/off";
const char outModes[] = "lesenseDACOutModeDisable=Do not touch|lesenseDACOutModePin=Pin|"
                        "lesenseDACOutModeADCACMP=ADC, ACMP|lesenseDACOutModePinADCACMP=Pin, ADC and ACMP";
// Shared by the rows for ACMP0 and ACMP1. The default of both is the last entry.
const char acmpModes[] = "lesenseACMPModeDisable=Do not touch|lesenseACMPModeMux=Input mux|"
                         "lesenseACMPModeMuxThres=Input mux and VDD scaling";

// The rows must stand in the order in which the logic creates its settings, since the test pairs
// them by index. A row added or moved in the middle shifts all that follow. The blank after
// lesenseBufTrigFull is part of the value and must not be trimmed.
const CoreSetting coreSettings[] = {
    {"scanStart", "Scan start mode", "enum", "lesenseScanStartPeriodic", "",
     "lesenseScanStartPeriodic=Counter overflow|lesenseScanStartOneShot=Manual|lesenseScanStartPRS=PRS",
     "Determines how a scan of the inputs is started", true},
    {"pcTop", "Counter top", "int", "255", "0-255", "",
     "The top value of the period counter (0-255, used when the scan is triggered by counter overflow)", false},
    {"pcPresc", "Counter prescaling", "enum", "0", "", prescalers,
     "Prescaling of the period counter clock frequency (divides LFACLK lesense)", false},
    {"prsSel", "PRS source", "enum", "lesensePRSCh0", "", "PRS",
     "PRS source for scan start (if scan start mode is set to PRS)", false},
    {"scanConfSel", "Scan configuration", "enum", "lesenseScanConfDirMap", "",
     "lesenseScanConfDirMap=Direct|lesenseScanConfInvMap=Invert|lesenseScanConfToggle=Toggle|"
     "lesenseScanConfDecDef=Decoder-defined",
     "Determines how channel configuration registers are mapped to channels", false},
    {"invACMP0", "Invert ACMP0 output", "bool", "0", "", "",
     "Inverts the output of ACMP0 when it reaches LESENSE. ACMP0 is used for channels 0 to 7", false},
    {"invACMP1", "Invert ACMP1 output", "bool", "0", "", "",
     "Inverts the output of ACMP1 when it reaches LESENSE. ACMP1 is used for channels 8 to 15", false},
    {"dualSample", "Sample ACMPs simultaneously", "bool", "0", "", "",
     "Check to sample the ACMPs in parallel by reading the same channel on both. This can be used to speed up "
     "sample interaction",
     false},
    {"storeScanRes", "Store to result buffer", "bool", "1", "", "", "Enable to write scan results to the result buffer",
     true},
    {"bufOverWr", "Overwrite result buffer", "bool", "1", "", "",
     "When set, LESENSE will overwrite unfetched data if the result buffer is full", false},
    {"bufTrigLevel", "Trigger level for interrupt and DMA", "enum", "lesenseBufTrigHalf", "",
     "lesenseBufTrigHalf=Result buffer half full|lesenseBufTrigFull =Result buffer full",
     "Choose when LESENSE should notify that there is data in the result buffer", false},
    {"wakeupOnDMA", "DMA wakeup from EM2", "enum", "lesenseDMAWakeUpDisable", "",
     "lesenseDMAWakeUpDisable=No|lesenseDMAWakeUpBufValid=On valid data in result buffer|"
     "lesenseDMAWakeUpBufLevel=On buffer level trigger",
     "Determines if the system should wake up when there is unread result data", false},
    {"biasMode", "Bias mode", "enum", "lesenseBiasModeDontTouch", "",
     "lesenseBiasModeDutyCycle=Duty cycle|lesenseBiasModeHighAcc=High accuracy mode|"
     "lesenseBiasModeDontTouch=Do not touch",
     "Controls the bias module used by the ACMPs and the DAC (this can be used to save energy at the cost of "
     "accuracy)",
     false},
    {"debugRun", "Keep running in debug mode", "bool", "1", "", "", "Behaviour in debug mode", false},
    {"startDelay", "Sensor interaction delay (LF cycles)", "int", "0", "0-3", "",
     "Delay before sensor measurement begins (0-3, can be used to allow other modules to stabilize)", true},
    {"lfPresc", "LF timer prescaling", "enum", "0", "", prescalers,
     "Prescaling of the LF timer (divides LFACLK lesense)", false},
    {"auxPresc", "HF timer prescaling", "enum", "0", "", "0=None|1=/2|2=/4|3=/8",
     "Prescaling of the HF timer (divides AUXHFRCO)", false},
    {"dacCh0Data", "DAC channel 0 data control", "enum", "lesenseDACIfData", "",
     "lesenseDACIfData=Defined by DAC_CH0DATA|lesenseACMPThres=Defined by channel", "Source of DAC input", true},
    {"dacCh0ConvMode", "DAC channel 0 conversion mode", "enum", "lesenseDACConvModeDisable", "", convModes,
     "Overrides DAC conversion mode", false},
    {"dacCh0OutMode", "DAC channel 0 output", "enum", "lesenseDACOutModeDisable", "", outModes, "Overrides DAC output",
     false},
    {"dacCh1Data", "DAC channel 1 data control", "enum", "lesenseDACIfData", "",
     "lesenseDACIfData=Defined by DAC_CH1DATA|lesenseACMPThres=Defined by channel", "Source of DAC input", true},
    {"dacCh1ConvMode", "DAC channel 1 conversion mode", "enum", "lesenseDACConvModeDisable", "", convModes,
     "Overrides DAC conversion mode", false},
    {"dacCh1OutMode", "DAC channel 1 output", "enum", "lesenseDACOutModeDisable", "", outModes, "Overrides DAC output",
     false},
    {"dacPresc", "DAC prescaling factor", "int", "1", "1-32", "",
     "Prescaler for the clock that LESENSE uses to control the DAC (1-32, divides AUXHFRCO)", false},
    {"dacRef", "DAC reference", "enum", "lesenseDACRefVdd", "", "lesenseDACRefVdd=VDD|lesenseDACRefBandGap=Bandgap",
     "Should be set depending on how the DAC is configured", false},
    {"acmp0Mode", "ACMP0 mode", "enum", "lesenseACMPModeMuxThres", "", acmpModes,
     "Determines what LESENSE can control in the ACMP", false},
    {"acmp1Mode", "ACMP1 mode", "enum", "lesenseACMPModeMuxThres", "", acmpModes,
     "Determines what LESENSE can control in the ACMP", false},
    {"warmupMode", "ACMPs and DAC in idle mode", "enum", "lesenseWarmupModeKeepWarm", "",
     "lesenseWarmupModeNormal=Shut down|lesenseWarmupModeACMP=ACMP powered up|lesenseWarmupModeDAC=DAC powered "
     "up|lesenseWarmupModeKeepWarm=Both powered up",
     "Tune power consumption between scans", false},
    {"decInput", "Input", "enum", "lesenseDecInputSensorSt", "",
     "lesenseDecInputSensorSt=Decoder register|lesenseDecInputPRS=PRS channels", "Input of the state decoder", true},
    {"prsChSel0", "PRS channel for bit 0", "enum", "lesensePRSCh0", "", "PRS", "PRS channel for bit 0 of the input",
     false},
    {"prsChSel1", "PRS channel for bit 1", "enum", "lesensePRSCh1", "", "PRS", "PRS channel for bit 1 of the input",
     false},
    {"prsChSel2", "PRS channel for bit 2", "enum", "lesensePRSCh2", "", "PRS", "PRS channel for bit 2 of the input",
     false},
    {"prsChSel3", "PRS channel for bit 3", "enum", "lesensePRSCh3", "", "PRS", "PRS channel for bit 3 of the input",
     false},
    {"initState", "Initial state", "int", "0", "0-15", "", "Starting state of the decoder (0-15)", false},
    {"chkState", "Check present state", "bool", "0", "", "",
     "Sets an interrupt flag if the state has changed but no valid transition can be found", false},
    {"intMap", "Interrupt on transition", "bool", "1", "", "",
     "When set, a transition from state x will set interrupt flag CHx", false},
    {"hystPRS0", "Enable hysteresis for PRS channel 0", "bool", "1", "", "",
     "Prevent output on PRS channel 0 if a type A transition occurs after a type B transition", false},
    {"hystPRS1", "Enable hysteresis for PRS channel 1", "bool", "1", "", "",
     "Prevent output on PRS channel 1 if a type A transition occurs after a type B transition", false},
    {"hystPRS2", "Enable hysteresis for PRS channel 2", "bool", "1", "", "",
     "Prevent output on PRS channel 2 if a type A transition occurs after a type B transition", false},
    {"hystIRQ", "Enable hysteresis for interrupts", "bool", "1", "", "",
     "Prevent transition interrupt if a type A transition occurs after a type B transition", false},
    {"prsCount", "Enable count mode for PSR channels 0 and 1", "bool", "0", "", "",
     "When set, PRS channels 0 and 1 will be used to produce output that can be used by a PCNT to count up or down",
     false},
    {"altExMap", "Mapping", "enum", "lesenseAltExMapACMP", "",
     "lesenseAltExMapALTEX=ALTEX pins|lesenseAltExMapACMP=ACMP pins",
     "When set to ACMP, the alternative pin for a channel is the corresponding pin on the other ACMP. Otherwise, it "
     "is the corresponding ALTEX pin (0 for ch 0 and 8, 1 for ch 1 and 9, etc)",
     true},
};

// Turns the options into the "value=text" form of the tables, joined by '|'. One comparison then
// covers the values, the texts and their order. A setting without options gives an empty string,
// which matches the empty column of its row.
QString optionsText(const Parameter *p)
{
    QStringList entries;
    for (const ParameterOption &option : p->options())
        entries << option.value + QLatin1Char('=') + option.text;
    return entries.join(QLatin1Char('|'));
}

QString expectedOptions(const char *options)
{
    // QLatin1String compares the characters and not the pointers, so the shorthand works wherever
    // the literal is stored. Any other text is taken as the option list itself.
    if (QLatin1String(options) != QLatin1String("PRS"))
        return QString::fromLatin1(options);
    return QStringLiteral("lesensePRSCh0=Channel 0|lesensePRSCh1=Channel 1|lesensePRSCh2=Channel 2|"
                          "lesensePRSCh3=Channel 3|lesensePRSCh4=Channel 4|lesensePRSCh5=Channel 5|"
                          "lesensePRSCh6=Channel 6|lesensePRSCh7=Channel 7");
}

QString rangeText(const Parameter *p)
{
    // Gives for example "0-255", or nothing if both limits are null. If just one limit is missing
    // the dash still appears, so a half-set range doesn't pass for none.
    return p->min().isNull() && p->max().isNull() ? QString() : p->min() + QLatin1Char('-') + p->max();
}

// The parameter is the row's index and not the row, because the test needs the index to find the
// setting as well.
class LesenseCoreSetting : public LesenseTest, public testing::WithParamInterface<int>
{};

TEST_P(LesenseCoreSetting, MatchesItsTableRow)
{
    const int index = GetParam();
    const CoreSetting &row = coreSettings[index];
    // Each test instance makes its own logic with nothing stored, so the value compared below is
    // the default.
    Parameter *p = logic()->parameters().at(index);
    EXPECT_EQ(p->name(), QLatin1String(row.key));
    EXPECT_EQ(p->label(), QLatin1String(row.label));
    EXPECT_EQ(p->type(), QLatin1String(row.type));
    EXPECT_EQ(p->value(), QLatin1String(row.defaultValue));
    EXPECT_EQ(rangeText(p), QLatin1String(row.range));
    EXPECT_EQ(optionsText(p), expectedOptions(row.options));
    EXPECT_EQ(p->tooltip(), QLatin1String(row.tooltip));
    EXPECT_EQ(p->notifies(), row.notifies);
}

// Range leaves out its end, so the indexes run from 0 to 41. The size is taken from the table, and
// a new row gets a test without a change here.
INSTANTIATE_TEST_SUITE_P(Table, LesenseCoreSetting, testing::Range(0, int(std::size(coreSettings))),
                         [](const testing::TestParamInfo<int> &paramInfo) {
                             // Makes a failing row show up under its key, such as scanStart, and
                             // not under a bare number.
                             return coreSettings[paramInfo.param].key;
                         });

TEST_F(LesenseTest, CoreMembersPointAtTheirSettings)
{
    // Pins the number of core settings; the index arithmetic of the record tests starts from the
    // same 42.
    ASSERT_EQ(std::size(coreSettings), 42u);
    LesenseLogic *l = logic();
    const QList<Parameter *> all = l->parameters();
    // Listed in table order, so a member that points at a neighbouring setting is caught by
    // comparing pointers, which a comparison of values could miss.
    const Parameter *members[] = {
        l->m_scanStart,    l->m_pcTop,          l->m_pcPresc,       l->m_prsSel,         l->m_scanConfSel,
        l->m_invACMP0,     l->m_invACMP1,       l->m_dualSample,    l->m_storeScanRes,   l->m_bufOverWr,
        l->m_bufTrigLevel, l->m_wakeupOnDMA,    l->m_biasMode,      l->m_debugRun,       l->m_startDelay,
        l->m_lfPresc,      l->m_auxPresc,       l->m_dacCh0Data,    l->m_dacCh0ConvMode, l->m_dacCh0OutMode,
        l->m_dacCh1Data,   l->m_dacCh1ConvMode, l->m_dacCh1OutMode, l->m_dacPresc,       l->m_dacRef,
        l->m_acmp0Mode,    l->m_acmp1Mode,      l->m_warmupMode,    l->m_decInput,       l->m_prsChSel0,
        l->m_prsChSel1,    l->m_prsChSel2,      l->m_prsChSel3,     l->m_initState,      l->m_chkState,
        l->m_intMap,       l->m_hystPRS0,       l->m_hystPRS1,      l->m_hystPRS2,       l->m_hystIRQ,
        l->m_prsCount,     l->m_altExMap};
    for (size_t i = 0; i < std::size(members); ++i)
        EXPECT_EQ(members[i], all.at(int(i))) << i;
    EXPECT_EQ(l->getCurrentChannel(), 0);
    // The scene comes with the editor. A logic that only generates code has none, so users of the
    // scene must expect null before an editor is built.
    EXPECT_EQ(l->getTimingScene(), nullptr);
}

// One expected setting of a channel record, the same for all 16 channels. This is a type of the
// test; the enumeration of positions with the same name is LesenseLogic::ChannelSetting.
struct ChannelSetting
{
    // The part of the key after the channel prefix: "exTime" stands for "ch0.exTime" up to
    // "ch15.exTime".
    const char *name;
    const char *type;
    const char *label;
    const char *defaultValue;
    const char *range;
    bool notifies;
    // Null means that the logic is expected to give no help text.
    const char *tooltip;
};

// Row k describes position k of a record, so the order has to follow LesenseLogic::ChannelSetting.
// The option lists are left out because two of them vary with the channel; they have a test of
// their own. The 1 for the first two flags holds for each channel as long as no editor has been
// built. The ACMP/DAC parameter has no help text here, as the editor sets it according to the DAC
// data control.
const ChannelSetting channelSettings[] = {
    {"enaScanCh", "bool", "Enable channel", "1", "", false,
     "Enables the scan channel. Only enabled channels will be initialized"},
    {"chConfOwn", "bool", "Use own configuration", "1", "", true,
     "When not checked, channel configuration is copied from the previous channel"},
    {"enaInt", "bool", "Enable interrupts", "1", "", false, "Enables interrupt on the CHx interrupt flag"},
    {"chPinExMode", "enum", "Pin mode in excitation phase", "lesenseChPinExHigh", "", false,
     "GPIO mode for the excitation phase of the scan sequence"},
    {"chPinIdleMode", "enum", "Pin mode in idle phase", "lesenseChPinIdleLow", "", false,
     "GPIO mode in the idle phase"},
    {"useAltEx", "bool", "Alternate excite pin", "0", "", false,
     "If set, the alternative excite pin will be used for excitation"},
    {"shiftRes", "bool", "Result to decoder register", "0", "", false,
     "If set, the result from this channel will be shifted into the decoder register"},
    {"invRes", "bool", "Invert result bit in result register", "0", "", false,
     "If set, the bit stored in the result register will be inverted"},
    {"storeCntRes", "bool", "Result to buffer", "0", "", false,
     "Check to store channel result in the result buffer. Results from individual channels will come before the "
     "result vector"},
    {"exClk", "enum", "Excitation clock", "lesenseClkLF", "", true, "Clock used for excitation and measurement timing"},
    {"sampleClk", "enum", "Sample delay clock", "lesenseClkLF", "", true, "Clock used for timing of sample delay"},
    {"exTime", "int", "Excitation time (cycles)", "4", "1-64", true,
     "Determines how long the pin should be excited (1-64)"},
    {"sampleDelay", "int", "Sample delay (cycles)", "10", "1-128", true, "Determines when sampling ends (1-128)"},
    {"measDelay", "int", "Measure delay (cycles)", "6", "0-127", true, "Determines when sampling starts (0-127)"},
    {"acmpThres", "int", "ACMP/DAC parameter", "0", "0-4095", false, nullptr},
    {"sampleMode", "enum", "Sample mode", "lesenseSampleModeACMP", "", true,
     "Use ACMP output or counter count for comparison"},
    {"intMode", "enum", "Interrupt mode", "lesenseSetIntNone", "", false,
     "Determines when the comparison should generate an interrupt"},
    {"cntThres", "int", "Counter threshold", "255", "0-65535", false,
     "When sample mode is set to 'Counter', determines the threshold for counter comparison (0-65535)"},
    {"compMode", "enum", "Comparison mode", "lesenseCompModeLess", "", false,
     "Determines how the result of the comparison is evaluated. 'Less' evaluates to 1 when the counter value is "
     "less than the threshold or if the ACMP output is 0, depending on the sample mode"},
};

TEST_F(LesenseTest, ListsAllSettingsInCreationOrder)
{
    const QList<Parameter *> all = logic()->parameters();
    // 42 core settings, 16 channels with 19 settings each (304) and 8 pins with 2 each (16) add up
    // to 362.
    ASSERT_EQ(all.size(), 362);
    // The first entry behind the core settings, which occupy 0 to 41.
    EXPECT_EQ(all.at(42)->name(), QStringLiteral("ch0.enaScanCh"));
    EXPECT_EQ(all.at(361)->name(), QStringLiteral("altEx7.alwaysEx"));
    for (int c = 0; c < 16; ++c) {
        for (int k = 0; k < 19; ++k) {
            const ChannelSetting &row = channelSettings[k];
            // Channels follow one another in blocks of 19. For channel 3 and position 11 this is
            // 42 + 57 + 11 = 110, "ch3.exTime"; the last one, channel 15 at position 18, is at
            // 345.
            Parameter *p = all.at(42 + 19 * c + k);
            // Names the setting in failure messages, which would otherwise point to the same lines
            // for all 304 combinations.
            SCOPED_TRACE(p->name().toStdString());
            // The list and the record must hold the same object, not two settings with equal
            // contents.
            EXPECT_EQ(p, logic()->getChannelParams()[size_t(c)][size_t(k)]);
            EXPECT_EQ(p->name(), QStringLiteral("ch%1.").arg(c) + QLatin1String(row.name));
            EXPECT_EQ(p->type(), QLatin1String(row.type));
            EXPECT_EQ(p->label(), QLatin1String(row.label));
            EXPECT_EQ(p->value(), QLatin1String(row.defaultValue));
            EXPECT_EQ(rangeText(p), QLatin1String(row.range));
            EXPECT_EQ(p->notifies(), row.notifies);
            // The null has to be sorted out before a string is made from it, and the empty help
            // text is then checked in its own right.
            if (row.tooltip) {
                EXPECT_EQ(p->tooltip(), QLatin1String(row.tooltip));
            } else {
                EXPECT_TRUE(p->tooltip().isEmpty());
            }
        }
    }
    for (int pin = 0; pin < 8; ++pin) {
        // Pins start at 42 + 304 = 346 and take two entries each, the idle mode first. Pin 7
        // therefore has 360 and 361, the last two of the list.
        Parameter *idle = all.at(346 + 2 * pin);
        Parameter *always = all.at(347 + 2 * pin);
        EXPECT_EQ(idle, logic()->getAltExParams()[size_t(pin)][0]);
        EXPECT_EQ(always, logic()->getAltExParams()[size_t(pin)][1]);
        EXPECT_EQ(idle->name(), QStringLiteral("altEx%1.idleConf").arg(pin));
        EXPECT_EQ(idle->label(), QStringLiteral("In idle phase"));
        EXPECT_EQ(idle->value(), QStringLiteral("lesenseAltExPinIdleDis"));
        // Disabled comes first in the list and is also the default checked above, so an untouched
        // pin isn't driven in the idle phase.
        EXPECT_EQ(
            optionsText(idle),
            QStringLiteral("lesenseAltExPinIdleDis=Disabled|lesenseAltExPinIdleHigh=High|lesenseAltExPinIdleLow=Low"));
        EXPECT_EQ(idle->tooltip(), QStringLiteral("Pin mode in idle phase"));
        EXPECT_EQ(always->name(), QStringLiteral("altEx%1.alwaysEx").arg(pin));
        EXPECT_EQ(always->type(), QStringLiteral("bool"));
        EXPECT_EQ(always->label(), QStringLiteral("Excite on all channels"));
        EXPECT_EQ(always->value(), QStringLiteral("0"));
        EXPECT_EQ(always->tooltip(), QStringLiteral("Excite the pin on any channel that uses alternative excitation"));
        // Neither setting of a pin announces its changes; in the pin group only the mapping does,
        // and that is a core setting.
        EXPECT_FALSE(idle->notifies() || always->notifies());
    }
}

TEST_F(LesenseTest, ChannelNumbersInKeysTakeTheDigitsTheyNeed)
{
    // Keys are built without padding. The step from 9 to 10 is where a fixed width would show, and
    // since values are stored under these keys, a different form would no longer find them.
    EXPECT_EQ(channel(9, LesenseLogic::ExTime)->name(), QStringLiteral("ch9.exTime"));
    EXPECT_EQ(channel(10, LesenseLogic::ExTime)->name(), QStringLiteral("ch10.exTime"));
    EXPECT_EQ(channel(15, LesenseLogic::CompMode)->name(), QStringLiteral("ch15.compMode"));
}

TEST_F(LesenseTest, SevenCoreAndSevenChannelSettingsNotify)
{
    QStringList core, perChannel;
    for (Parameter *p : logic()->parameters()) {
        if (!p->notifies())
            continue;
        // Only channel and pin keys contain a dot, so a key without one is a core setting.
        if (!p->name().contains(QLatin1Char('.')))
            core << p->name();
        else if (p->name().startsWith(QLatin1String("ch3.")))
            perChannel << p->name().mid(4);
        else {
            // What remains are the notifying settings of the other 15 channels. A pin setting that
            // notified would land here and fail, because "altEx" doesn't begin with "ch".
            EXPECT_TRUE(p->name().startsWith(QLatin1String("ch"))) << p->name().toStdString();
        }
    }
    // The lists are compared in creation order, so the order of the names matters too.
    EXPECT_EQ(core, QStringList({"scanStart", "storeScanRes", "startDelay", "dacCh0Data", "dacCh1Data", "decInput",
                                 "altExMap"}));
    // Channel 3 stands for all channels: the test for creation order already compares the flag on
    // each of them. The prefix "ch3." is four characters long and has been cut off.
    EXPECT_EQ(perChannel,
              QStringList({"chConfOwn", "exClk", "sampleClk", "exTime", "sampleDelay", "measDelay", "sampleMode"}));
}

// The pin modes expected for one channel. Channels 0 to 3 and 12 to 15 have extra DAC entries, the
// ones between them don't.
struct ChannelOptions
{
    int channel;
    // The complete list for the excitation phase.
    const char *exModes;
    // Only what follows the three common idle modes. It brings its own leading '|', and is empty
    // if nothing follows.
    const char *idleModes;
};

void PrintTo(const ChannelOptions &c, std::ostream *out) { *out << "channel " << c.channel; }

// Written out in full, not built from the shorter list below, as the DAC entry adds a third choice
// for the channels at both ends.
const char allExModes[] = "lesenseChPinExHigh=Push-pull driven high|lesenseChPinExLow=Push-pull driven low|"
                          "lesenseChPinExDACOut=DAC output";
const char plainExModes[] = "lesenseChPinExHigh=Push-pull driven high|lesenseChPinExLow=Push-pull driven low";
// Ends without a separator, so that an addition which starts with one, or an empty one, can be
// appended directly.
const char plainIdle[] = "lesenseChPinIdleDis=Disabled|lesenseChPinIdleHigh=Push-pull driven high|"
                         "lesenseChPinIdleLow=Push-pull driven low";

class LesenseChannelOptions : public LesenseTest, public testing::WithParamInterface<ChannelOptions>
{};

TEST_P(LesenseChannelOptions, DependOnTheChannelNumber)
{
    const ChannelOptions &row = GetParam();
    const int n = row.channel;
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::ChPinExMode)), QLatin1String(row.exModes));
    // For channel 0 the joined text ends in "lesenseChPinIdleLow=Push-pull driven
    // low|lesenseChPinIdleDACCh0=DAC CH0"; for channel 4 it stops before the '|'.
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::ChPinIdleMode)),
              QLatin1String(plainIdle) + QLatin1String(row.idleModes));
    // The defaults are the same for all channels, including those with DAC entries.
    EXPECT_EQ(channel(n, LesenseLogic::ChPinExMode)->value(), QStringLiteral("lesenseChPinExHigh"));
    EXPECT_EQ(channel(n, LesenseLogic::ChPinIdleMode)->value(), QStringLiteral("lesenseChPinIdleLow"));
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::ExClk)), QStringLiteral("lesenseClkLF=LF|lesenseClkHF=HF"));
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::SampleClk)), QStringLiteral("lesenseClkLF=LF|lesenseClkHF=HF"));
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::SampleMode)),
              QStringLiteral("lesenseSampleModeCounter=Counter|lesenseSampleModeACMP=ACMP"));
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::IntMode)),
              QStringLiteral("lesenseSetIntNone=No interrupt|lesenseSetIntLevel=When sensor triggers|"
                             "lesenseSetIntPosEdge=Positive edge|lesenseSetIntNegEdge=Negative edge"));
    EXPECT_EQ(optionsText(channel(n, LesenseLogic::CompMode)),
              QStringLiteral("lesenseCompModeLess=Less|lesenseCompModeGreaterOrEq=Greater or equals"));
}

// The channels on both sides of each change: 3 and 4, where the entries of DAC channel 0 end, and
// 11 and 12, where those of DAC channel 1 begin, together with the outermost channels 0 and 15.
INSTANTIATE_TEST_SUITE_P(Channels, LesenseChannelOptions,
                         testing::Values(ChannelOptions{0, allExModes, "|lesenseChPinIdleDACCh0=DAC CH0"},
                                         ChannelOptions{3, allExModes, "|lesenseChPinIdleDACCh0=DAC CH0"},
                                         ChannelOptions{4, plainExModes, ""}, ChannelOptions{11, plainExModes, ""},
                                         ChannelOptions{12, allExModes, "|lesenseChPinIdleDACCh1=DAC CH1"},
                                         ChannelOptions{15, allExModes, "|lesenseChPinIdleDACCh1=DAC CH1"}));

TEST_F(LesenseTest, StoredValuesWinAndAValueWithoutTheBlankMatchesNoOption)
{
    // Must come before the first use of the logic, which takes over stored values when it is made.
    // The text lacks the blank that the real option value ends with.
    store("bufTrigLevel", "lesenseBufTrigFull");
    store("pcPresc", "7");
    Parameter *trig = param(QStringLiteral("bufTrigLevel"));
    // The stored text is kept as it is. It is neither completed with the blank nor replaced by the
    // default lesenseBufTrigHalf.
    EXPECT_EQ(trig->value(), QStringLiteral("lesenseBufTrigFull"));
    bool matches = false;
    for (const ParameterOption &option : trig->options())
        matches = matches || option.value == trig->value();
    // Code that looks up the current option of an enum therefore has to cope with finding none.
    EXPECT_FALSE(matches);
    // A stored value that is among the options is taken over in the same way, in place of the
    // default 0.
    EXPECT_EQ(param(QStringLiteral("pcPresc"))->value(), QStringLiteral("7"));
}

TEST_F(LesenseTest, TheRegistryMakesNoLogicForIt)
{
    // Both lookups give null for a LESENSE configuration, which is why the fixture constructs
    // LesenseLogic itself and hands it to the adaptor.
    EXPECT_EQ(createCustomLogic(nullptr, m_config), nullptr);
    EXPECT_EQ(customLogicFor(nullptr, m_config), nullptr);
}

} // namespace
