/*
 * Describes the settings of an analog comparator and turns them into C initialization code for it.
 * The constructor declares the Parameters, many of whose option values are the C names to be
 * written out; createWidget() groups their editors; generateCode() reads the effective values
 * back. The mode splits the work: capacitive sensing and normal use fill different init structs
 * and enable different editors. Whether a channel call is generated is held in the check box of
 * the channel group, not in a Parameter, so that choice exists only once createWidget() has run.
 */
#include "raduvore/logic/modules/acmplogic.h"

#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/helptext.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace chip_config {

namespace {

// Bias current in uA by bias index (bit 5 fullBias, bit 4 halfBias, bits 0-3 biasProg), ended by 0.
const double biasCurrents[] = {0.1,  0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.2, 3.4, //
                               0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, //
                               6.5,  13,  26,  39,  52,  65,  78,  91,  130, 143, 156, 169, 182, 195, 208, 221, //
                               3.3,  6.5, 13,  20,  26,  33,  39,  46,  65,  72,  78,  85,  91,  98,  104, 111, //
                               0.0};

const QChar micro(0xB5);

// The text serves as the option value and is written into the C code as it stands.
QString channel(int n) { return QStringLiteral("acmpChannel%1").arg(n); }
QString channelText(int n) { return QStringLiteral("Channel %1").arg(n); }

// One "init.<field> = <value>;" line with every "=" in column 33.
QString field(const QString &name, const QString &value)
{
    // The longest name used, lowPowerReferenceEnabled, makes 31 characters with its prefix and
    // still gets one blank; a prefixed name over 32 characters would not be cut but would push the
    // "=" to the right.
    return (QStringLiteral("  init.") + name).leftJustified(32) + QStringLiteral("= ") + value + QStringLiteral(";\n");
}

// Without an editor, as before the widgets are built, nothing is done.
void setEditorEnabled(Parameter *p, bool enabled)
{
    if (ParameterWidget *editor = p->widget())
        editor->setEnabled(enabled);
}

} // namespace

AcmpLogic::AcmpLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    m_mode = addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("default"))
                 ->setTooltip(QStringLiteral("Select the capacitive sense mode if the ACMP is to be used for "
                                             "capacitive sensing of passive push buttons"))
                 ->setNotify()
                 ->addOption(QStringLiteral("default"), QStringLiteral("Normal"))
                 ->addOption(QStringLiteral("capsense"), QStringLiteral("Capsense"));

    // The table must be filled first, as the bias options below are read from its keys.
    buildBiasTable();
    m_bias = addEnum(QStringLiteral("bias"), QStringLiteral("Bias current (") + micro + QStringLiteral("A)"),
                     QStringLiteral("1.4"))
                 ->setTooltip(QStringLiteral("Lower bias values lead to lower power consumption, but also to a "
                                             "longer response time"));
    // Each distinct current gives one option, though the table lists some, such as 1.4, twice. The
    // option's text, for example "0.05", reads back to the same double in biasIndex(), which the
    // exact key lookup needs.
    const QList<double> currents = m_biasMap.keys();
    for (double current : currents)
        m_bias->addOption(QString::number(current, 'g', 6), QString::number(current, 'g', 6));

    m_interruptOnFallingEdge =
        addBool(QStringLiteral("interruptOnFallingEdge"), QStringLiteral("Interrupt on falling edge"), false)
            ->setTooltip(QStringLiteral("Enables interrupts on the falling edge of the comparator output"));
    m_interruptOnRisingEdge =
        addBool(QStringLiteral("interruptOnRisingEdge"), QStringLiteral("Interrupt on rising edge"), false)
            ->setTooltip(QStringLiteral("Enables interrupts on the rising edge of the comparator output"));

    m_warmTime = addEnum(QStringLiteral("warmTime"), QStringLiteral("Warmup time (HFPERCLK cycles)"),
                         QStringLiteral("acmpWarmTime512"))
                     ->setTooltip(QStringLiteral("The time between init and before the ACMP can be used (should be "
                                                 "at least 10 ") +
                                  micro + QStringLiteral("s)"));
    // Doubling from 4 over eight passes gives 4, 8, 16 and so on up to 512, the default.
    for (int n = 4, pass = 0; pass < 8; ++pass, n *= 2)
        m_warmTime->addOption(QStringLiteral("acmpWarmTime%1").arg(n), QString::number(n));

    m_hysteresisLevel = addEnum(QStringLiteral("hysteresisLevel"), QStringLiteral("Hysteresis level (mV)"),
                                QStringLiteral("acmpHysteresisLevel5"))
                            ->setTooltip(QStringLiteral(
                                "Minimum difference in the input voltage required to toggle the digital output"))
                            ->addOption(QStringLiteral("acmpHysteresisLevel0"), QStringLiteral("None"));
    const char *const millivolts[] = {"15", "22", "29", "36", "43", "50", "57"};
    // Level 0 has no voltage and was added above, hence the shift by one: the default, level 5,
    // shows millivolts[4], "43".
    for (int n = 1; n <= 7; ++n)
        m_hysteresisLevel->addOption(QStringLiteral("acmpHysteresisLevel%1").arg(n),
                                     QString::fromLatin1(millivolts[n - 1]));

    m_resistor = addEnum(QStringLiteral("resistor"), QStringLiteral("Resistor value"), QStringLiteral("acmpResistor3"))
                     ->setTooltip(QStringLiteral("Capacitive sense internal resistance (defined in the datasheet)"));
    for (int n = 0; n <= 3; ++n)
        m_resistor->addOption(QStringLiteral("acmpResistor%1").arg(n), QString::number(n));

    m_inactiveValue =
        addEnum(QStringLiteral("inactiveValue"), QStringLiteral("Output value during warmup"), QStringLiteral("0"))
            ->setTooltip(QStringLiteral("Output value emitted during warmup"))
            ->addOption(QStringLiteral("0"), QStringLiteral("0"))
            ->addOption(QStringLiteral("1"), QStringLiteral("1"));

    m_lowPowerReferenceEnabled =
        addBool(QStringLiteral("lowPowerReferenceEnabled"), QStringLiteral("Low power reference mode"), false)
            ->setTooltip(QStringLiteral("Lower power consumption in VDD and bandgap at the cost of accuracy"));

    // The default of 61 gives 61/63, about 97 % of VDD.
    m_vddLevel = addInt(QStringLiteral("vddLevel"), QStringLiteral("VDD scaling factor"), 61)
                     ->setTooltip(QStringLiteral("Scales the VDD value by (scaling factor)/63"))
                     ->setMin(QStringLiteral("0"))
                     ->setMax(QStringLiteral("63"));

    // A channel whose pin the selected location lacks is not offered; the lists stay as made here.
    const QSet<QString> unconnected = unconnectedSignalNames(moduleConfig());

    m_negSel = addEnum(QStringLiteral("negSel"), QStringLiteral("Negative input"), QStringLiteral("acmpChannel1V25"))
                   ->setTooltip(QStringLiteral("Negative input is not available in the capacitive sense mode"));
    // If CH3 is unconnected, acmpChannel3 is left out. The default is an internal reference, which
    // is no channel of this loop, so leaving channels out never moves it.
    for (int n = 0; n <= 7; ++n)
        m_negSel->addOptionUnless(unconnected.contains(QStringLiteral("CH%1").arg(n)), channel(n), channelText(n));
    m_negSel->addOption(QStringLiteral("acmpChannel1V25"), QStringLiteral("1.25V internal reference"))
        ->addOption(QStringLiteral("acmpChannel2V5"), QStringLiteral("2.5V internal reference"))
        ->addOption(QStringLiteral("acmpChannelVDD"), QStringLiteral("Scaled VDD reference"))
        ->addOption(QStringLiteral("acmpChannelDAC0Ch0"), QStringLiteral("DAC0 channel 0"))
        ->addOption(QStringLiteral("acmpChannelDAC0Ch1"), QStringLiteral("DAC0 channel 1"));

    m_posSel = addEnum(QStringLiteral("posSel"), QStringLiteral("Positive input"), QStringLiteral("acmpChannel0"))
                   ->setTooltip(QStringLiteral("Positive input of the ACMP"));
    // Here the default is itself a channel: when CH0 is unconnected, it moves to the lowest
    // connected one, for example acmpChannel2 if CH1 is missing too.
    for (int n = 0; n <= 7; ++n)
        m_posSel->addOptionUnless(unconnected.contains(QStringLiteral("CH%1").arg(n)), channel(n), channelText(n));
    m_posSel->addOption(QStringLiteral("acmpChannelDAC0Ch0"), QStringLiteral("DAC0 channel 0"))
        ->addOption(QStringLiteral("acmpChannelDAC0Ch1"), QStringLiteral("DAC0 channel 1"));
}

AcmpLogic::~AcmpLogic() = default;

// The position in the table is the bias index, so entries must not be reordered, and the closing
// 0.0 ends the loop. For example, 1.4 stands at 7 and at 28, and 28 is kept. The highest index is
// 63, which fits a char.
void AcmpLogic::buildBiasTable()
{
    // A current met again keeps the higher index.
    for (int index = 0; biasCurrents[index] > 0.0; ++index)
        m_biasMap.insert(biasCurrents[index], char(index));
}

// Any text other than "capsense" counts as normal mode.
bool AcmpLogic::isCapsenseMode() const { return m_mode->value() == QLatin1String("capsense"); }

void AcmpLogic::createWidget(QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);

    Parameter *const settingsList[] = {m_bias,
                                       m_interruptOnFallingEdge,
                                       m_interruptOnRisingEdge,
                                       m_warmTime,
                                       m_hysteresisLevel,
                                       m_inactiveValue,
                                       m_lowPowerReferenceEnabled,
                                       m_vddLevel,
                                       nullptr};
    layout->addWidget(createGroupBox(QStringLiteral("Settings"), settingsList), 0);

    Parameter *const channelList[] = {m_negSel, m_posSel, nullptr};
    QGroupBox *group = createGroupBox(QStringLiteral("Configure channel"), channelList);
    m_channelGroup = group;
    // A group box made checkable starts out checked, so it is unchecked here, before the signal is
    // connected; until it is ticked, no channel call is generated.
    group->setCheckable(true);
    group->setChecked(false);
    util::setHelpText(group, QStringLiteral("Check to generate channel initialization code"));
    connect(group, &QGroupBox::toggled, this, &AcmpLogic::channelGroupToggled);
    layout->addWidget(group, 0);

    layout->addStretch(1);
}

void AcmpLogic::channelGroupToggled(bool checked)
{
    // Checking the group makes Qt enable its children, the negative input included, so the rule
    // has to be applied again. Unchecking disables them and needs nothing more.
    if (checked)
        applyChannelRule();
}

// Inside a checked channel group the negative input is offered outside capacitive-sense mode only.
void AcmpLogic::applyChannelRule() { setEditorEnabled(m_negSel, !isCapsenseMode()); }

void AcmpLogic::parameterChanged(Parameter *p)
{
    // Of the settings, only the mode decides which editors are usable.
    if (p != m_mode)
        return;
    const bool capsense = isCapsenseMode();
    // Bias, warmup time, hysteresis, low power reference and VDD level count in both modes, so
    // their editors are left alone.
    setEditorEnabled(m_resistor, capsense);
    setEditorEnabled(m_inactiveValue, !capsense);
    setEditorEnabled(m_interruptOnFallingEdge, !capsense);
    setEditorEnabled(m_interruptOnRisingEdge, !capsense);
    // In an unchecked group the editor must stay disabled; channelGroupToggled() catches up when
    // the group is checked.
    if (m_channelGroup && m_channelGroup->isChecked())
        applyChannelRule();
}

// The fallback index 0 makes fullBias, halfBias and biasProg all 0.
int AcmpLogic::biasIndex() const
{
    // An unreadable text reads as 0.0, which is no current of the table.
    return m_biasMap.value(m_bias->value().toDouble(), 0);
}

// The lines form a function body without its braces: a declaration with the library's defaults,
// the field assignments, the init call and perhaps the channel call. Values are inserted as they
// are, so each must already be valid C text.
QString AcmpLogic::generateCode()
{
    const QString name = fromLatin1Text(moduleConfig()->getModule()->getName());
    const bool capsense = isCapsenseMode();
    const int index = biasIndex();
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");

    QString code = capsense ? QStringLiteral("  ACMP_CapsenseInit_TypeDef init = ACMP_CAPSENSE_INIT_DEFAULT;\n")
                            : QStringLiteral("  ACMP_Init_TypeDef init = ACMP_INIT_DEFAULT;\n");
    code += QStringLiteral("\n");
    // The index is split back into its parts: 1.4 uA is index 28, or 0x1C, giving fullBias 0,
    // halfBias 1 and biasProg 12; 130 uA is index 40, or 0x28, giving 1, 0 and 8.
    code += field(QStringLiteral("fullBias"), (index & 0x20) ? one : zero);
    code += field(QStringLiteral("halfBias"), (index & 0x10) ? one : zero);
    code += field(QStringLiteral("biasProg"), QString::number(index % 16));
    code += field(QStringLiteral("warmTime"), m_warmTime->value());
    code += field(QStringLiteral("hysteresisLevel"), m_hysteresisLevel->value());
    code += field(QStringLiteral("lowPowerReferenceEnabled"), m_lowPowerReferenceEnabled->value());
    code += field(QStringLiteral("vddLevel"), m_vddLevel->value());
    // The two init structs share the fields above but not these: the resistor belongs to the
    // capacitive one, the edge interrupts and the warmup output to the plain one.
    if (capsense) {
        code += field(QStringLiteral("resistor"), m_resistor->value());
    } else {
        code += field(QStringLiteral("interruptOnFallingEdge"), m_interruptOnFallingEdge->value());
        code += field(QStringLiteral("interruptOnRisingEdge"), m_interruptOnRisingEdge->value());
        code += field(QStringLiteral("inactiveValue"), m_inactiveValue->value());
    }
    code += QStringLiteral("\n");
    if (capsense) {
        code += QStringLiteral("  ACMP_CapsenseInit(") + name + QStringLiteral(", &init);\n");
    } else {
        code += QStringLiteral("  /* Plain ACMP init. For capacitive sense applications, use */\n"
                               "  /* ACMP_CapsenseInit() and ACMP_CapsenseChannelSet() instead. */\n");
        code += QStringLiteral("  ACMP_Init(") + name + QStringLiteral(", &init);\n");
    }
    if (m_channelGroup && m_channelGroup->isChecked()) {
        // The capacitive call takes the positive input alone; the plain one takes the negative
        // input first, then the positive.
        if (capsense)
            code += QStringLiteral("  ACMP_CapsenseChannelSet(") + name + QStringLiteral(", ") + m_posSel->value() +
                    QStringLiteral(");\n");
        else
            code += QStringLiteral("  ACMP_ChannelSet(") + name + QStringLiteral(", ") + m_negSel->value() +
                    QStringLiteral(", ") + m_posSel->value() + QStringLiteral(");\n");
    }
    return code;
}

} // namespace chip_config
