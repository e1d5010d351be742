#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class OscillatorConfig;
class QGridLayout;
class QLabel;

namespace chip_config {

class CustomLogicXO;
class CustomSetting;
class CustomSettingDouble;

// The crystal oscillator panel: the chip revision where the part has a choice, the crystal's
// frequency, ESR and shunt capacitance, the load and parasitic capacitances, the load capacitance
// they give and the calculation's verdict. Its settings belong to the logic; each edit is stored,
// then calculated, then shown.
class CustomLogicXOWidget : public QWidget
{
    Q_OBJECT

public:
    // Builds the panel from the calculation's values and appends its settings to the logic's list;
    // runs the calculation twice (C2, then C1).
    CustomLogicXOWidget(CustomLogicXO *logic, OscillatorConfig *oscillatorConfig, QWidget *parent);

    // The setting's label at (row, 0) with the tooltip, when not null, and its editor at (row, 1).
    static void addSettingRow(QGridLayout *grid, CustomSetting *setting, int row, const QString &tooltip);

private Q_SLOTS:
    void updateConclusion();
    void updateCL();

private:
    // The logic owns the calculation and the settings; either may go before the panel.
    QPointer<OscillatorConfig> m_oscillatorConfig;
    QPointer<CustomSettingDouble> m_parasiticSetting;
    QPointer<CustomSettingDouble> m_loadCapacitor1Setting;
    QPointer<CustomSettingDouble> m_loadCapacitor2Setting;
    QLabel *m_loadCapacitanceLabel;
    QLabel *m_conclusionLabel;
};

} // namespace chip_config
