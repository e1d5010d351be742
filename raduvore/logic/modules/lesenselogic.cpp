/*
 * Declares the settings of the LESENSE sensor interface and builds their editor, with a tab for
 * each scan channel and a timing diagram. The constructor stores the per-channel and per-pin
 * Parameters in record arrays indexed by position. createWidget makes the editors from them, and
 * parameterChanged carries a change on to dependent editors, help texts or the diagram. Tab
 * switches reach the diagram through currentChannelChanged, which also records the channel in
 * front. The graphics scene belongs to this object and not to the view, so it is replaced whenever
 * a new editor is built.
 */
#include "raduvore/logic/modules/lesenselogic.h"

#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/mytabwidget.h"
#include "raduvore/widgets/packagegraphicsview.h"
#include "util/helptext.h"

#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace chip_config {

// Serves twice in createTimingView: as the scene rectangle and as the smallest size of the visible
// area.
const QSize LesenseLogic::diagramSize(640, 200);

namespace {

// Shorthand for the literals below. fromLatin1 turns each byte into one character, so a literal
// must not contain multi-byte UTF-8 characters.
QString text(const char *latin1) { return QString::fromLatin1(latin1); }

// Offers PRS channels 0 to 7, valued lesensePRSCh0 to lesensePRSCh7. Like the other option helpers
// it hands p back, so it can wrap an addEnum chain in one assignment.
Parameter *addPrsChannelOptions(Parameter *p)
{
    for (int i = 0; i < 8; ++i)
        p->addOption(QStringLiteral("lesensePRSCh%1").arg(i), QStringLiteral("Channel %1").arg(i));
    return p;
}

// last is the highest exponent offered. The value is the exponent and the label the divisor: with
// last = 3 the options are "0" (None), "1" (/2), "2" (/4) and "3" (/8).
Parameter *addPrescalerOptions(Parameter *p, int last)
{
    p->addOption(QStringLiteral("0"), QStringLiteral("None"));
    for (int i = 1; i <= last; ++i)
        p->addOption(QString::number(i), QStringLiteral("/%1").arg(1 << i));
    return p;
}

// Shared by both DAC channels. The disable value is labelled "Do not touch" because it turns off
// the override of the conversion mode, not the converter.
Parameter *addDacConvModeOptions(Parameter *p)
{
    return p->addOption(text("lesenseDACConvModeDisable"), text("Do not touch"))
        ->addOption(text("lesenseDACConvModeContinuous"), text("Continuous"))
        ->addOption(text("lesenseDACConvModeSampleHold"), text("Sample/hold"))
        ->addOption(text("lesenseDACConvModeSampleOff"), text("Sample/off"));
}

// Same pattern as the conversion modes: the first option leaves the output of the DAC as it is
// configured elsewhere.
Parameter *addDacOutModeOptions(Parameter *p)
{
    return p->addOption(text("lesenseDACOutModeDisable"), text("Do not touch"))
        ->addOption(text("lesenseDACOutModePin"), text("Pin"))
        ->addOption(text("lesenseDACOutModeADCACMP"), text("ADC, ACMP"))
        ->addOption(text("lesenseDACOutModePinADCACMP"), text("Pin, ADC and ACMP"));
}

// Shared by ACMP0 and ACMP1. The last option lets LESENSE control the VDD scaling as well as the
// input; it is the default the constructor picks for both.
Parameter *addAcmpModeOptions(Parameter *p)
{
    return p->addOption(text("lesenseACMPModeDisable"), text("Do not touch"))
        ->addOption(text("lesenseACMPModeMux"), text("Input mux"))
        ->addOption(text("lesenseACMPModeMuxThres"), text("Input mux and VDD scaling"));
}

Parameter *addClockOptions(Parameter *p)
{
    return p->addOption(text("lesenseClkLF"), text("LF"))->addOption(text("lesenseClkHF"), text("HF"));
}

// Both limits are inclusive. The Parameter takes them as text, hence the conversion.
Parameter *range(Parameter *p, int min, int max)
{
    return p->setMin(QString::number(min))->setMax(QString::number(max));
}

// A Parameter may have no editor, as before a form is made; the call then has no effect.
void setEditorEnabled(Parameter *p, bool enabled)
{
    if (ParameterWidget *editor = p->widget())
        editor->setEnabled(enabled);
}

// The constructor fills %1 with the PRS channel number, 0 to 2.
const char hystTip[] = "Prevent output on PRS channel %1 if a type A transition occurs after a type B transition";

} // namespace

// Creates the Parameters without making editors. Settings marked with setNotify have a branch in
// parameterChanged, and the channel settings among them are matched there by the ending of their
// key, so a renamed key has to be changed in both places.
LesenseLogic::LesenseLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    // Core configuration.
    m_scanStart = addEnum(text("scanStart"), text("Scan start mode"), text("lesenseScanStartPeriodic"))
                      ->setTooltip(text("Determines how a scan of the inputs is started"))
                      ->setNotify()
                      ->addOption(text("lesenseScanStartPeriodic"), text("Counter overflow"))
                      ->addOption(text("lesenseScanStartOneShot"), text("Manual"))
                      ->addOption(text("lesenseScanStartPRS"), text("PRS"));
    // Editable while scanStart is lesenseScanStartPeriodic, as is the prescaler below; the PRS
    // source after it follows lesenseScanStartPRS instead.
    m_pcTop = range(addInt(text("pcTop"), text("Counter top"), 255)
                        ->setTooltip(text("The top value of the period counter (0-255, used when the scan is "
                                          "triggered by counter overflow)")),
                    0, 255);
    m_pcPresc = addPrescalerOptions(
        addEnum(text("pcPresc"), text("Counter prescaling"), text("0"))
            ->setTooltip(text("Prescaling of the period counter clock frequency (divides LFACLK lesense)")),
        7);
    m_prsSel =
        addPrsChannelOptions(addEnum(text("prsSel"), text("PRS source"), text("lesensePRSCh0"))
                                 ->setTooltip(text("PRS source for scan start (if scan start mode is set to PRS)")));
    m_scanConfSel = addEnum(text("scanConfSel"), text("Scan configuration"), text("lesenseScanConfDirMap"))
                        ->setTooltip(text("Determines how channel configuration registers are mapped to channels"))
                        ->addOption(text("lesenseScanConfDirMap"), text("Direct"))
                        ->addOption(text("lesenseScanConfInvMap"), text("Invert"))
                        ->addOption(text("lesenseScanConfToggle"), text("Toggle"))
                        ->addOption(text("lesenseScanConfDecDef"), text("Decoder-defined"));
    m_invACMP0 = addBool(text("invACMP0"), text("Invert ACMP0 output"), false)
                     ->setTooltip(text("Inverts the output of ACMP0 when it reaches LESENSE. ACMP0 is used for "
                                       "channels 0 to 7"));
    m_invACMP1 = addBool(text("invACMP1"), text("Invert ACMP1 output"), false)
                     ->setTooltip(text("Inverts the output of ACMP1 when it reaches LESENSE. ACMP1 is used for "
                                       "channels 8 to 15"));
    m_dualSample = addBool(text("dualSample"), text("Sample ACMPs simultaneously"), false)
                       ->setTooltip(text("Check to sample the ACMPs in parallel by reading the same channel on both. "
                                         "This can be used to speed up sample interaction"));
    // Switching this off disables the editors of the three settings that follow, which deal with
    // the result buffer.
    m_storeScanRes = addBool(text("storeScanRes"), text("Store to result buffer"), true)
                         ->setTooltip(text("Enable to write scan results to the result buffer"))
                         ->setNotify();
    m_bufOverWr =
        addBool(text("bufOverWr"), text("Overwrite result buffer"), true)
            ->setTooltip(text("When set, LESENSE will overwrite unfetched data if the result buffer is full"));
    // The second value ends in a blank, as the peripheral library has always been written here.
    m_bufTrigLevel =
        addEnum(text("bufTrigLevel"), text("Trigger level for interrupt and DMA"), text("lesenseBufTrigHalf"))
            ->setTooltip(text("Choose when LESENSE should notify that there is data in the result buffer"))
            ->addOption(text("lesenseBufTrigHalf"), text("Result buffer half full"))
            ->addOption(text("lesenseBufTrigFull "), text("Result buffer full"));
    m_wakeupOnDMA = addEnum(text("wakeupOnDMA"), text("DMA wakeup from EM2"), text("lesenseDMAWakeUpDisable"))
                        ->setTooltip(text("Determines if the system should wake up when there is unread result data"))
                        ->addOption(text("lesenseDMAWakeUpDisable"), text("No"))
                        ->addOption(text("lesenseDMAWakeUpBufValid"), text("On valid data in result buffer"))
                        ->addOption(text("lesenseDMAWakeUpBufLevel"), text("On buffer level trigger"));
    m_biasMode = addEnum(text("biasMode"), text("Bias mode"), text("lesenseBiasModeDontTouch"))
                     ->setTooltip(text("Controls the bias module used by the ACMPs and the DAC (this can be used to "
                                       "save energy at the cost of accuracy)"))
                     ->addOption(text("lesenseBiasModeDutyCycle"), text("Duty cycle"))
                     ->addOption(text("lesenseBiasModeHighAcc"), text("High accuracy mode"))
                     ->addOption(text("lesenseBiasModeDontTouch"), text("Do not touch"));
    m_debugRun = addBool(text("debugRun"), text("Keep running in debug mode"), true)
                     ->setTooltip(text("Behaviour in debug mode"));
    // Notifies because a change of the delay has to redraw the timing diagram.
    m_startDelay = range(addInt(text("startDelay"), text("Sensor interaction delay (LF cycles)"), 0)
                             ->setTooltip(text("Delay before sensor measurement begins (0-3, can be used to allow "
                                               "other modules to stabilize)"))
                             ->setNotify(),
                         0, 3);
    m_lfPresc = addPrescalerOptions(addEnum(text("lfPresc"), text("LF timer prescaling"), text("0"))
                                        ->setTooltip(text("Prescaling of the LF timer (divides LFACLK lesense)")),
                                    7);
    // The HF timer goes no further than exponent 3, a divisor of 8, where the LF timer reaches
    // exponent 7, a divisor of 128.
    m_auxPresc = addPrescalerOptions(addEnum(text("auxPresc"), text("HF timer prescaling"), text("0"))
                                         ->setTooltip(text("Prescaling of the HF timer (divides AUXHFRCO)")),
                                     3);

    // Peripheral configuration.
    m_dacCh0Data = addEnum(text("dacCh0Data"), text("DAC channel 0 data control"), text("lesenseDACIfData"))
                       ->setTooltip(text("Source of DAC input"))
                       ->setNotify()
                       ->addOption(text("lesenseDACIfData"), text("Defined by DAC_CH0DATA"))
                       ->addOption(text("lesenseACMPThres"), text("Defined by channel"));
    m_dacCh0ConvMode = addDacConvModeOptions(
        addEnum(text("dacCh0ConvMode"), text("DAC channel 0 conversion mode"), text("lesenseDACConvModeDisable"))
            ->setTooltip(text("Overrides DAC conversion mode")));
    m_dacCh0OutMode = addDacOutModeOptions(
        addEnum(text("dacCh0OutMode"), text("DAC channel 0 output"), text("lesenseDACOutModeDisable"))
            ->setTooltip(text("Overrides DAC output")));
    // Its value selects the help text of acmpThres on channels 8 to 15, as dacCh0Data does for
    // channels 0 to 7.
    m_dacCh1Data = addEnum(text("dacCh1Data"), text("DAC channel 1 data control"), text("lesenseDACIfData"))
                       ->setTooltip(text("Source of DAC input"))
                       ->setNotify()
                       ->addOption(text("lesenseDACIfData"), text("Defined by DAC_CH1DATA"))
                       ->addOption(text("lesenseACMPThres"), text("Defined by channel"));
    m_dacCh1ConvMode = addDacConvModeOptions(
        addEnum(text("dacCh1ConvMode"), text("DAC channel 1 conversion mode"), text("lesenseDACConvModeDisable"))
            ->setTooltip(text("Overrides DAC conversion mode")));
    m_dacCh1OutMode = addDacOutModeOptions(
        addEnum(text("dacCh1OutMode"), text("DAC channel 1 output"), text("lesenseDACOutModeDisable"))
            ->setTooltip(text("Overrides DAC output")));
    // Unlike the prescalers above, this value is the factor itself and not an exponent, so it
    // starts at 1.
    m_dacPresc = range(addInt(text("dacPresc"), text("DAC prescaling factor"), 1)
                           ->setTooltip(text("Prescaler for the clock that LESENSE uses to control the DAC (1-32, "
                                             "divides AUXHFRCO)")),
                       1, 32);
    m_dacRef = addEnum(text("dacRef"), text("DAC reference"), text("lesenseDACRefVdd"))
                   ->setTooltip(text("Should be set depending on how the DAC is configured"))
                   ->addOption(text("lesenseDACRefVdd"), text("VDD"))
                   ->addOption(text("lesenseDACRefBandGap"), text("Bandgap"));
    m_acmp0Mode = addAcmpModeOptions(addEnum(text("acmp0Mode"), text("ACMP0 mode"), text("lesenseACMPModeMuxThres"))
                                         ->setTooltip(text("Determines what LESENSE can control in the ACMP")));
    m_acmp1Mode = addAcmpModeOptions(addEnum(text("acmp1Mode"), text("ACMP1 mode"), text("lesenseACMPModeMuxThres"))
                                         ->setTooltip(text("Determines what LESENSE can control in the ACMP")));
    m_warmupMode = addEnum(text("warmupMode"), text("ACMPs and DAC in idle mode"), text("lesenseWarmupModeKeepWarm"))
                       ->setTooltip(text("Tune power consumption between scans"))
                       ->addOption(text("lesenseWarmupModeNormal"), text("Shut down"))
                       ->addOption(text("lesenseWarmupModeACMP"), text("ACMP powered up"))
                       ->addOption(text("lesenseWarmupModeDAC"), text("DAC powered up"))
                       ->addOption(text("lesenseWarmupModeKeepWarm"), text("Both powered up"));

    // Decoder configuration; the PRS channel selections are created after prsCount.
    m_decInput = addEnum(text("decInput"), text("Input"), text("lesenseDecInputSensorSt"))
                     ->setTooltip(text("Input of the state decoder"))
                     ->setNotify()
                     ->addOption(text("lesenseDecInputSensorSt"), text("Decoder register"))
                     ->addOption(text("lesenseDecInputPRS"), text("PRS channels"));
    // Holds the addresses of the members so that the loop can assign them. The index is both the
    // bit number and the default PRS channel: bit 2 starts with lesensePRSCh2.
    Parameter **prsChSel[] = {&m_prsChSel0, &m_prsChSel1, &m_prsChSel2, &m_prsChSel3};
    for (int bit = 0; bit < 4; ++bit) {
        *prsChSel[bit] = addPrsChannelOptions(
            addEnum(QStringLiteral("prsChSel%1").arg(bit), QStringLiteral("PRS channel for bit %1").arg(bit),
                    QStringLiteral("lesensePRSCh%1").arg(bit))
                ->setTooltip(QStringLiteral("PRS channel for bit %1 of the input").arg(bit)));
    }
    m_initState = range(
        addInt(text("initState"), text("Initial state"), 0)->setTooltip(text("Starting state of the decoder (0-15)")),
        0, 15);
    m_chkState =
        addBool(text("chkState"), text("Check present state"), false)
            ->setTooltip(text("Sets an interrupt flag if the state has changed but no valid transition can be found"));
    m_intMap = addBool(text("intMap"), text("Interrupt on transition"), true)
                   ->setTooltip(text("When set, a transition from state x will set interrupt flag CHx"));
    // Same device as for the PRS selections: three members filled in a loop, under the keys
    // hystPRS0 to hystPRS2 and checked by default.
    Parameter **hystPRS[] = {&m_hystPRS0, &m_hystPRS1, &m_hystPRS2};
    for (int n = 0; n < 3; ++n) {
        *hystPRS[n] = addBool(QStringLiteral("hystPRS%1").arg(n),
                              QStringLiteral("Enable hysteresis for PRS channel %1").arg(n), true)
                          ->setTooltip(text(hystTip).arg(n));
    }
    m_hystIRQ = addBool(text("hystIRQ"), text("Enable hysteresis for interrupts"), true)
                    ->setTooltip(text("Prevent transition interrupt if a type A transition occurs after a type B "
                                      "transition"));
    m_prsCount = addBool(text("prsCount"), text("Enable count mode for PSR channels 0 and 1"), false)
                     ->setTooltip(text("When set, PRS channels 0 and 1 will be used to produce output that can be "
                                       "used by a PCNT to count up or down"));

    // Alternative excitation pins.
    m_altExMap = addEnum(text("altExMap"), text("Mapping"), text("lesenseAltExMapACMP"))
                     ->setTooltip(text("When set to ACMP, the alternative pin for a channel is the corresponding pin "
                                       "on the other ACMP. Otherwise, it is the corresponding ALTEX pin (0 for ch 0 "
                                       "and 8, 1 for ch 1 and 9, etc)"))
                     ->setNotify()
                     ->addOption(text("lesenseAltExMapALTEX"), text("ALTEX pins"))
                     ->addOption(text("lesenseAltExMapACMP"), text("ACMP pins"));

    m_currentChannel = 0;
    // Both record arrays have to be filled completely here, since createWidget and
    // parameterChanged use their entries without a null check.
    for (int n = 0; n < channelCount; ++n)
        addChannelParameters(n);
    for (int n = 0; n < altExPinCount; ++n)
        addAltExParameters(n);
}

// A QGraphicsView does not own the scene it shows, so the scene has to be deleted here.
LesenseLogic::~LesenseLogic() { delete m_timingScene; }

// Fills record n with the settings of one scan channel. They are stored by ChannelSetting
// position, so the order of the assignments does not decide where they end up; createWidget later
// walks the record in the order of the positions.
void LesenseLogic::addChannelParameters(int n)
{
    const QString prefix = QStringLiteral("ch%1.").arg(n);
    // Builds names such as "ch5.exTime". The dot comes from the prefix, and parameterChanged
    // relies on it when it tests for endings like ".exTime".
    auto key = [&prefix](const char *name) { return prefix + text(name); };
    ChannelRecord &r = m_channelParams[size_t(n)];

    r[EnaScanCh] = addBool(key("enaScanCh"), text("Enable channel"), true)
                       ->setTooltip(text("Enables the scan channel. Only enabled channels will be initialized"));
    // createWidget later changes the default to 0 for the channels after the first, both for this
    // setting and for EnaScanCh.
    r[ChConfOwn] = addBool(key("chConfOwn"), text("Use own configuration"), true)
                       ->setTooltip(text("When not checked, channel configuration is copied from the previous channel"))
                       ->setNotify();
    r[EnaInt] = addBool(key("enaInt"), text("Enable interrupts"), true)
                    ->setTooltip(text("Enables interrupt on the CHx interrupt flag"));
    // The DAC output is left out for channels 4 to 11, so channels 0 to 3 and those from 12 on
    // offer it.
    r[ChPinExMode] = addEnum(key("chPinExMode"), text("Pin mode in excitation phase"), text("lesenseChPinExHigh"))
                         ->setTooltip(text("GPIO mode for the excitation phase of the scan sequence"))
                         ->addOption(text("lesenseChPinExHigh"), text("Push-pull driven high"))
                         ->addOption(text("lesenseChPinExLow"), text("Push-pull driven low"))
                         ->addOptionUnless(n >= 4 && n <= 11, text("lesenseChPinExDACOut"), text("DAC output"));
    // No channel gets both DAC options: channels 0 to 3 offer DAC CH0, channels from 12 on offer
    // DAC CH1, and those in between offer neither.
    r[ChPinIdleMode] = addEnum(key("chPinIdleMode"), text("Pin mode in idle phase"), text("lesenseChPinIdleLow"))
                           ->setTooltip(text("GPIO mode in the idle phase"))
                           ->addOption(text("lesenseChPinIdleDis"), text("Disabled"))
                           ->addOption(text("lesenseChPinIdleHigh"), text("Push-pull driven high"))
                           ->addOption(text("lesenseChPinIdleLow"), text("Push-pull driven low"))
                           ->addOptionUnless(n > 3, text("lesenseChPinIdleDACCh0"), text("DAC CH0"))
                           ->addOptionUnless(n <= 11, text("lesenseChPinIdleDACCh1"), text("DAC CH1"));
    r[UseAltEx] = addBool(key("useAltEx"), text("Alternate excite pin"), false)
                      ->setTooltip(text("If set, the alternative excite pin will be used for excitation"));
    r[ShiftRes] = addBool(key("shiftRes"), text("Result to decoder register"), false)
                      ->setTooltip(text("If set, the result from this channel will be shifted into the decoder "
                                        "register"));
    r[InvRes] = addBool(key("invRes"), text("Invert result bit in result register"), false)
                    ->setTooltip(text("If set, the bit stored in the result register will be inverted"));
    r[StoreCntRes] = addBool(key("storeCntRes"), text("Result to buffer"), false)
                         ->setTooltip(text("Check to store channel result in the result buffer. Results from "
                                           "individual channels will come before the result vector"));
    // Notifies, as the sample clock and the three times below do, because a change has to redraw
    // the timing diagram.
    r[ExClk] = addClockOptions(addEnum(key("exClk"), text("Excitation clock"), text("lesenseClkLF"))
                                   ->setTooltip(text("Clock used for excitation and measurement timing"))
                                   ->setNotify());
    r[SampleClk] = addClockOptions(addEnum(key("sampleClk"), text("Sample delay clock"), text("lesenseClkLF"))
                                       ->setTooltip(text("Clock used for timing of sample delay"))
                                       ->setNotify());
    r[ExTime] = range(addInt(key("exTime"), text("Excitation time (cycles)"), 4)
                          ->setTooltip(text("Determines how long the pin should be excited (1-64)"))
                          ->setNotify(),
                      1, 64);
    r[SampleDelay] = range(addInt(key("sampleDelay"), text("Sample delay (cycles)"), 10)
                               ->setTooltip(text("Determines when sampling ends (1-128)"))
                               ->setNotify(),
                           1, 128);
    r[MeasDelay] = range(addInt(key("measDelay"), text("Measure delay (cycles)"), 6)
                             ->setTooltip(text("Determines when sampling starts (0-127)"))
                             ->setNotify(),
                         0, 127);
    // The help text of its editor follows the DAC data control.
    r[AcmpThres] = range(addInt(key("acmpThres"), text("ACMP/DAC parameter"), 0), 0, 4095);
    // Decides whether cntThres can be edited: the threshold serves the counter comparison and has
    // no part in the ACMP mode.
    r[SampleMode] = addEnum(key("sampleMode"), text("Sample mode"), text("lesenseSampleModeACMP"))
                        ->setTooltip(text("Use ACMP output or counter count for comparison"))
                        ->setNotify()
                        ->addOption(text("lesenseSampleModeCounter"), text("Counter"))
                        ->addOption(text("lesenseSampleModeACMP"), text("ACMP"));
    r[IntMode] = addEnum(key("intMode"), text("Interrupt mode"), text("lesenseSetIntNone"))
                     ->setTooltip(text("Determines when the comparison should generate an interrupt"))
                     ->addOption(text("lesenseSetIntNone"), text("No interrupt"))
                     ->addOption(text("lesenseSetIntLevel"), text("When sensor triggers"))
                     ->addOption(text("lesenseSetIntPosEdge"), text("Positive edge"))
                     ->addOption(text("lesenseSetIntNegEdge"), text("Negative edge"));
    r[CntThres] = range(addInt(key("cntThres"), text("Counter threshold"), 255)
                            ->setTooltip(text("When sample mode is set to 'Counter', determines the threshold for "
                                              "counter comparison (0-65535)")),
                        0, 65535);
    r[CompMode] = addEnum(key("compMode"), text("Comparison mode"), text("lesenseCompModeLess"))
                      ->setTooltip(text("Determines how the result of the comparison is evaluated. 'Less' evaluates "
                                        "to 1 when the counter value is less than the threshold or if the ACMP output "
                                        "is 0, depending on the sample mode"))
                      ->addOption(text("lesenseCompModeLess"), text("Less"))
                      ->addOption(text("lesenseCompModeGreaterOrEq"), text("Greater or equals"));
}

// Fills record n with the two settings of one alternative excitation pin, under keys such as
// "altEx0.idleConf".
void LesenseLogic::addAltExParameters(int n)
{
    const QString prefix = QStringLiteral("altEx%1.").arg(n);
    AltExRecord &r = m_altExParams[size_t(n)];
    r[IdleConf] = addEnum(prefix + text("idleConf"), text("In idle phase"), text("lesenseAltExPinIdleDis"))
                      ->setTooltip(text("Pin mode in idle phase"))
                      ->addOption(text("lesenseAltExPinIdleDis"), text("Disabled"))
                      ->addOption(text("lesenseAltExPinIdleHigh"), text("High"))
                      ->addOption(text("lesenseAltExPinIdleLow"), text("Low"));
    // Can be edited with the ALTEX mapping alone, whereas the idle mode above does not depend on
    // the mapping.
    r[AlwaysEx] = addBool(prefix + text("alwaysEx"), text("Excite on all channels"), false)
                      ->setTooltip(text("Excite the pin on any channel that uses alternative excitation"));
}

// Tells whether channel n is configured by its own page or copies the channel before it. Channel 0
// has no channel before it, so its stored value is not looked at.
bool LesenseLogic::hasOwnConfiguration(int n) const
{
    return n == 0 || m_channelParams[size_t(n)][ChConfOwn]->value() == QLatin1String("1");
}

// Builds the editor on parent in a grid: three groups and the channel tabs in the upper row, the
// diagram below the groups and the pin box below the tabs. It may run again for a new editor, so
// it resets the current channel and replaces the scene.
void LesenseLogic::createWidget(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);

    // The lists handed to createGroupBox carry no count; the null pointer at the end closes them.
    Parameter *core[] = {m_scanStart, m_pcTop,      m_pcPresc,      m_prsSel,    m_scanConfSel,  m_invACMP0,
                         m_invACMP1,  m_dualSample, m_storeScanRes, m_bufOverWr, m_bufTrigLevel, m_wakeupOnDMA,
                         m_biasMode,  m_debugRun,   m_startDelay,   m_lfPresc,   m_auxPresc,     nullptr};
    grid->addWidget(createGroupBox(text("Core configuration"), core), 0, 0);
    Parameter *peripheral[] = {m_dacCh0Data,     m_dacCh0ConvMode, m_dacCh0OutMode, m_dacCh1Data,
                               m_dacCh1ConvMode, m_dacCh1OutMode,  m_dacPresc,      m_dacRef,
                               m_acmp0Mode,      m_acmp1Mode,      m_warmupMode,    nullptr};
    grid->addWidget(createGroupBox(text("Peripheral configuration"), peripheral), 0, 1);
    Parameter *decoder[] = {m_decInput, m_prsChSel0, m_prsChSel1, m_prsChSel2, m_prsChSel3, m_initState, m_chkState,
                            m_intMap,   m_hystPRS0,  m_hystPRS1,  m_hystPRS2,  m_hystIRQ,   m_prsCount,  nullptr};
    grid->addWidget(createGroupBox(text("Decoder configuration"), decoder), 0, 2);

    auto *channelTabs = new MyTabWidget;
    for (int n = 0; n < channelCount; ++n) {
        ChannelRecord &r = m_channelParams[size_t(n)];
        Parameter *pageList[channelSettingCount];
        // Copies the record without its first entry, because EnaScanCh goes into the tab instead
        // of the page. EnaScanCh must stay the first position, or another setting would be missing
        // from the page. The slot this leaves at the end of pageList takes the closing null
        // pointer.
        std::copy(r.begin() + 1, r.end(), pageList);
        pageList[channelSettingCount - 1] = nullptr;
        auto *page = addParameterWidgets(new QWidget, pageList);
        channelTabs->addTab(page, n == 0 ? QStringLiteral("Channel %1").arg(n) : QString::number(n));

        // The label is emptied before the editor is made, since the check box sits next to the
        // title of the tab, which already names the channel.
        r[EnaScanCh]->setLabel(QString());
        // The tab bar becomes the parent of this check box. That keeps it out of the children of
        // the page, so applyChannelPageRule does not disable it and a channel that copies its
        // configuration can still be switched on.
        channelTabs->tabBar()->setTabButton(n, QTabBar::LeftSide, createParameterWidget(r[EnaScanCh]));
        // Channel 0 has nothing to copy from, so its choice is fixed. The editor is used without a
        // null check, which works because addParameterWidgets has run for this page.
        if (n == 0)
            r[ChConfOwn]->widget()->setEnabled(false);
        // Changes the defaults of the next channel before the following pass makes its editors.
        // Channel 0 keeps 1 for both settings; later channels get 0, that is, disabled and copying
        // the previous channel. The test keeps n + 1 within the array.
        if (n < channelCount - 1) {
            m_channelParams[size_t(n + 1)][EnaScanCh]->setDefault(QStringLiteral("0"));
            m_channelParams[size_t(n + 1)][ChConfOwn]->setDefault(QStringLiteral("0"));
        }
    }
    grid->addWidget(channelTabs, 0, 3);
    // Connected after the tabs are in place: adding the first tab to a QTabWidget already emits
    // currentChanged, which would ask for a drawing before the new scene exists.
    connect(channelTabs, &QTabWidget::currentChanged, this, &LesenseLogic::currentChannelChanged);

    // A new editor opens on its first tab; the diagram follows it.
    m_currentChannel = 0;
    // The earlier scene is shown by no view of this editor; a view that still shows it lets go of
    // it when it is deleted.
    delete m_timingScene;
    // Created without a parent, so this object has to delete it, either in the next call of
    // createWidget or in the destructor.
    m_timingScene = new QGraphicsScene;
    grid->addWidget(createTimingView(m_timingScene), 1, 0, 1, 3);

    // The mapping applies to the pins together, so its editor stands above the tabs that hold the
    // settings of the single pins.
    auto *altExBox = new QGroupBox(text("Alternative excitation pins"));
    auto *altExLayout = new QVBoxLayout(altExBox);
    altExLayout->addWidget(createParameterWidget(m_altExMap));
    auto *pinTabs = new QTabWidget;
    for (int p = 0; p < altExPinCount; ++p) {
        Parameter *pinList[] = {m_altExParams[size_t(p)][IdleConf], m_altExParams[size_t(p)][AlwaysEx], nullptr};
        pinTabs->addTab(addParameterWidgets(new QWidget, pinList),
                        p == 0 ? QStringLiteral("Pin %1").arg(p) : QString::number(p));
    }
    altExLayout->addWidget(pinTabs);
    grid->addWidget(altExBox, 1, 3);
}

// Makes a view of fixed size that shows scene without owning it; the caller keeps the scene and
// has to delete it.
PackageGraphicsView *LesenseLogic::createTimingView(QGraphicsScene *scene)
{
    auto *view = new PackageGraphicsView;
    // Adds to the hints the view already has instead of replacing them.
    view->setRenderHints(view->renderHints() | QPainter::Antialiasing | QPainter::TextAntialiasing);
    view->setInteractive(true);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setScene(scene);
    // A fixed scene rectangle keeps the visible area from growing or shifting with the items that
    // are drawn.
    view->setSceneRect(0, 0, diagramSize.width(), diagramSize.height());
    // The hint is capped at two thirds of the screen; the whole diagram stays visible on a small one.
    view->ensurePolished();
    // The frame takes room on both sides of the widget, so twice its width is added to the diagram
    // size. The style can decide that width, which is why the view is polished before it is read.
    const int frame = 2 * view->frameWidth();
    // Takes the larger size in each direction: with a frame width of 1, a hint of 500 x 300 gives
    // 642 x 300.
    view->setFixedSize(view->sizeHint().expandedTo(diagramSize + QSize(frame, frame)));
    return view;
}

// Reacts to a tab switch. The index is stored before the redraw, so that the diagram is drawn for
// the channel just chosen.
void LesenseLogic::currentChannelChanged(int index)
{
    m_currentChannel = index;
    drawTimingDiagram();
}

// Finds the channel a Parameter belongs to by comparing pointers at one position of the records.
// The result is -1 if no channel has p there, which callers must test before they index the array.
int LesenseLogic::channelOf(const Parameter *p, ChannelSetting position) const
{
    for (int n = 0; n < channelCount; ++n) {
        if (m_channelParams[size_t(n)][position] == p)
            return n;
    }
    return -1;
}

// Applies the rules that tie editors to other settings, without changing the values of those
// settings. Module-wide settings are recognised by pointer. Channel settings exist once per
// channel, so they are recognised by the ending of the key, and channelOf supplies the channel
// where a rule needs it.
void LesenseLogic::parameterChanged(Parameter *p)
{
    const QString v = p->value();
    const QString key = p->name();
    if (p == m_scanStart) {
        // A scan on counter overflow needs the top value and the prescaler, one on PRS needs its
        // source, and a manual start leaves the three editors disabled.
        setEditorEnabled(m_pcTop, v == QLatin1String("lesenseScanStartPeriodic"));
        setEditorEnabled(m_pcPresc, v == QLatin1String("lesenseScanStartPeriodic"));
        setEditorEnabled(m_prsSel, v == QLatin1String("lesenseScanStartPRS"));
    } else if (p == m_decInput) {
        // The four selections choose the input bits and have no use while the decoder register is
        // the input.
        for (Parameter *target : {m_prsChSel0, m_prsChSel1, m_prsChSel2, m_prsChSel3})
            setEditorEnabled(target, v == QLatin1String("lesenseDecInputPRS"));
    } else if (p == m_storeScanRes) {
        // These settings describe the handling of the result buffer, so they can be edited while
        // scan results are stored there.
        for (Parameter *target : {m_bufOverWr, m_bufTrigLevel, m_wakeupOnDMA})
            setEditorEnabled(target, v == QLatin1String("1"));
    } else if (p == m_altExMap) {
        // Goes over the whole pin array, since the mapping is a single setting for the module.
        for (const AltExRecord &pin : m_altExParams)
            setEditorEnabled(pin[AlwaysEx], v == QLatin1String("lesenseAltExMapALTEX"));
    } else if (key.endsWith(QLatin1String(".sampleMode"))) {
        const int n = channelOf(p, SampleMode);
        // A page that copies the previous channel keeps every editor disabled.
        if (n >= 0)
            setEditorEnabled(m_channelParams[size_t(n)][CntThres],
                             v == QLatin1String("lesenseSampleModeCounter") && hasOwnConfiguration(n));
    } else if (key.endsWith(QLatin1String(".chConfOwn"))) {
        const int n = channelOf(p, ChConfOwn);
        // The page follows the check box. For channel 0 hasOwnConfiguration is true whatever the
        // value, so its page stays enabled.
        if (n >= 0)
            applyChannelPageRule(n, hasOwnConfiguration(n));
    } else if (p == m_dacCh0Data) {
        // DAC channel 0 goes with channels 0 to 7 and DAC channel 1 with the eight from 8 on,
        // hence the different start in the next branch.
        setAcmpThresHelp(0, v);
    } else if (p == m_dacCh1Data) {
        setAcmpThresHelp(8, v);
    } else if (p == m_startDelay || key.endsWith(QLatin1String(".sampleDelay")) ||
               key.endsWith(QLatin1String(".measDelay")) || key.endsWith(QLatin1String(".exTime")) ||
               key.endsWith(QLatin1String(".exClk")) || key.endsWith(QLatin1String(".sampleClk"))) {
        // Runs for a change on whichever channel, including one whose tab is not in front.
        drawTimingDiagram();
    }
}

// Enables or disables the editors on the page of channel n, apart from the chConfOwn check box,
// which has to stay usable to turn the page on again. The page is found as the parent of that
// check box, so the other editors must be its direct siblings.
void LesenseLogic::applyChannelPageRule(int n, bool enabled)
{
    // Without an editor or a page around it there is nothing to enable, and the function returns
    // early.
    ParameterWidget *own = m_channelParams[size_t(n)][ChConfOwn]->widget();
    if (!own || !own->parentWidget())
        return;
    const QObjectList children = own->parentWidget()->children();
    for (QObject *child : children) {
        // A page can have children that are not editors, such as its layout; the cast gives null
        // for them and they are passed over.
        auto *editor = qobject_cast<ParameterWidget *>(child);
        if (editor && editor != own)
            editor->setEnabled(enabled);
    }
    // The loop has just enabled cntThres along with the rest, so the sample mode rule is applied
    // again: in ACMP mode it disables the threshold. The call goes one level deep, since that
    // branch does not lead back here.
    if (enabled)
        parameterChanged(m_channelParams[size_t(n)][SampleMode]);
}

// Renews the help text of acmpThres for the eight channels from firstChannel on. The record array
// must reach at least firstChannel + 7; the callers pass 0 and 8.
void LesenseLogic::setAcmpThresHelp(int firstChannel, const QString &dataControl)
{
    // The same Parameter has two meanings. With lesenseDACIfData it is a scaling factor described
    // as 0-63, otherwise it is DAC data described as 0-4095. The text alone changes here, not the
    // limits set in addChannelParameters.
    const bool ifData = dataControl == QLatin1String("lesenseDACIfData");
    const QString help =
        QString::fromLatin1(ifData ? "VDD scaling factor of the negative input of the ACMP" : "DAC input data") +
        QStringLiteral(" (0-%1)").arg(ifData ? 63 : 4095);
    for (int n = firstChannel; n < firstChannel + 8; ++n) {
        if (ParameterWidget *editor = m_channelParams[size_t(n)][AcmpThres]->widget())
            util::setHelpText(editor, help);
    }
}

} // namespace chip_config
