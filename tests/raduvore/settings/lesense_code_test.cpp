// The body of the LESENSE setup function, as golden texts.

#include "lesense_fixture.h"

#include <QWidget>

#include <memory>

using namespace chip_config;
using lesense_fixture::LesenseTest;

namespace {

// The initialisation block with every core setting at its default.
const char defaultInit[] = "  LESENSE_Init_TypeDef init = LESENSE_INIT_DEFAULT;\n"
                           "\n"
                           "  init.coreCtrl.scanStart     = lesenseScanStartPeriodic;\n"
                           "  init.coreCtrl.prsSel        = lesensePRSCh0;\n"
                           "  init.coreCtrl.scanConfSel   = lesenseScanConfDirMap;\n"
                           "  init.coreCtrl.invACMP0      = 0;\n"
                           "  init.coreCtrl.invACMP1      = 0;\n"
                           "  init.coreCtrl.dualSample    = 0;\n"
                           "  init.coreCtrl.storeScanRes  = 1;\n"
                           "  init.coreCtrl.bufOverWr     = 1;\n"
                           "  init.coreCtrl.bufTrigLevel  = lesenseBufTrigHalf;\n"
                           "  init.coreCtrl.wakeupOnDMA   = lesenseDMAWakeUpDisable;\n"
                           "  init.coreCtrl.biasMode      = lesenseBiasModeDontTouch;\n"
                           "  init.coreCtrl.debugRun      = 1;\n"
                           "\n"
                           "  init.timeCtrl.startDelay    = 0;\n"
                           "\n"
                           "  init.perCtrl.dacCh0Data     = lesenseDACIfData;\n"
                           "  init.perCtrl.dacCh0ConvMode = lesenseDACConvModeDisable;\n"
                           "  init.perCtrl.dacCh0OutMode  = lesenseDACOutModeDisable;\n"
                           "  init.perCtrl.dacCh1Data     = lesenseDACIfData;\n"
                           "  init.perCtrl.dacCh1ConvMode = lesenseDACConvModeDisable;\n"
                           "  init.perCtrl.dacCh1OutMode  = lesenseDACOutModeDisable;\n"
                           "  init.perCtrl.dacPresc       = 0;\n"
                           "  init.perCtrl.dacRef         = lesenseDACRefVdd;\n"
                           "  init.perCtrl.acmp0Mode      = lesenseACMPModeMuxThres;\n"
                           "  init.perCtrl.acmp1Mode      = lesenseACMPModeMuxThres;\n"
                           "  init.perCtrl.warmupMode     = lesenseWarmupModeKeepWarm;\n"
                           "\n"
                           "  init.decCtrl.decInput       = lesenseDecInputSensorSt;\n"
                           "  init.decCtrl.initState      = 0;\n"
                           "  init.decCtrl.chkState       = 0;\n"
                           "  init.decCtrl.intMap         = 1;\n"
                           "  init.decCtrl.hystPRS0       = 1;\n"
                           "  init.decCtrl.hystPRS1       = 1;\n"
                           "  init.decCtrl.hystPRS2       = 1;\n"
                           "  init.decCtrl.hystIRQ        = 1;\n"
                           "  init.decCtrl.prsCount       = 0;\n"
                           "  init.decCtrl.prsChSel0      = lesensePRSCh0;\n"
                           "  init.decCtrl.prsChSel1      = lesensePRSCh1;\n"
                           "  init.decCtrl.prsChSel2      = lesensePRSCh2;\n"
                           "  init.decCtrl.prsChSel3      = lesensePRSCh3;\n"
                           "\n"
                           "  LESENSE_Init(&init, true);\n";

// A first channel block with every channel setting at its default, up to its pin line.
const char defaultChannelLines[] = "  LESENSE_ChDesc_TypeDef chInit = LESENSE_CH_CONF_DEFAULT;\n"
                                   "\n"
                                   "  chInit.enaScanCh     = 1;\n"
                                   "  chInit.enaInt        = 1;\n"
                                   "  chInit.chPinExMode   = lesenseChPinExHigh;\n"
                                   "  chInit.chPinIdleMode = lesenseChPinIdleLow;\n"
                                   "  chInit.useAltEx      = 0;\n"
                                   "  chInit.shiftRes      = 0;\n"
                                   "  chInit.invRes        = 0;\n"
                                   "  chInit.storeCntRes   = 0;\n"
                                   "  chInit.exClk         = lesenseClkLF;\n"
                                   "  chInit.sampleClk     = lesenseClkLF;\n"
                                   "  chInit.exTime        = 4;\n"
                                   "  chInit.sampleDelay   = 10;\n"
                                   "  chInit.measDelay     = 6;\n"
                                   "  chInit.acmpThres     = 0;\n"
                                   "  chInit.sampleMode    = lesenseSampleModeACMP;\n"
                                   "  chInit.intMode       = lesenseSetIntNone;\n"
                                   "  chInit.cntThres      = 255;\n"
                                   "  chInit.compMode      = lesenseCompModeLess;\n";

// Makes QString texts, so that the pieces can be joined with + and compared with code().
QString s(const char *text) { return QString::fromLatin1(text); }

// The full form of a channel block, in which each field is written because no channel came before
// it to compare with. The pin line is kept out of the shared text since it follows the CH0 signal
// and not a stored setting.
QString channel0Block(bool pinOn = false)
{
    return s("\n  /* Channel 0 configuration */\n") + s(defaultChannelLines) +
           (pinOn ? s("  chInit.enaPin        = 1;\n") : s("  chInit.enaPin        = 0;\n")) +
           s("\n  LESENSE_ChannelConfig(&chInit, 0);\n");
}

// A channel that differs in nothing from the one before gets just its call, without heading or
// blank line. Both ends are included, so calls(3, 15) gives thirteen lines.
QString calls(int from, int to)
{
    QString text;
    for (int n = from; n <= to; ++n)
        text += QStringLiteral("  LESENSE_ChannelConfig(&chInit, %1);\n").arg(n);
    return text;
}

// Ends before the first field, because the mapping differs between tests. The second descriptor is
// a working copy: its fields are changed as needed and it is then assigned to one pin after the
// other.
const char altExHead[] = "\n  /* Alt ex configuration */\n"
                         "  LESENSE_ConfAltEx_TypeDef confAltEx = LESENSE_ALTEX_CONF_DEFAULT;\n"
                         "  LESENSE_AltExPinIdle_TypeDef chConfAltEx = LESENSE_ALTEX_CH_CONF_DEFAULT;\n";

// Every test generates without an editor unless its name says that the editor was built.
class LesenseCode : public LesenseTest
{
protected:
    // Switches off the channels from the given one up to 15, so 0 leaves none and the output ends
    // after the initialisation block. Tests use it to keep the expected text down to the part they
    // are about.
    void disableChannels(int from)
    {
        for (int n = from; n < 16; ++n)
            m_config->setCustomValue("ch" + std::to_string(n) + ".enaScanCh", "0");
    }
};

// Channel 0 sets up the descriptor, and the other fifteen have the same values, so the descriptor
// is simply passed on to each of them.
TEST_F(LesenseCode, ConstructorDefaultsWithoutEditorGiveSixteenChannels)
{
    EXPECT_EQ(code(), s(defaultInit) + channel0Block() + calls(1, 15));
}

TEST_F(LesenseCode, ConstructorDefaultsWithOnlyCh1On)
{
    setSignal(QStringLiteral("CH1"), true);
    // Channel 1 changes only the pin field. The descriptor keeps that 1, so channel 2 has to set
    // it back to 0, and from channel 3 on nothing differs any more.
    EXPECT_EQ(code(), s(defaultInit) + channel0Block() +
                          s("\n  /* Channel 1 configuration */\n  chInit.enaPin        = 1;\n\n"
                            "  LESENSE_ChannelConfig(&chInit, 1);\n"
                            "\n  /* Channel 2 configuration */\n  chInit.enaPin        = 0;\n\n"
                            "  LESENSE_ChannelConfig(&chInit, 2);\n") +
                          calls(3, 15));
}

// Building the editor alters the outcome: with its defaults only channel 0 is scanned, against all
// sixteen without it. Tests that build one therefore cannot share the expected texts of those that
// do not.
TEST_F(LesenseCode, EditorBuiltItsDefaultsGiveChannelZeroOnly)
{
    std::unique_ptr<QWidget> editor(buildEditor());
    EXPECT_EQ(code(), s(defaultInit) + channel0Block());
    // The signal is read at generation time, so switching it after the editor was built still
    // turns the pin line to 1.
    setSignal(QStringLiteral("CH0"), true);
    EXPECT_EQ(code(), s(defaultInit) + channel0Block(true));
}

TEST_F(LesenseCode, PrescalerIsWrittenMinusOneAndTheTrailingBlankStays)
{
    // The register value is the setting less one: 32 is written as 31. The 0 in the default text
    // thus belongs to a setting of 1.
    store("dacPresc", "32");
    // The blank is part of the stored text and is copied unchanged, so it shows up before the
    // semicolon.
    store("bufTrigLevel", "lesenseBufTrigFull ");
    disableChannels(0);
    QString expected = s(defaultInit);
    // If the default text no longer held this line, replace would change nothing and the
    // comparison below would fail, so edits to defaultInit have to keep its spacing.
    expected.replace(s("dacPresc       = 0;"), s("dacPresc       = 31;"));
    expected.replace(s("bufTrigLevel  = lesenseBufTrigHalf;"), s("bufTrigLevel  = lesenseBufTrigFull ;"));
    EXPECT_EQ(code(), expected);
}

// Text that cannot be read as a number becomes 0, and the subtraction still follows: 0 - 1 = -1.
TEST_F(LesenseCode, PrescalerThatIsNoNumberCountsAsZero)
{
    store("dacPresc", "x");
    disableChannels(0);
    EXPECT_TRUE(code().contains(s("  init.perCtrl.dacPresc       = -1;\n")));
}

// A channel that is not scanned still counts as the predecessor. Channel 1 writes no block, but
// its exTime of 8 is what channel 2 takes over. The last written value was channel 0's 4, so
// channel 2's block has to contain the change to 8.
TEST_F(LesenseCode, ACopyingChannelRunsWithWhatADisabledOwnChannelSet)
{
    store("ch1.enaScanCh", "0");
    store("ch1.exTime", "8");
    // With this flag at 0 the channel uses the settings of the channel before it and not its own.
    // Its block then has no pin line, unlike those of channels with their own settings.
    store("ch2.chConfOwn", "0");
    disableChannels(3);
    EXPECT_EQ(code(), s(defaultInit) + channel0Block() +
                          s("\n  /* Channel 2 configuration */\n  chInit.exTime        = 8;\n\n"
                            "  LESENSE_ChannelConfig(&chInit, 2);\n"));
}

// The key's prefix is one character longer for channels from 10 on, and no digit of it may end up
// in the field name. Channel 13 has to restore both fields to their defaults, after which 14 and
// 15 need only their calls. The pin line appears in both blocks although it stays 0, because a
// block with changes repeats it.
TEST_F(LesenseCode, ATwoDigitChannelWritesOnlyTheFieldName)
{
    store("ch12.exTime", "7");
    store("ch12.compMode", "lesenseCompModeGreaterOrEq");
    EXPECT_EQ(code(), s(defaultInit) + channel0Block() + calls(1, 11) +
                          s("\n  /* Channel 12 configuration */\n"
                            "  chInit.exTime        = 7;\n"
                            "  chInit.compMode      = lesenseCompModeGreaterOrEq;\n"
                            "  chInit.enaPin        = 0;\n\n"
                            "  LESENSE_ChannelConfig(&chInit, 12);\n"
                            "\n  /* Channel 13 configuration */\n"
                            "  chInit.exTime        = 4;\n"
                            "  chInit.compMode      = lesenseCompModeLess;\n"
                            "  chInit.enaPin        = 0;\n\n"
                            "  LESENSE_ChannelConfig(&chInit, 13);\n") +
                          calls(14, 15));
}

TEST_F(LesenseCode, NoEnabledChannelEndsWithTheInitCallEvenWithAlternativeExcitation)
{
    disableChannels(0);
    // The request for alternative excitation counts only on a scanned channel. Channels 0 and 3
    // both ask for it but are off, so the whole section is left out.
    store("ch0.useAltEx", "1");
    store("ch3.useAltEx", "1");
    EXPECT_EQ(code(), s(defaultInit));
}

// A single scanned channel that asks for alternative excitation is enough to bring in the section,
// and it then covers all pins, not only one in use.
TEST_F(LesenseCode, OneChannelWithAlternativeExcitationWritesAllEightPins)
{
    disableChannels(1);
    store("ch0.useAltEx", "1");
    // Pin 0 has no predecessor, so it writes the three working fields in full. The mapping comes
    // once, before the pins.
    QString pins = s(altExHead) + s("  confAltEx.altExMap  = lesenseAltExMapACMP;\n"
                                    "  chConfAltEx.enablePin = 0;\n"
                                    "  chConfAltEx.idleConf  = lesenseAltExPinIdleDis;\n"
                                    "  chConfAltEx.alwaysEx  = 0;\n"
                                    "  confAltEx.AltEx[0]  = chConfAltEx;\n");
    // Pins 1 to 7 have the same values as pin 0 and need only the assignment.
    for (int i = 1; i < 8; ++i)
        pins += QStringLiteral("  confAltEx.AltEx[%1]  = chConfAltEx;\n").arg(i);
    pins += s("  LESENSE_AltExConfig(&confAltEx);\n");
    QString block = channel0Block();
    // The channel's own block differs from the default in this one line; the section for the pins
    // follows after the last channel.
    block.replace(s("chInit.useAltEx      = 0;"), s("chInit.useAltEx      = 1;"));
    EXPECT_EQ(code(), s(defaultInit) + block + pins);
}

// The changes are tracked as they are for channels. Pin 3 turns enablePin on and pin 4 turns it
// off again; pin 5 sets idleConf and alwaysEx, and pin 6 puts both back. Pins 1, 2 and 7 match the
// one before and get a bare assignment.
TEST_F(LesenseCode, PinsWriteOnlyWhatChangesFromThePreviousPin)
{
    disableChannels(1);
    store("ch0.useAltEx", "1");
    store("altExMap", "lesenseAltExMapALTEX");
    store("altEx5.idleConf", "lesenseAltExPinIdleHigh");
    store("altEx5.alwaysEx", "1");
    // The pin's enable field follows its signal, as with the channels, while the other two fields
    // come from stored values.
    setSignal(QStringLiteral("ALTEX3"), true);
    const QString text = code();
    const int at = text.indexOf(s("\n  /* Alt ex configuration */\n"));
    // Without the heading there is no valid start for the part compared below.
    ASSERT_GE(at, 0);
    // Only the section is compared, from the blank line in front of its heading to the end of the
    // output.
    EXPECT_EQ(text.mid(at), s(altExHead) + s("  confAltEx.altExMap  = lesenseAltExMapALTEX;\n"
                                             "  chConfAltEx.enablePin = 0;\n"
                                             "  chConfAltEx.idleConf  = lesenseAltExPinIdleDis;\n"
                                             "  chConfAltEx.alwaysEx  = 0;\n"
                                             "  confAltEx.AltEx[0]  = chConfAltEx;\n"
                                             "  confAltEx.AltEx[1]  = chConfAltEx;\n"
                                             "  confAltEx.AltEx[2]  = chConfAltEx;\n"
                                             "  chConfAltEx.enablePin = 1;\n"
                                             "  confAltEx.AltEx[3]  = chConfAltEx;\n"
                                             "  chConfAltEx.enablePin = 0;\n"
                                             "  confAltEx.AltEx[4]  = chConfAltEx;\n"
                                             "  chConfAltEx.idleConf  = lesenseAltExPinIdleHigh;\n"
                                             "  chConfAltEx.alwaysEx  = 1;\n"
                                             "  confAltEx.AltEx[5]  = chConfAltEx;\n"
                                             "  chConfAltEx.idleConf  = lesenseAltExPinIdleDis;\n"
                                             "  chConfAltEx.alwaysEx  = 0;\n"
                                             "  confAltEx.AltEx[6]  = chConfAltEx;\n"
                                             "  confAltEx.AltEx[7]  = chConfAltEx;\n"
                                             "  LESENSE_AltExConfig(&confAltEx);\n"));
}

// Channel 0 has no channel before it to copy from, so its flag has no effect: it writes the full
// block with the descriptor that later calls depend on. Channel 1 copies it without a difference
// and gets only its call.
TEST_F(LesenseCode, StoredCopyFlagOnChannelZeroStillDeclaresTheDescriptor)
{
    store("ch0.chConfOwn", "0");
    store("ch1.chConfOwn", "0");
    disableChannels(2);
    EXPECT_EQ(code(), s(defaultInit) + channel0Block() + calls(1, 1));
}

} // namespace
