/*
 * Declares the settings of a DAC, lays out their editors, and writes the C body that fills an init
 * structure and passes it to DAC_Init and DAC_InitChannel. The constructor creates the Parameters;
 * createWidget groups their editors into a form, and parameterChanged then enables or disables
 * editors as related settings change. A Parameter can exist without an editor, so the helpers here
 * allow for that. generateCode reads Parameter values and not editor states, so a disabled setting
 * still reaches the generated text. Option values are C enumerators or numbers and are copied into
 * that text unchanged.
 */
#include "raduvore/logic/modules/daclogic.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/widgets/iconlabel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>

namespace chip_config {

namespace {

// Does nothing for a Parameter without an editor, so the rules below can run whether or not a form
// has been built.
void setEditorEnabled(Parameter *p, bool enabled)
{
    if (ParameterWidget *editor = p->widget())
        editor->setEnabled(enabled);
}

// Reports false when there is no editor. Since QWidget::isEnabled also reflects the parents, an
// editor on a disabled form counts as disabled too.
bool editorEnabled(Parameter *p)
{
    ParameterWidget *editor = p->widget();
    return editor && editor->isEnabled();
}

// "  init.<field> = <value>;" with the "=" signs of the init lines in one column.
QString initLine(const QString &field, const QString &value)
{
    // The width of 12 is the length of outEnablePRS, the longest field passed in; "refresh" gets
    // five blanks behind it. A longer field would not be cut but would push its "=" out of the
    // column.
    return QStringLiteral("  init.") + field.leftJustified(12) + QStringLiteral(" = ") + value + QStringLiteral(";\n");
}

// Appends "  <field> = <value>;" unless the value is the one the structure already holds.
void appendFieldIfChanged(QString &code, const QString &field, const QString &value, const QString &previous)
{
    // The comparison is on text, so previous has to be spelled the way the Parameter spells its
    // value, such as "1" and not "true".
    if (value != previous)
        code += QStringLiteral("  %1 = %2;\n").arg(field, value);
}

// The generated structure has a separate enable flag for the PRS input, which no Parameter holds.
// It is derived from the selection: None gives "0", a channel such as dacPRSSELCh3 gives "1".
QString prsEnableOf(const QString &prsSel)
{
    return prsSel != QLatin1String("dacPRSSELNone") ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Creates the module-wide Parameters first and then those of both channels. The settings marked
// with setNotify are the ones parameterChanged has a branch for, so the two have to be kept in
// step.
DacLogic::DacLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    m_refresh = addEnum(QStringLiteral("refresh"), QStringLiteral("Refresh interval"), QStringLiteral("dacRefresh8"))
                    ->setTooltip(QStringLiteral("The interval (in DAC clock cycles) to use for refreshing the channel "
                                                "output if it has refresh enabled"))
                    ->addOption(QStringLiteral("dacRefresh8"), QStringLiteral("8 cycles"))
                    ->addOption(QStringLiteral("dacRefresh16"), QStringLiteral("16 cycles"))
                    ->addOption(QStringLiteral("dacRefresh32"), QStringLiteral("32 cycles"))
                    ->addOption(QStringLiteral("dacRefresh64"), QStringLiteral("64 cycles"));
    m_reference =
        addEnum(QStringLiteral("reference"), QStringLiteral("Reference voltage"), QStringLiteral("dacRef1V25"))
            ->setTooltip(QStringLiteral("The voltage to scale the output to"))
            ->addOption(QStringLiteral("dacRef1V25"), QStringLiteral("1.25V bandgap"))
            ->addOption(QStringLiteral("dacRef2V5"), QStringLiteral("2.5V bandgap"))
            ->addOption(QStringLiteral("dacRefVDD"), QStringLiteral("VDD"));
    m_outMode = addEnum(QStringLiteral("outMode"), QStringLiteral("Output"), QStringLiteral("dacOutputPin"))
                    ->setTooltip(QStringLiteral("Choose where the output of the DAC can be used"))
                    ->addOption(QStringLiteral("dacOutputDisable"), QStringLiteral("Disabled"))
                    ->addOption(QStringLiteral("dacOutputPin"), QStringLiteral("Pin"))
                    ->addOption(QStringLiteral("dacOutputADC"), QStringLiteral("ADC, ACMP and alternative pins"))
                    ->addOption(QStringLiteral("dacOutputPinADC"), QStringLiteral("Pin, ADC, ACMP and alt pins"));
    m_convMode =
        addEnum(QStringLiteral("convMode"), QStringLiteral("Conversion mode"), QStringLiteral("dacConvModeContinuous"))
            ->setTooltip(QStringLiteral("Continuous mode makes the DAC convert constantly, but consumes more power"))
            ->setNotify()
            ->addOption(QStringLiteral("dacConvModeContinuous"), QStringLiteral("Continuous"))
            ->addOption(QStringLiteral("dacConvModeSampleHold"), QStringLiteral("Sample/hold"))
            ->addOption(QStringLiteral("dacConvModeSampleOff"), QStringLiteral("Sample/off"));
    m_prescale = addEnum(QStringLiteral("prescale"), QStringLiteral("HFPERCLK divisor"), QStringLiteral("0"))
                     ->setTooltip(QStringLiteral("Division factor for the DAC clock"))
                     ->setNotify()
                     ->addOption(QStringLiteral("0"), QStringLiteral("None"));
    // The value is the exponent and the label the divisor: k = 1 is shown as "/2" and k = 7 as
    // "/128", while the generated code receives 1 to 7.
    for (int k = 1; k <= 7; ++k)
        m_prescale->addOption(QString::number(k), QStringLiteral("/") + QString::number(1 << k));
    m_ch0ResetPre = addBool(QStringLiteral("ch0ResetPre"), QStringLiteral("Reset prescaler on ch0 start"), false)
                        ->setTooltip(QStringLiteral("Check to start converting as soon as conversion is triggered on "
                                                    "Channel 0. Otherwise, when clock prescaling is used the "
                                                    "conversion will start on the next prescaled clock period"));
    m_outEnablePRS =
        addBool(QStringLiteral("outEnablePRS"), QStringLiteral("Output enable control by ch1 PRS"), false)
            ->setTooltip(QStringLiteral("Set the sine output to 0 degrees when the PRS line of Channel 1 is low"));
    m_sineEnable = addBool(QStringLiteral("sineEnable"), QStringLiteral("Sine generation mode"), false)
                       ->setTooltip(QStringLiteral("In sine generation mode, a sine wave is output when the PRS line "
                                                   "of Channel 0 is high. If differential output in enabled, the "
                                                   "inverted wave will appear on the second output"))
                       ->setNotify();
    m_diff = addEnum(QStringLiteral("diff"), QStringLiteral("Output mode"), QStringLiteral("0"))
                 ->setTooltip(QStringLiteral("In differential mode, both DAC outputs are used as output for the "
                                             "bipolar voltage, taking Channel 0 as input"))
                 ->addOption(QStringLiteral("0"), QStringLiteral("Single-ended"))
                 ->addOption(QStringLiteral("1"), QStringLiteral("Differential"));
    addChannelParameters(0);
    addChannelParameters(1);
}

DacLogic::~DacLogic() = default;

// Adds the per-channel settings under a prefix, "ch0." or "ch1.", that keeps their names apart.
// The member arrays have two entries, so channel must be 0 or 1.
void DacLogic::addChannelParameters(int channel)
{
    const QString prefix = QStringLiteral("ch%1.").arg(channel);
    m_enable[channel] =
        addBool(prefix + QStringLiteral("enable"), QStringLiteral("Enable"), false)
            ->setTooltip(QStringLiteral("Check to enable the channel (it can also be enabled explicitly later)"));
    m_refreshEnable[channel] =
        addBool(prefix + QStringLiteral("refreshEnable"), QStringLiteral("Automatic refresh"), false)
            ->setTooltip(QStringLiteral("In sample/hold mode, the output needs to be refreshed due to voltage drift"))
            ->setNotify();
    m_prsSel[channel] =
        addEnum(prefix + QStringLiteral("prsSel"), QStringLiteral("PRS input"), QStringLiteral("dacPRSSELNone"))
            ->setTooltip(QStringLiteral("Conversions can be triggered by the selected PRS channel"))
            ->addOption(QStringLiteral("dacPRSSELNone"), QStringLiteral("None"));
    for (int k = 0; k <= 7; ++k)
        m_prsSel[channel]->addOption(QStringLiteral("dacPRSSELCh%1").arg(k), QStringLiteral("Channel %1").arg(k));
}

// Builds the form on parent: the module-wide settings on the left, the channel boxes one above the
// other on the right and, where it applies, the link note across the bottom.
void DacLogic::createWidget(QWidget *parent)
{
    auto *layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);

    Parameter *const settingsList[] = {m_convMode,     m_refresh, m_reference, m_diff,        m_sineEnable,
                                       m_outEnablePRS, m_outMode, m_prescale,  m_ch0ResetPre, nullptr};
    layout->addWidget(createGroupBox(QStringLiteral("Settings"), settingsList), 0, 0, 2, 1);
    for (int channel = 0; channel < 2; ++channel) {
        Parameter *const channelList[] = {m_enable[channel], m_refreshEnable[channel], m_prsSel[channel], nullptr};
        layout->addWidget(createGroupBox(QStringLiteral("Channel %1").arg(channel), channelList), channel, 1);
    }

    // Parts of the KP family get no note. For the others, the href of a link is the module name
    // that activateLink looks up, so its spelling has to match that name exactly.
    if (moduleConfig()->getChipConfig()->getPart()->getFamily() != "KP") {
        const QPixmap icon =
            parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16, QIcon::Normal, QIcon::Off);
        auto *information = new IconLabel(icon,
                                          QStringLiteral("To configure the outputs of the DAC, use "
                                                         "<a href=\"OPAMP0\">OPAMP0</a> and "
                                                         "<a href=\"OPAMP1\">OPAMP1</a>."),
                                          nullptr);
        connect(information->label(), &QLabel::linkActivated, this, &DacLogic::activateLink);
        layout->addWidget(information, 2, 0, 1, 2);
    }

    // The default continuous mode does not call for a refresh, so the interval starts disabled;
    // updateRefreshEnabled decides from then on.
    setEditorEnabled(m_refresh, false);
}

// Applies the enabling rules for the setting that changed. It touches editors only and leaves the
// values of the dependent settings as they are.
void DacLogic::parameterChanged(Parameter *p)
{
    const QString v = p->value();
    if (p == m_convMode) {
        const bool sampleHold = v == QLatin1String("dacConvModeSampleHold");
        // The channel editors come first because updateRefreshEnabled reads the enabled state of
        // the channel 0 editor.
        setEditorEnabled(m_refreshEnable[0], sampleHold);
        setEditorEnabled(m_refreshEnable[1], sampleHold);
        updateRefreshEnabled();
    } else if (p == m_prescale) {
        setEditorEnabled(m_ch0ResetPre, v != QLatin1String("0"));
    } else if (p == m_sineEnable) {
        setEditorEnabled(m_outEnablePRS, v == QLatin1String("1"));
    } else if (p == m_refreshEnable[0] || p == m_refreshEnable[1]) {
        updateRefreshEnabled();
    }
}

// The channel 0 editor's enabled state stands for sample/hold mode: both channels follow it.
void DacLogic::updateRefreshEnabled()
{
    const QLatin1String on("1");
    // Needs sample/hold mode and refresh on at least one channel. With channel 0 off and channel 1
    // on the interval is editable; a switch to sample/off disables it although the check mark
    // stays.
    setEditorEnabled(m_refresh, editorEnabled(m_refreshEnable[0]) &&
                                    (m_refreshEnable[0]->value() == on || m_refreshEnable[1]->value() == on));
}

void DacLogic::activateLink(const QString &target)
{
    IMainWindow *window = IMainWindow::instance();
    if (!window)
        return;
    // A link to a module the project does not configure is ignored.
    const std::string name = target.toLatin1().toStdString();
    for (ModuleConfig *config : moduleConfig()->getChipConfig()->getModuleConfigs()) {
        if (config->getModule()->getName() == name) {
            window->showModuleConfig(config->getModule());
            return;
        }
    }
}

// Writes the whole setup body: the init structure, the DAC_Init call and then both channels. The
// module-wide fields are written out even when they equal the defaults, unlike the channel fields.
QString DacLogic::generateCode()
{
    const QString name = fromLatin1Text(moduleConfig()->getModule()->getName());
    QString code = QStringLiteral("  DAC_Init_TypeDef init = DAC_INIT_DEFAULT;\n\n");
    code += initLine(QStringLiteral("refresh"), m_refresh->value());
    code += initLine(QStringLiteral("reference"), m_reference->value());
    code += initLine(QStringLiteral("outMode"), m_outMode->value());
    code += initLine(QStringLiteral("convMode"), m_convMode->value());
    code += initLine(QStringLiteral("prescale"), m_prescale->value());
    code += initLine(QStringLiteral("ch0ResetPre"), m_ch0ResetPre->value());
    code += initLine(QStringLiteral("outEnablePRS"), m_outEnablePRS->value());
    code += initLine(QStringLiteral("sineEnable"), m_sineEnable->value());
    code += initLine(QStringLiteral("diff"), m_diff->value());
    code += QStringLiteral("\n  DAC_Init(") + name + QStringLiteral(", &init);\n");
    code += generateChannelCode(name);
    return code;
}

// Uses one initChannel structure for both channels and writes just the fields that differ from
// what it holds at that point. With both channels enabled, enable = 1 appears once, before the
// first call; with channel 0 alone enabled, channel 1 gets enable = 0.
QString DacLogic::generateChannelCode(const QString &moduleName) const
{
    QString code = QStringLiteral("\n  DAC_InitChannel_TypeDef initChannel = DAC_INITCHANNEL_DEFAULT;\n");
    for (int n = 0; n < 2; ++n) {
        // Channel 0 starts from the defaults, channel 1 from what channel 0 left in the structure.
        const QString previousEnable = n == 0 ? m_enable[0]->defaultValue() : m_enable[0]->value();
        const QString previousRefresh = n == 0 ? m_refreshEnable[0]->defaultValue() : m_refreshEnable[0]->value();
        const QString previousPrsEnable = n == 0 ? QStringLiteral("0") : prsEnableOf(m_prsSel[0]->value());
        const QString previousPrsSel = n == 0 ? m_prsSel[0]->defaultValue() : m_prsSel[0]->value();
        const QString prsEnable = prsEnableOf(m_prsSel[n]->value());

        code += QStringLiteral("\n");
        appendFieldIfChanged(code, QStringLiteral("initChannel.enable       "), m_enable[n]->value(), previousEnable);
        appendFieldIfChanged(code, QStringLiteral("initChannel.refreshEnable"), m_refreshEnable[n]->value(),
                             previousRefresh);
        appendFieldIfChanged(code, QStringLiteral("initChannel.prsEnable    "), prsEnable, previousPrsEnable);
        // A selection is of no use while the input is off. If channel 0 uses dacPRSSELCh3 and
        // channel 1 uses None, prsEnable = 0 is written and the old prsSel stays in the structure
        // unused.
        if (prsEnable == QLatin1String("1"))
            appendFieldIfChanged(code, QStringLiteral("initChannel.prsSel       "), m_prsSel[n]->value(),
                                 previousPrsSel);
        // The call is written for disabled channels too, and it has to follow the assignments it
        // depends on.
        code += QStringLiteral("  DAC_InitChannel(") + moduleName + QStringLiteral(", &initChannel, ") +
                QString::number(n) + QStringLiteral(");\n");
    }
    return code;
}

} // namespace chip_config
