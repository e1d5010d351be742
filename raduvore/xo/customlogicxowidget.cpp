/*
 * Builds the crystal oscillator panel and keeps it in step with the calculation. Revision,
 * frequency, ESR and C0 editors are connected straight to the calculation, while the parasitic
 * value and both load capacitors pass through updateCL(), which adds them up first. A finished
 * calculation signals back, and updateConclusion() shows its verdict. Settings are appended to the
 * logic's list in panel order. The slots test their pointers because the calculation and the
 * settings can be destroyed before the panel.
 */
#include "raduvore/xo/customlogicxowidget.h"

#include "raduvore/logic/framework/customsettingdouble.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/xo/customlogicxo.h"
#include "raduvore/xo/oscillatorconfig.h"
#include "raduvore/xo/xosettings_p.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace chip_config {

namespace {

const char c0Tooltip[] = "The value that is suggested for C<sub>0</sub> is typical for most X-tals. This might not be "
                         "true for your specific X-tal, so please verify what the real specified value is for your "
                         "crystal and then overwrite the value.";
// The value counts once per pin, which is why updateCL() adds it to C1 and to C2.
const char parasiticTooltip[] = "This value is per trace/pin. If you are unsure, use the default value.";

CustomSettingDouble *numberSetting(const xo_settings::NumberSetting &table, double initial)
{
    // The limits are set before the value, so the initial value is taken under the table's range
    // and not under whatever range a new setting starts with. The caller has to put the result in
    // the logic's list, which owns it.
    auto *setting = new CustomSettingDouble(table.id, table.label, table.suffix);
    setting->setRange(table.minimum, table.maximum);
    setting->setValue(initial);
    return setting;
}

} // namespace

CustomLogicXOWidget::CustomLogicXOWidget(CustomLogicXO *logic, OscillatorConfig *oscillatorConfig, QWidget *parent) :
    QWidget(parent), m_oscillatorConfig(oscillatorConfig)
{
    using namespace xo_settings;
    // Connected before the labels exist, so nothing may start a calculation until
    // m_conclusionLabel is made; updateConclusion() writes to it unchecked.
    connect(oscillatorConfig, &OscillatorConfig::calculationComplete, this, &CustomLogicXOWidget::updateConclusion);
    auto *mainGrid = new QGridLayout(this);

    // Stays null when the part offers no choice; the layout at the end tests it.
    QGroupBox *revisionBox = nullptr;
    const QStringList revisions = oscillatorConfig->revisions();
    // The same limit as CustomLogicXO::offersRevisionChoice(). The two must agree, or a stored
    // revision would be checked without an editor or shown without a check.
    if (revisions.size() >= 2) {
        revisionBox = new QGroupBox(QStringLiteral("UVK32 Settings"), this);
        auto *grid = new QGridLayout(revisionBox);
        auto *revision = new CustomSettingEnum(revisionId, revisionLabel);
        // The revision text is used for both arguments, since the logic compares the stored text
        // with revisions() directly.
        for (const QString &text : revisions)
            revision->m_values.push_back(new EnumValue(toLatin1Text(text), toLatin1Text(text)));
        revision->createComboBox();
        // Set before the box is connected, so showing the present revision does not start a
        // calculation.
        revision->setValue(toLatin1Text(oscillatorConfig->revision()));
        // The text changes after the setting has stored it. A stored text that is no choice leaves
        // the box without a choice; the calculation then keeps its revision.
        auto *box = static_cast<QComboBox *>(revision->widget());
        // The calculation is also the connection's context object, so the connection ends with it
        // and the captured pointer is not used afterwards.
        connect(box, &QComboBox::currentTextChanged, oscillatorConfig, [oscillatorConfig](const QString &text) {
            if (!text.isEmpty())
                oscillatorConfig->setRevision(text);
        });
        logic->m_settings.push_back(revision);
        grid->setColumnStretch(0, 1);
        addSettingRow(grid, revision, 0, QString());
    }

    auto *crystalBox = new QGroupBox(QStringLiteral("Crystal characteristics"), this);
    auto *crystalGrid = new QGridLayout(crystalBox);
    CustomSettingDouble *crystal[3];
    // The setters are given as slot strings, which are matched by name at run time; renaming a
    // setter in OscillatorConfig breaks the row without a compile error.
    const struct
    {
        const NumberSetting &table;
        double initial;
        const char *setter;
    } crystalRows[] = {
        {frequency, oscillatorConfig->frequency(), SLOT(setFrequency(double))},
        {esr, oscillatorConfig->esr(), SLOT(setESR(double))},
        {c0, oscillatorConfig->c0(), SLOT(setC0(double))},
    };
    for (int i = 0; i < 3; ++i) {
        // The initial value is in place before connectChanged(), so building the rows does not
        // recalculate.
        crystal[i] = numberSetting(crystalRows[i].table, crystalRows[i].initial);
        crystal[i]->connectChanged(oscillatorConfig, crystalRows[i].setter);
        logic->m_settings.push_back(crystal[i]);
    }
    crystalGrid->setColumnStretch(0, 1);
    addSettingRow(crystalGrid, crystal[0], 0, QString());
    addSettingRow(crystalGrid, crystal[1], 1, QString());
    addSettingRow(crystalGrid, crystal[2], 2, QString::fromLatin1(c0Tooltip));

    auto *circuitBox = new QGroupBox(QStringLiteral("Circuit characteristics"), this);
    auto *circuitGrid = new QGridLayout(circuitBox);
    m_parasiticSetting = numberSetting(parasitic, initialParasitic);
    // The calculation's C1 and C2 include the pin's share, so the offset is taken off for the
    // editor; updateCL() adds the parasitic value back.
    m_loadCapacitor1Setting = numberSetting(c1, oscillatorConfig->c1() - loadCapacitorOffset);
    m_loadCapacitor2Setting = numberSetting(c2, oscillatorConfig->c2() - loadCapacitorOffset);
    for (CustomSettingDouble *setting :
         {m_parasiticSetting.data(), m_loadCapacitor1Setting.data(), m_loadCapacitor2Setting.data()}) {
        // One slot serves all three, because a change of the parasitic value alters both sums.
        setting->connectChanged(this, SLOT(updateCL()));
        logic->m_settings.push_back(setting);
    }
    auto *caption = new QLabel(QStringLiteral("Calculated C<sub>L</sub>"), this);
    m_loadCapacitanceLabel = new QLabel(this);
    circuitGrid->setColumnStretch(0, 1);
    addSettingRow(circuitGrid, m_parasiticSetting, 0, QString::fromLatin1(parasiticTooltip));
    addSettingRow(circuitGrid, m_loadCapacitor1Setting, 1, QString());
    addSettingRow(circuitGrid, m_loadCapacitor2Setting, 2, QString());
    circuitGrid->addWidget(caption, 3, 0);
    circuitGrid->addWidget(m_loadCapacitanceLabel, 3, 1);

    auto *resultBox = new QGroupBox(QStringLiteral("Result"), this);
    auto *resultGrid = new QGridLayout(resultBox);
    m_conclusionLabel = new QLabel(this);
    m_conclusionLabel->setWordWrap(true);
    resultGrid->addWidget(m_conclusionLabel, 1, 0, 1, 2);

    mainGrid->setColumnStretch(0, 1);
    // Without a revision box row 1 stays empty and the other boxes keep their rows.
    if (revisionBox)
        mainGrid->addWidget(revisionBox, 1, 0, 1, 2);
    mainGrid->addWidget(crystalBox, 2, 0, 1, 2);
    mainGrid->addWidget(circuitBox, 3, 0, 1, 2);
    mainGrid->addWidget(resultBox, 4, 0, 1, 2);

    // Needed besides updateCL(): without an oscillator the setters there return without a signal,
    // and the label would never be filled.
    updateConclusion();
    updateCL();
}

void CustomLogicXOWidget::addSettingRow(QGridLayout *grid, CustomSetting *setting, int row, const QString &tooltip)
{
    // Made without a parent; adding it to the grid gives it to the widget the grid is installed
    // on, as happens with the editor below.
    auto *label = new QLabel(fromLatin1Text(setting->label()));
    // Tests for null, not for empty: QString() means no tooltip, while an empty but non-null text
    // would still be set.
    if (!tooltip.isNull())
        label->setToolTip(tooltip);
    grid->addWidget(label, row, 0);
    grid->addWidget(setting->widget(), row, 1);
}

void CustomLogicXOWidget::updateConclusion()
{
    // After the calculation is gone the label keeps its last text.
    if (m_oscillatorConfig)
        m_conclusionLabel->setText(m_oscillatorConfig->conclusion());
}

void CustomLogicXOWidget::updateCL()
{
    // The settings' pointers become null when the logic builds another panel, so a replaced panel
    // stops here and can't overwrite the new panel's values.
    if (!m_oscillatorConfig || !m_parasiticSetting || !m_loadCapacitor1Setting || !m_loadCapacitor2Setting)
        return;
    const double c1 = m_loadCapacitor1Setting->doubleValue() + m_parasiticSetting->doubleValue();
    const double c2 = m_loadCapacitor2Setting->doubleValue() + m_parasiticSetting->doubleValue();
    // Each setter runs a full calculation and signals. The first result pairs the new C2 with the
    // old C1; the second call replaces it with the final one.
    m_oscillatorConfig->setC2(c2);
    m_oscillatorConfig->setC1(c1);
    // Both at 0 would divide 0 by 0: no load capacitance at all.
    const double sum = c1 + c2;
    // Two capacitors in series: editors at 15 and 15 with 5 parasitic give 20 and 20, so 400 / 40
    // = 10 pF.
    const double loadCapacitance = sum == 0 ? 0 : c1 * c2 / sum;
    // Three significant digits: 8.3333 is shown as 8.33 pF.
    m_loadCapacitanceLabel->setText(QStringLiteral("%1 pF").arg(loadCapacitance, 0, 'g', 3));
}

} // namespace chip_config
