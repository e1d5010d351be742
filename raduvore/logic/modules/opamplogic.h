#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"
#include "raduvore/widgets/svgdiagram.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace chip_config {

// Settings of one operational amplifier of DAC0 (OPAMP0 to OPAMP2): nine Parameters, an editor with
// presets and a schematic whose selected input switches are drawn green, and the body of its setup
// function. OPAMP0 and OPAMP1 are locked while DAC0 is enabled, which then drives them.
class OpampLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit OpampLogic(ModuleConfig *config);
    ~OpampLogic() override;

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

    // The statement that routes amplifier n's output through DAC0's multiplexer register.
    static QString generateOutputEnableCode(int n, bool mainOutputEnabled, unsigned outputPinMask);

    const SvgDiagram &getDiagram() const { return m_diagram; }

public Q_SLOTS:
    void parameterChanged(Parameter *p) override;

protected Q_SLOTS:
    void loadPreset();
    void dacEnabled(bool enabled);

private:
    void setValueAndReload(Parameter *p, const QString &value);
    void highlightElement(const QString &id, bool highlighted);
    // The project's DAC0 configuration; null when the project has none.
    ModuleConfig *dacConfig() const;
    bool dacIsEnabled() const;
    unsigned outputPinMask() const;
    QString outputPinNames(unsigned mask) const;

    int m_opampIndex;
    Parameter *m_posSel;
    Parameter *m_negSel;
    Parameter *m_outMode;
    Parameter *m_resSel;
    Parameter *m_resInMux;
    Parameter *m_lpfPosPadDisable;
    Parameter *m_lpfNegPadDisable;
    Parameter *m_nextOut;
    Parameter *m_hcmDisable;
    // Belong to the current editor; null once it is gone, so a later DAC0 change touches nothing.
    QPointer<QGroupBox> m_settingsGroup;
    QPointer<QComboBox> m_presetCombo;
    QPointer<QPushButton> m_loadButton;
    SvgDiagram m_diagram;
};

} // namespace chip_config
