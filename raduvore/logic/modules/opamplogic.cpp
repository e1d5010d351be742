/*
 * Holds the nine settings of one DAC0 amplifier, edits them and turns them into C source text. The
 * constructor takes the amplifier's number from the module name, and that number then picks preset
 * rows, diagram file, signal names and register names. Loading a preset writes into the same
 * Parameters that the user edits, and generateCode reads them back. A change of an input selector
 * recolours the schematic through parameterChanged. While DAC0 is enabled, generateCode ignores
 * the settings of OPAMP0 and OPAMP1 and emits just their output routing.
 */
#include "raduvore/logic/modules/opamplogic.h"

#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/fileutil.h"
#include "util/helptext.h"

#include <QComboBox>
#include <QDomDocument>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSvgWidget>

#include <iterator>

namespace chip_config {

namespace {

struct Preset
{
    // Stored as the combo box item's data, so loadPreset depends neither on the shown text nor on
    // the position, which shifts when OPAMP2 skips an entry.
    const char *key;
    const char *text;
};

// In the order offered; OPAMP2 has no next amplifier for the two-opamp driver.
const Preset presets[] = {{"ugain", "Unity gain voltage follower"},      {"inv", "Inverting amplifier mode"},
                          {"ninv", "Non-inverting amplifier mode"},      {"cinv", "Cascaded inverting amplifier"},
                          {"cninv", "Cascaded non-inverting amplifier"}, {"2diff", "Two-opamp differential driver"},
                          {"3diff", "Three-opamp differential receiver"}};

// One row of settings for a preset. A preset whose amplifiers play different parts has a row for
// each part, so its key occurs several times with different amplifier bits.
struct PresetValues
{
    const char *key;
    // Bit n set: the row holds for OPAMPn.
    unsigned amplifiers;
    // From here to resInMux the texts are option values of the Parameters of the same name; they
    // must match the values added in the constructor and go into the generated code unchanged.
    const char *negSel;
    const char *posSel;
    const char *outMode;
    const char *resSel;
    const char *resInMux;
    const char *nextOut;
};

// Rows with the same key have no amplifier bit in common, so at most one row fits and their order
// does not matter. Rows for OPAMP2 keep to opaOutModeMain and nextout "0", because the constructor
// offers it no alternative output and createWidget disables its nextout editor.
const PresetValues presetValues[] = {
    {"ugain", 7, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeMain", "opaResSelDefault", "opaResInMuxDisable",
     "0"},
    {"inv", 7, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxNegPad", "0"},
    {"ninv", 7, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "0"},
    {"cinv", 1, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eqR1", "opaResInMuxNegPad", "1"},
    {"cinv", 2, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eqR1", "opaResInMuxOpaIn", "1"},
    {"cinv", 4, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxOpaIn", "0"},
    {"cninv", 1, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "1"},
    {"cninv", 2, "opaNegSelResTap", "opaPosSelOpaIn", "opaOutModeAll", "opaResSelR2eq0_33R1", "opaResInMuxNegPad", "1"},
    {"cninv", 4, "opaNegSelResTap", "opaPosSelOpaIn", "opaOutModeMain", "opaResSelR2eq0_33R1", "opaResInMuxNegPad",
     "0"},
    {"2diff", 1, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeAll", "opaResSelDefault", "opaResInMuxDisable",
     "1"},
    {"2diff", 2, "opaNegSelResTap", "opaPosSelPosPad", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxOpaIn", "0"},
    {"3diff", 1, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeAll", "opaResSelR2eqR1", "opaResInMuxNegPad", "1"},
    {"3diff", 2, "opaNegSelUnityGain", "opaPosSelPosPad", "opaOutModeAll", "opaResSelDefault", "opaResInMuxDisable",
     "1"},
    {"3diff", 4, "opaNegSelResTap", "opaPosSelResTapOpa0", "opaOutModeMain", "opaResSelR2eqR1", "opaResInMuxOpaIn",
     "0"},
};

struct Switch
{
    const char *id;
    const char *greenWhen;
};

// opaPosSelDisable has no entry here, so choosing it leaves all three switches unfilled. The same
// holds for the disabled values of the two tables below.
const Switch posSwitches[] = {{"possel-pospad", "opaPosSelPosPad"},
                              {"possel-nextout", "opaPosSelOpaIn"},
                              {"possel-restap", "opaPosSelResTapOpa0"}};
const Switch negSwitches[] = {
    {"negsel-ug", "opaNegSelUnityGain"}, {"negsel-restap", "opaNegSelResTap"}, {"negsel-negpad", "opaNegSelNegPad"}};
const Switch resSwitches[] = {{"resmux-nextout", "opaResInMuxOpaIn"},
                              {"resmux-pospad", "opaResInMuxPosPad"},
                              {"resmux-negpad", "opaResInMuxNegPad"},
                              {"resmux-vss", "opaResInMuxVss"}};

// Takes the last character as the number: "OPAMP1" gives 1. An empty name or one without a digit
// at the end gives 0 and so is treated as OPAMP0.
int indexOfModule(const std::string &name)
{
    if (name.empty())
        return 0;
    const char last = name.back();
    return last >= '0' && last <= '9' ? last - '0' : 0;
}

// "  init.<field> = <value>;" with the "=" signs in one column.
QString initLine(const char *field, const QString &value)
{
    // leftJustified pads with blanks but does not cut: "lpfPosPadDisable" has 16 characters and
    // gets one blank, "npEn" gets 13. A field name of 17 or more characters would lose the gap
    // before the "=".
    return QStringLiteral("  init.") + QString::fromLatin1(field).leftJustified(17) + QStringLiteral("= ") + value +
           QStringLiteral(";\n");
}

// The names of the set bits of the mask, from bit 0 up, each after the separator.
QString outputPinTerms(int n, unsigned mask)
{
    // The loop ends once no set bit is left at k or above. With n = 1 and mask 5 it adds OUT0,
    // skips OUT1, adds OUT2 and stops at k = 3, as 5 >> 3 is 0. A mask of 0 gives empty text, on
    // which generateOutputEnableCode relies.
    QString terms;
    for (int k = 0; mask >> k; ++k) {
        if (mask & (1u << k))
            terms += QStringLiteral("\n    | DAC_OPA%1MUX_OUTPEN_OUT%2").arg(n).arg(k);
    }
    return terms;
}

} // namespace

// Each option value is an identifier that generateCode copies into the C text; the text after it
// is just the label. posSel, negSel and resInMux ask for notification because parameterChanged
// draws their switches.
OpampLogic::OpampLogic(ModuleConfig *config) :
    CustomModuleLogic(config), m_opampIndex(indexOfModule(config->getModule()->getName()))
{
    m_posSel = addEnum(QStringLiteral("posSel"), QStringLiteral("Positive input"), QStringLiteral("opaPosSelPosPad"))
                   ->setTooltip(QStringLiteral("Positive input of the amplifier"))
                   ->setNotify()
                   ->addOption(QStringLiteral("opaPosSelDisable"), QStringLiteral("Disabled"))
                   ->addOption(QStringLiteral("opaPosSelPosPad"), QStringLiteral("Positive pad"))
                   ->addOption(QStringLiteral("opaPosSelOpaIn"), QStringLiteral("Nextout"))
                   ->addOption(QStringLiteral("opaPosSelResTapOpa0"), QStringLiteral("Resistor ladder"));
    m_negSel = addEnum(QStringLiteral("negSel"), QStringLiteral("Negative input"), QStringLiteral("opaNegSelUnityGain"))
                   ->setTooltip(QStringLiteral("Negative input of the amplifier"))
                   ->setNotify()
                   ->addOption(QStringLiteral("opaNegSelDisable"), QStringLiteral("Disabled"))
                   ->addOption(QStringLiteral("opaNegSelUnityGain"), QStringLiteral("Unity gain"))
                   ->addOption(QStringLiteral("opaNegSelResTap"), QStringLiteral("Resistor ladder"))
                   ->addOption(QStringLiteral("opaNegSelNegPad"), QStringLiteral("Negative pad"));
    const bool lastAmplifier = m_opampIndex == 2;
    m_outMode =
        addEnum(QStringLiteral("outMode"), QStringLiteral("Output"), QStringLiteral("opaOutModeMain"))
            ->setTooltip(QStringLiteral("Choose where the output of the amplifier will be available"))
            ->addOption(QStringLiteral("opaOutModeDisable"), QStringLiteral("Disabled"))
            ->addOption(QStringLiteral("opaOutModeMain"), QStringLiteral("Main to pin"))
            ->addOptionUnless(lastAmplifier, QStringLiteral("opaOutModeAlt"), QStringLiteral("Alternative"))
            ->addOptionUnless(lastAmplifier, QStringLiteral("opaOutModeAll"), QStringLiteral("Main and alternative"));
    m_resSel =
        addEnum(QStringLiteral("resSel"), QStringLiteral("Resistor ladder gain"), QStringLiteral("opaResSelDefault"))
            ->setTooltip(QStringLiteral("Gain of the resistor ladder (R2/R1)"))
            ->addOption(QStringLiteral("opaResSelDefault"), QStringLiteral("Default"))
            ->addOption(QStringLiteral("opaResSelR2eq0_33R1"), QStringLiteral("0.33"))
            ->addOption(QStringLiteral("opaResSelR2eqR1"), QStringLiteral("1.0"))
            ->addOption(QStringLiteral("opaResSelR1eq1_67R1"), QStringLiteral("1.67"))
            ->addOption(QStringLiteral("opaResSelR2eq2R1"), QStringLiteral("2.0"))
            ->addOption(QStringLiteral("opaResSelR2eq3R1"), QStringLiteral("3.0"))
            ->addOption(QStringLiteral("opaResSelR2eq4_33R1"), QStringLiteral("4.33"))
            ->addOption(QStringLiteral("opaResSelR2eq7R1"), QStringLiteral("7.0"))
            ->addOption(QStringLiteral("opaResSelR2eq15R1"), QStringLiteral("15.0"));
    m_resInMux = addEnum(QStringLiteral("resInMux"), QStringLiteral("Resistor ladder input"),
                         QStringLiteral("opaResInMuxDisable"))
                     ->setTooltip(QStringLiteral("Input of the resistor ladder"))
                     ->setNotify()
                     ->addOption(QStringLiteral("opaResInMuxDisable"), QStringLiteral("Disabled"))
                     ->addOption(QStringLiteral("opaResInMuxOpaIn"), QStringLiteral("Nextout"))
                     ->addOption(QStringLiteral("opaResInMuxNegPad"), QStringLiteral("Negative pad"))
                     ->addOption(QStringLiteral("opaResInMuxPosPad"), QStringLiteral("Positive pad"))
                     ->addOption(QStringLiteral("opaResInMuxVss"), QStringLiteral("Vss"));
    m_lpfPosPadDisable =
        addBool(QStringLiteral("lpfPosPadDisable"), QStringLiteral("Disable low pass filter on positive pad"), false)
            ->setTooltip(QStringLiteral("Check to disable low pass filtering of the positive pad"));
    m_lpfNegPadDisable =
        addBool(QStringLiteral("lpfNegPadDisable"), QStringLiteral("Disable low pass filter on negative pad"), false)
            ->setTooltip(QStringLiteral("Check to disable low pass filtering of the negative pad"));
    m_nextOut =
        addBool(QStringLiteral("nextOut"), QStringLiteral("Enable nextout"), false)
            ->setTooltip(QStringLiteral("Makes the output of this amplifier available as input to the next one"));
    m_hcmDisable = addBool(QStringLiteral("hcmDisable"), QStringLiteral("Disable rail-to-rail input"), false)
                       ->setTooltip(QStringLiteral(
                           "Improves linearity of the amplifier at the cost of reduced input signal swing"));
}

OpampLogic::~OpampLogic() = default;

// The steps depend on one another: the editors must exist before the one of nextOut is disabled,
// and the controls must be in the layout before the height is measured.
void OpampLogic::createWidget(QWidget *parent)
{
    auto *layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *combo = new QComboBox;
    m_presetCombo = combo;
    for (const Preset &preset : presets) {
        if (m_opampIndex == 2 && qstrcmp(preset.key, "2diff") == 0)
            continue;
        combo->addItem(QString::fromLatin1(preset.text), QString::fromLatin1(preset.key));
    }
    util::setHelpText(combo, QStringLiteral("Presets containing the most typical amplifier settings (details can be "
                                            "found in the reference manual)"));
    layout->addWidget(combo, 0, 0);

    auto *button = new QPushButton(QStringLiteral("Load settings"));
    m_loadButton = button;
    connect(button, &QPushButton::pressed, this, &OpampLogic::loadPreset);
    util::setHelpText(button, QStringLiteral("Loads settings from the selected preset"));
    layout->addWidget(button, 0, 1);

    Parameter *const settingsList[] = {m_posSel,   m_negSel,           m_outMode,          m_nextOut,    m_resSel,
                                       m_resInMux, m_lpfPosPadDisable, m_lpfNegPadDisable, m_hcmDisable, nullptr};
    QGroupBox *group = createGroupBox(QStringLiteral("Settings"), settingsList);
    m_settingsGroup = group;
    layout->addWidget(group, 1, 0, 1, 2);

    // OPAMP2 has no following amplifier to feed. This relies on createGroupBox above having made
    // the editor.
    m_nextOut->widget()->setEnabled(m_opampIndex != 2);

    m_diagram.setDocument(util::parseXmlFile(QStringLiteral(":/res/diag/opamp%1.svg").arg(m_opampIndex)));
    // With the box already in the layout, sizeHint covers the combo box, the button and the
    // settings; the diagram gets 20 percent more, so 400 gives 480.
    const int height = int(parent->sizeHint().height() * 1.2);
    layout->addWidget(m_diagram.createWidget(height), 0, 2, 2, 1);

    if (m_opampIndex != 2) {
        // Without a DAC0 configuration nothing drives the amplifier: it stays unlocked.
        if (ModuleConfig *dac = dacConfig()) {
            dacEnabled(dac->isEnabled());
            // The receiver is this object, not the editor, so the connection outlives the editor.
            // UniqueConnection keeps a second createWidget from adding another one, which would
            // run dacEnabled twice for each change.
            connect(dac, &ModuleConfig::enabledChanged, this, &OpampLogic::dacEnabled, Qt::UniqueConnection);
        }
    }
}

// Recolours one group of switches after its selector changed. The range from first up to, but not
// including, last becomes the table that belongs to p; other Parameters have nothing to draw and
// leave early without a reload.
void OpampLogic::parameterChanged(Parameter *p)
{
    const Switch *first = nullptr;
    const Switch *last = nullptr;
    if (p == m_posSel) {
        first = std::begin(posSwitches);
        last = std::end(posSwitches);
    } else if (p == m_negSel) {
        first = std::begin(negSwitches);
        last = std::end(negSwitches);
    } else if (p == m_resInMux) {
        first = std::begin(resSwitches);
        last = std::end(resSwitches);
    } else {
        return;
    }
    // All switches of the group are set, not just the chosen one, because the one green before has
    // to be cleared. With posSel at opaPosSelOpaIn, possel-nextout becomes green and the other two
    // get "none".
    const QString value = p->value();
    for (const Switch *s = first; s != last; ++s)
        highlightElement(QString::fromLatin1(s->id), value == QLatin1String(s->greenWhen));
    m_diagram.reload();
}

// Copies the chosen preset into the Parameters of this amplifier alone; a cascade is complete
// after the same preset is loaded in each amplifier that takes part. With a matching row all nine
// settings are overwritten, so no earlier choice is mixed into the preset.
void OpampLogic::loadPreset()
{
    // Without a combo box the key is empty and fits no row; the three switches at the end are
    // still reset.
    const QString key = m_presetCombo ? m_presetCombo->currentData().toString() : QString();
    for (const PresetValues &preset : presetValues) {
        // Key and amplifier bit must both fit. "cinv" on OPAMP1 tests 1u << 1 = 2: the row with 1
        // is passed over, the row with 2 is taken.
        if (key != QLatin1String(preset.key) || !(preset.amplifiers & (1u << m_opampIndex)))
            continue;
        setValueAndReload(m_negSel, QString::fromLatin1(preset.negSel));
        setValueAndReload(m_posSel, QString::fromLatin1(preset.posSel));
        setValueAndReload(m_outMode, QString::fromLatin1(preset.outMode));
        setValueAndReload(m_resSel, QString::fromLatin1(preset.resSel));
        setValueAndReload(m_resInMux, QString::fromLatin1(preset.resInMux));
        setValueAndReload(m_nextOut, QString::fromLatin1(preset.nextOut));
        break;
    }
    const QString off = QStringLiteral("0");
    setValueAndReload(m_lpfPosPadDisable, off);
    setValueAndReload(m_lpfNegPadDisable, off);
    setValueAndReload(m_hcmDisable, off);
}

// Runs on DAC0's enabledChanged and once from createWidget, as the signal does not report the
// initial state. The Parameters keep their values while locked, so they count again in
// generateCode when DAC0 is switched off.
void OpampLogic::dacEnabled(bool enabled)
{
    if (m_presetCombo)
        m_presetCombo->setEnabled(!enabled);
    if (m_loadButton)
        m_loadButton->setEnabled(!enabled);
    if (m_settingsGroup) {
        m_settingsGroup->setEnabled(!enabled);
        m_settingsGroup->setToolTip(enabled ? QStringLiteral("This OPAMP is used by the DAC") : QString());
    }
}

// Sets the value first and then has the editor, if there is one, load it again; in the other order
// the editor would keep showing the old value.
void OpampLogic::setValueAndReload(Parameter *p, const QString &value)
{
    p->setValue(value);
    if (ParameterWidget *editor = p->widget())
        editor->reloadParam();
}

void OpampLogic::highlightElement(const QString &id, bool highlighted)
{
    m_diagram.setStyleProperty(id, QStringLiteral("fill"),
                               highlighted ? QStringLiteral("green") : QStringLiteral("none"));
}

ModuleConfig *OpampLogic::dacConfig() const
{
    for (ModuleConfig *config : moduleConfig()->getChipConfig()->getModuleConfigs()) {
        if (config->getModule()->getName() == "DAC0")
            return config;
    }
    return nullptr;
}

bool OpampLogic::dacIsEnabled() const
{
    const ModuleConfig *dac = dacConfig();
    return dac && dac->isEnabled();
}

// Collects the enabled output signals as bits, bit k for output k. OPAMP0 with OUT0ALT_1 and
// OUT0ALT_3 enabled gives 2 | 8 = 10.
unsigned OpampLogic::outputPinMask() const
{
    unsigned mask = 0;
    const int outputs = m_opampIndex == 2 ? 2 : 5;
    for (int k = 0; k < outputs; ++k) {
        const QString name = m_opampIndex == 2 ? QStringLiteral("OUT%1_%2").arg(m_opampIndex).arg(k)
                                               : QStringLiteral("OUT%1ALT_%2").arg(m_opampIndex).arg(k);
        if (isSignalEnabled(name))
            mask |= 1u << k;
    }
    return mask;
}

// The same register bits as the output-enable statement names, or "0" without any.
QString OpampLogic::outputPinNames(unsigned mask) const
{
    if (!mask)
        return QStringLiteral("0");
    // Each term starts with the separator, so the first one is cut off: mask 3 for OPAMP0 gives
    // OUT0's name, the separator and OUT1's name.
    return outputPinTerms(m_opampIndex, mask).mid(QStringLiteral("\n    | ").size());
}

// The mode follows from two questions, main output or not and alternatives or not: n = 1 with main
// output and mask 2 gives OUTMODE_ALL plus DAC_OPA1MUX_OUTPEN_OUT1, the same mask without main
// output gives ALT, and mask 0 without it gives DISABLE.
QString OpampLogic::generateOutputEnableCode(int n, bool mainOutputEnabled, unsigned outputPinMask)
{
    const QString terms = outputPinTerms(n, outputPinMask);
    const QString registerName = QStringLiteral("OPA%1MUX").arg(n);
    const bool alternatives = !terms.isEmpty();
    const QString mode = mainOutputEnabled ? (alternatives ? QStringLiteral("ALL") : QStringLiteral("MAIN"))
                                           : (alternatives ? QStringLiteral("ALT") : QStringLiteral("DISABLE"));
    return QStringLiteral("  DAC0->") + registerName + QStringLiteral(" |= DAC_") + registerName +
           QStringLiteral("_OUTMODE_") + mode + terms + QStringLiteral(";\n");
}

QString OpampLogic::generateCode()
{
    const unsigned mask = outputPinMask();
    const QString posValue = m_posSel->value();
    const QString negValue = m_negSel->value();
    const QString resInMuxValue = m_resInMux->value();
    // A pad is needed if either the amplifier input or the resistor ladder is connected to it. The
    // "inv" preset uses the positive pad as input and the negative pad for the ladder, so ppEn and
    // npEn both become 1; "ugain" gets ppEn 1 and npEn 0.
    const bool positivePad =
        posValue == QLatin1String("opaPosSelPosPad") || resInMuxValue == QLatin1String("opaResInMuxPosPad");
    const bool negativePad =
        negValue == QLatin1String("opaNegSelNegPad") || resInMuxValue == QLatin1String("opaResInMuxNegPad");

    // This must come before the init record: with DAC0 enabled the editor is locked, and its
    // settings must not reach the code.
    if (m_opampIndex != 2 && dacIsEnabled()) {
        const bool mainOutput = isSignalEnabled(QStringLiteral("OUT%1").arg(m_opampIndex));
        return generateOutputEnableCode(m_opampIndex, mainOutput, mask);
    }

    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    QString code =
        QStringLiteral("  OPAMP_Init_TypeDef init = ") +
        (m_opampIndex == 2 ? QStringLiteral("OPA_INIT_UNITY_GAIN_OPA2") : QStringLiteral("OPA_INIT_UNITY_GAIN")) +
        QStringLiteral(";\n\n");
    code += initLine("negSel", negValue);
    code += initLine("posSel", posValue);
    code += initLine("outMode", m_outMode->value());
    code += initLine("resSel", m_resSel->value());
    code += initLine("resInMux", resInMuxValue);
    code += initLine("outPen", outputPinNames(mask));
    code += initLine("lpfPosPadDisable", m_lpfPosPadDisable->value());
    code += initLine("lpfNegPadDisable", m_lpfNegPadDisable->value());
    code += initLine("nextOut", m_nextOut->value());
    code += initLine("npEn", negativePad ? one : zero);
    code += initLine("ppEn", positivePad ? one : zero);
    code += initLine("hcmDisable", m_hcmDisable->value());
    code += QStringLiteral("\n  OPAMP_Enable(DAC0, OPA%1, &init);\n").arg(m_opampIndex);
    return code;
}

} // namespace chip_config
