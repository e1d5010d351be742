/*
 * Offers the settings of an ADC and turns them into the C body of its setup function. The
 * constructor creates the parameters, calling addModeParameters once per mode to fill m_modes,
 * where index 0 is single sample and 1 is scan. createWidget then arranges their editors in three
 * group boxes, and parameterChanged keeps the oversampling editor in step with the two
 * resolutions. generateCode writes the general block and adds a block for a mode whose box is
 * checked, so the result depends on the live editor as well as on the parameter values. Many
 * option ids are written out as C names, so renaming one changes the generated code.
 */
#include "raduvore/logic/modules/adclogic.h"

#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/initfield.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"
#include "util/fileutil.h"
#include "util/helptext.h"

#include <QGridLayout>
#include <QGroupBox>

namespace chip_config {

namespace {

// Marks the single sample inputs that need the diff field set. It is part of the option id only:
// generateModeCode takes it off again, so "diff_adcSingleInpCh0Ch1" is written as input
// adcSingleInpCh0Ch1 with diff 1.
const QString differentialPrefix = QStringLiteral("diff_");

} // namespace

// Sets every parameter pointer, including those in m_modes through the two calls at the end,
// because the other methods use these pointers without a null check.
AdcLogic::AdcLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    // Disabling the editor does not drop the value: generateCode writes ovsRateSel whatever the
    // resolutions are.
    m_ovsRateSel =
        addEnum(QStringLiteral("ovsRateSel"), QStringLiteral("Oversampling"), QStringLiteral("adcOvsRateSel2"))
            ->setTooltip(QStringLiteral("Samples per conversion result (in order to have any effect, "
                                        "oversampling must be enabled for single sample or scan mode)"));
    for (int i = 0; i < 12; ++i) {
        // Doubles from 2 at i = 0 to 4096 at i = 11, so the default adcOvsRateSel2 is the first
        // option made here.
        const int n = 2 << i;
        m_ovsRateSel->addOption(QStringLiteral("adcOvsRateSel%1").arg(n), QStringLiteral("%1x").arg(n));
    }

    m_lpfMode =
        addEnum(QStringLiteral("lpfMode"), QStringLiteral("Low pass filter mode"), QStringLiteral("adcLPFilterBypass"))
            ->setTooltip(QStringLiteral("Run the input signal through an internal filter (more details can be "
                                        "found in the datasheet)"))
            ->addOption(QStringLiteral("adcLPFilterBypass"), QStringLiteral("None"))
            ->addOption(QStringLiteral("adcLPFilterRC"), QStringLiteral("On-chip RC filter"))
            ->addOption(QStringLiteral("adcLPFilterDeCap"), QStringLiteral("On-chip decoupling capacitor"));

    m_warmUpMode =
        addEnum(QStringLiteral("warmUpMode"), QStringLiteral("Warmup mode"), QStringLiteral("adcWarmupNormal"))
            ->setTooltip(QStringLiteral("Reduce warm-up time at the cost of power consumption"))
            ->addOption(QStringLiteral("adcWarmupNormal"), QStringLiteral("Shut down after each conversion"))
            ->addOption(QStringLiteral("adcWarmupFastBG"), QStringLiteral("Do not warm-up bandgap references"))
            ->addOption(QStringLiteral("adcWarmupKeepScanRefWarm"), QStringLiteral("Keep scan reference warm"))
            ->addOption(QStringLiteral("adcWarmupKeepADCWarm"), QStringLiteral("Keep ADC and scan reference warm"));

    // The frequency goes into the code as an argument of ADC_PrescaleCalc, so the divider is
    // worked out by the generated program and not here.
    m_prescale = addInt(QStringLiteral("prescale"), QStringLiteral("ADC frequency (Hz)"), 7000000)
                     ->setTooltip(QStringLiteral("Desired ADC frequency (will be automatically adjusted to be within "
                                                 "valid range according to the reference manual)"))
                     ->setMin(QStringLiteral("32000"))
                     ->setMax(QStringLiteral("13000000"));

    m_tailgate =
        addBool(QStringLiteral("tailgate"), QStringLiteral("Conversion tailgating"), false)
            ->setTooltip(QStringLiteral("Makes sure a single sample does not delay the periodic scan sequence"));

    // Channels without a pin at the selected location are not offered; the lists stay as made here.
    const QSet<QString> unconnected = unconnectedSignalNames(moduleConfig());
    // Captures the local set by reference, so it must not be kept beyond the constructor. Channel
    // 3 is looked up under its signal name "CH3".
    auto lacksPin = [&unconnected](int channel) { return unconnected.contains(QStringLiteral("CH%1").arg(channel)); };

    m_singleMode_input =
        addEnum(QStringLiteral("singleMode_input"), QStringLiteral("Input"), QStringLiteral("adcSingleInpCh0"))
            ->setTooltip(
                QStringLiteral("Single sample input (make sure the corresponding signals are enabled as well)"));
    // Ids and labels keep the channel's own number when others are left out: without CH1 the list
    // goes from Channel 0 to Channel 2, and each entry still names the right input.
    for (int n = 0; n < 8; ++n)
        m_singleMode_input->addOptionUnless(lacksPin(n), QStringLiteral("adcSingleInpCh%1").arg(n),
                                            QStringLiteral("Channel %1").arg(n));
    // With no channel pinned, the first internal input is the default, so the code never writes an
    // empty input.
    m_singleMode_input
        ->addOptionUnless(false, QStringLiteral("adcSingleInpTemp"), QStringLiteral("Temperature reference"))
        ->addOption(QStringLiteral("adcSingleInpVDDDiv3"), QStringLiteral("VDD/3"))
        ->addOption(QStringLiteral("adcSingleInpVDD"), QStringLiteral("VDD"))
        ->addOption(QStringLiteral("adcSingleInpVSS"), QStringLiteral("VSS"))
        ->addOption(QStringLiteral("adcSingleInpVrefDiv2"), QStringLiteral("VREF/2"))
        ->addOption(QStringLiteral("adcSingleInpDACOut0"), QStringLiteral("DAC0 output 0"))
        ->addOption(QStringLiteral("adcSingleInpDACOut1"), QStringLiteral("DAC0 output 1"));
    // Offers the neighbouring pairs 0/1, 2/3, 4/5 and 6/7, the same pairing that scanInputMask
    // uses. The prefix lets the one input choice carry the differential flag too, as single sample
    // mode has no separate parameter for it.
    for (int n = 0; n < 8; n += 2)
        m_singleMode_input->addOptionUnless(
            lacksPin(n), differentialPrefix + QStringLiteral("adcSingleInpCh%1Ch%2").arg(n).arg(n + 1),
            QStringLiteral("(Diff) Channels %1/%2").arg(n).arg(n + 1));

    // These two ids are not written to the C text. generateModeCode only compares the value with
    // "diff" to choose between single channels and pairs.
    m_scanMode_diff =
        addEnum(QStringLiteral("scanMode_diff"), QStringLiteral("Input mode"), QStringLiteral("single"))
            ->setTooltip(QStringLiteral("Determines whether differential input should be used. The actual "
                                        "inputs are determined by which signals are enabled"))
            ->addOption(QStringLiteral("single"), QStringLiteral("Singe-ended"))
            ->addOption(QStringLiteral("diff"), QStringLiteral("Differential"));

    addModeParameters(0);
    addModeParameters(1);
}

// Fills m_modes[mode], so mode must be 0 or 1. Both modes get the same six parameters and only the
// prefix tells their names apart, as in ch0.rep and ch1.rep.
void AdcLogic::addModeParameters(int mode)
{
    const QString prefix = QStringLiteral("ch%1.").arg(mode);
    ModeParameters &m = m_modes[mode];

    m.prsSel = addEnum(prefix + QStringLiteral("prsSel"), QStringLiteral("PRS input"), QStringLiteral("adcPRSSELNone"))
                   ->setTooltip(QStringLiteral("Trigger conversions by the selected PRS channel"))
                   ->addOption(QStringLiteral("adcPRSSELNone"), QStringLiteral("None"));
    for (int c = 0; c < 8; ++c)
        m.prsSel->addOption(QStringLiteral("adcPRSSELCh%1").arg(c), QStringLiteral("Channel %1").arg(c));

    m.acqTime = addEnum(prefix + QStringLiteral("acqTime"), QStringLiteral("Acquisition time (ADC clock cycles)"),
                        QStringLiteral("adcAcqTime1"))
                    ->setTooltip(QStringLiteral("Determines how long the input should be sampled"));
    for (int i = 0; i < 9; ++i) {
        // Powers of two from 1 at i = 0 to 256 at i = 8. The number is both the label and the end
        // of the id, as in adcAcqTime256.
        const int n = 1 << i;
        m.acqTime->addOption(QStringLiteral("adcAcqTime%1").arg(n), QString::number(n));
    }

    m.reference =
        addEnum(prefix + QStringLiteral("reference"), QStringLiteral("Reference"), QStringLiteral("adcRef1V25"))
            ->setTooltip(QStringLiteral("Reference voltage should be above the maximum expected measured voltage"))
            ->addOption(QStringLiteral("adcRef1V25"), QStringLiteral("Internal 1.25V"))
            ->addOption(QStringLiteral("adcRef2V5"), QStringLiteral("Internal 2.5V"))
            ->addOption(QStringLiteral("adcRefVDD"), QStringLiteral("Buffered VDD"))
            ->addOption(QStringLiteral("adcRef5VDIFF"), QStringLiteral("Internal differential 5V"))
            ->addOption(QStringLiteral("adcRefExtSingle"), QStringLiteral("External from pin 6"))
            ->addOption(QStringLiteral("adcRef2xExtDiff"), QStringLiteral("External diff pin 6/7"))
            ->addOption(QStringLiteral("adcRef2xVDD"), QStringLiteral("Unbuffered 2xVDD"));

    // The only parameter here marked with setNotify, matching parameterChanged, which acts on the
    // two resolutions and ignores the rest. That method compares with the id adcResOVS, so the two
    // spellings must agree.
    m.resolution =
        addEnum(prefix + QStringLiteral("resolution"), QStringLiteral("Resolution"), QStringLiteral("adcRes12Bit"))
            ->setTooltip(QStringLiteral("Conversion accuracy (lower resolution gives higher conversion speed)"))
            ->setNotify()
            ->addOption(QStringLiteral("adcRes12Bit"), QStringLiteral("12 bit"))
            ->addOption(QStringLiteral("adcRes8Bit"), QStringLiteral("8 bit"))
            ->addOption(QStringLiteral("adcRes6Bit"), QStringLiteral("6 bit"))
            ->addOption(QStringLiteral("adcResOVS"), QStringLiteral("Oversampling"));

    m.leftAdjust =
        addBool(prefix + QStringLiteral("leftAdjust"), QStringLiteral("Left-adjust result"), false)
            ->setTooltip(QStringLiteral("Check to left-adjust the result so that the MSB is always placed on bit 15"));

    m.rep = addBool(prefix + QStringLiteral("rep"), QStringLiteral("Continuous conversion"), false)
                ->setTooltip(QStringLiteral("When checked, the conversion will run continuously once started until it "
                                            "is explicitly stopped"));
}

// Places the three groups side by side in one row. Each call replaces the two box pointers, so
// code generation follows the boxes made last.
void AdcLogic::createWidget(QWidget *parent)
{
    auto *layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);

    // createGroupBox is given no length, so the list has to end in nullptr; a parameter added to a
    // group goes before it.
    Parameter *const general[] = {m_ovsRateSel, m_lpfMode, m_warmUpMode, m_prescale, m_tailgate, nullptr};
    layout->addWidget(createGroupBox(QStringLiteral("Settings"), general), 0, 0);

    // Unchecked mode boxes disable their editors and leave their mode out of the code.
    auto addModeBox = [this, layout](const QString &title, Parameter *const *list, const QString &help, int column) {
        QGroupBox *box = createGroupBox(title, list);
        // The order matters: QGroupBox ignores setChecked while it is not checkable, and
        // setCheckable(true) switches the box on, so it is cleared afterwards to start with the
        // mode left out.
        box->setCheckable(true);
        box->setChecked(false);
        util::setHelpText(box, help);
        layout->addWidget(box, 0, column);
        return box;
    };
    const ModeParameters &single = m_modes[0];
    Parameter *const singleList[] = {single.prsSel,      single.acqTime,    single.reference, single.resolution,
                                     m_singleMode_input, single.leftAdjust, single.rep,       nullptr};
    m_singleModeBox = addModeBox(QStringLiteral("Single sample mode"), singleList,
                                 QStringLiteral("Check to generate initialization code for single sample mode"), 1);
    const ModeParameters &scan = m_modes[1];
    Parameter *const scanList[] = {scan.prsSel,     scan.acqTime,    scan.reference, scan.resolution,
                                   m_scanMode_diff, scan.leftAdjust, scan.rep,       nullptr};
    m_scanModeBox = addModeBox(QStringLiteral("Scan mode"), scanList,
                               QStringLiteral("Check to generate initialization code for scan mode"), 2);

    if (ParameterWidget *editor = m_ovsRateSel->widget())
        editor->setEnabled(false);
}

// Enables or disables the oversampling editor after a change of either resolution. Without an
// editor there is nothing to update, as the parameter values are not touched here.
void AdcLogic::parameterChanged(Parameter *p)
{
    if (p != m_modes[0].resolution && p != m_modes[1].resolution)
        return;
    const QLatin1String oversampling("adcResOVS");
    // Both modes share one oversampling rate, so both are read whichever of them changed. If
    // single sample goes from adcResOVS to adcRes12Bit while scan still has adcResOVS, the editor
    // stays enabled.
    const bool enabled =
        m_modes[0].resolution->value() == oversampling || m_modes[1].resolution->value() == oversampling;
    if (ParameterWidget *editor = m_ovsRateSel->widget())
        editor->setEnabled(enabled);
}

// Takes 0 as single sample and any other number as scan. A box that was never made or has been
// destroyed reads as unchecked, and generateCode then leaves that mode out.
bool AdcLogic::modeChecked(int mode) const
{
    const QPointer<QGroupBox> &box = mode == 0 ? m_singleModeBox : m_scanModeBox;
    return box && box->isChecked();
}

// Sets bit n for an enabled signal CHn. With CH0, CH2 and CH3 enabled the mask is 1 + 4 + 8 = 13.
unsigned char AdcLogic::enabledChannels() const
{
    unsigned char mask = 0;
    for (int n = 0; n < 8; ++n) {
        // The try stands inside the loop so that an absent channel loses only its own bit and the
        // later channels are still asked. Other kinds of exception pass on to the caller.
        try {
            if (isSignalEnabled(QStringLiteral("CH%1").arg(n)))
                mask |= 1u << n;
        } catch (const util::IllegalArgumentException &) {
            // A module without this channel: it counts as not enabled.
        }
    }
    return mask;
}

// Works from its arguments alone and lists the terms in ascending channel order. Each term after
// the first starts a new line with the OR operator, so the result is a single C expression.
QString AdcLogic::scanInputMask(bool differential, unsigned char channelMask)
{
    QStringList terms;
    if (differential) {
        for (int k = 0; k < 4; ++k) {
            // A pair counts only with both bits set. For mask 13, k = 0 gives 13 & 3 = 1 and no
            // term, while k = 1 gives 13 & 12 = 12 and the term for CH2CH3; the enabled channel 0
            // is thus left out of a differential scan.
            const unsigned pair = 3u << (2 * k);
            if ((channelMask & pair) == pair)
                terms.append(QStringLiteral("ADC_SCANCTRL_INPUTMASK_CH%1CH%2").arg(2 * k).arg(2 * k + 1));
        }
    } else {
        for (int n = 0; n < 8; ++n) {
            if (channelMask & (1u << n))
                terms.append(QStringLiteral("ADC_SCANCTRL_INPUTMASK_CH%1").arg(n));
        }
    }
    // The zero keeps the emitted assignment a complete statement when there is no term.
    return terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral("\n    | "));
}

// Produces a declaration with the library defaults, then the field assignments, then the init
// call, in the order the C code needs them. mode is used as an index into m_modes without a check,
// so it must be 0 or 1.
QString AdcLogic::generateModeCode(int mode, const QString &moduleName)
{
    const ModeParameters &m = m_modes[mode];
    // One word yields all the C names: Single gives ADC_InitSingle_TypeDef, initSingle,
    // ADC_INITSINGLE_DEFAULT and ADC_InitSingle. As the variable names differ by mode, both blocks
    // can stand in one function body next to the general init.
    const QString word = mode == 0 ? QStringLiteral("Single") : QStringLiteral("Scan");
    // Grows with the variable name: 22 for initSingle and 20 for initScan, against 16 for the
    // plain init in generateCode.
    const int width = 16 + word.size();

    // adcPRSSELNone is a choice of the editor and is not written out. It becomes prsEnable 0, with
    // adcPRSSELCh0 filling the selection field; any other choice is written as it is with
    // prsEnable 1.
    const bool prsOff = m.prsSel->value() == QLatin1String("adcPRSSELNone");
    QString input;
    QString differential;
    if (mode == 0) {
        input = m_singleMode_input->value();
        const bool diff = input.startsWith(differentialPrefix);
        if (diff)
            input = input.mid(differentialPrefix.size());
        differential = diff ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        const bool diff = m_scanMode_diff->value() == QLatin1String("diff");
        differential = diff ? QStringLiteral("1") : QStringLiteral("0");
        // The signals are read at generation time, so enabling a channel changes the scan input of
        // the next code generated without any parameter being edited.
        input = scanInputMask(diff, enabledChannels());
    }

    QString code = QStringLiteral("  ADC_Init") + word + QStringLiteral("_TypeDef init") + word +
                   QStringLiteral(" = ADC_INIT") + word.toUpper() + QStringLiteral("_DEFAULT;\n\n");
    code +=
        initField(word, QStringLiteral("prsSel"), prsOff ? QStringLiteral("adcPRSSELCh0") : m.prsSel->value(), width);
    code += initField(word, QStringLiteral("acqTime"), m.acqTime->value(), width);
    code += initField(word, QStringLiteral("reference"), m.reference->value(), width);
    code += initField(word, QStringLiteral("resolution"), m.resolution->value(), width);
    code += initField(word, QStringLiteral("input"), input, width);
    code += initField(word, QStringLiteral("diff"), differential, width);
    code += initField(word, QStringLiteral("prsEnable"), prsOff ? QStringLiteral("0") : QStringLiteral("1"), width);
    code += initField(word, QStringLiteral("leftAdjust"), m.leftAdjust->value(), width);
    code += initField(word, QStringLiteral("rep"), m.rep->value(), width);
    code += QStringLiteral("\n  ADC_Init") + word + QStringLiteral("(") + moduleName + QStringLiteral(", &init") +
            word + QStringLiteral(");\n");
    return code;
}

// Writes the general ADC_Init call first and appends the mode blocks behind it, so the generated
// program sets up the converter before its conversion modes.
QString AdcLogic::generateCode()
{
    const QString name = fromLatin1Text(moduleConfig()->getModule()->getName());
    const int width = 16;
    QString code = QStringLiteral("  ADC_Init_TypeDef init = ADC_INIT_DEFAULT;\n\n");
    code += initField(QString(), QStringLiteral("ovsRateSel"), m_ovsRateSel->value(), width);
    code += initField(QString(), QStringLiteral("lpfMode"), m_lpfMode->value(), width);
    code += initField(QString(), QStringLiteral("warmUpMode"), m_warmUpMode->value(), width);
    // A clock argument of 0 tells the ADC library to use the current peripheral clock, here and in
    // the prescale call below, so no clock frequency has to be known when the code is generated.
    code += initField(QString(), QStringLiteral("timebase"), QStringLiteral("ADC_TimebaseCalc(0)"), width);
    code += initField(QString(), QStringLiteral("prescale"),
                      QStringLiteral("ADC_PrescaleCalc(") + m_prescale->value() + QStringLiteral(", 0)"), width);
    code += initField(QString(), QStringLiteral("tailgate"), m_tailgate->value(), width);
    code += QStringLiteral("\n  ADC_Init(") + name + QStringLiteral(", &init);\n");

    // The two modes are tested independently, so the result can hold neither block, either one or
    // both, with single sample first.
    if (modeChecked(0)) {
        code += QStringLiteral("\n  /* Initialize a single sample conversion. */\n"
                               "  /* To start a conversion, use ADC_Start(). */\n"
                               "  /* Conversion result can be read with ADC_DataSingleGet(). */\n");
        code += generateModeCode(0, name);
    }
    if (modeChecked(1)) {
        code += QStringLiteral("\n  /* Initialize a scan sequence. */\n"
                               "  /* To start a conversion, use ADC_Start(). */\n"
                               "  /* Conversion result can be read with ADC_DataScanGet(). */\n");
        code += generateModeCode(1, name);
    }
    return code;
}

} // namespace chip_config
