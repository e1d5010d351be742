#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

#include <QMap>
#include <QPointer>

class QGroupBox;

namespace chip_config {

// Settings of an analog comparator (ACMP0, ACMP1): twelve Parameters, an editor with a checkable
// channel group, and the body of its setup function.
class AcmpLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit AcmpLogic(ModuleConfig *config);
    ~AcmpLogic() override;

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

    // Whether mode is exactly "capsense".
    bool isCapsenseMode() const;
    // Bias current in uA to the comparator's 6-bit bias index.
    const QMap<double, char> &getBiasMap() const { return m_biasMap; }

public Q_SLOTS:
    void parameterChanged(Parameter *p) override;

private Q_SLOTS:
    void channelGroupToggled(bool checked);

private:
    void buildBiasTable();
    void applyChannelRule();
    int biasIndex() const;

    QMap<double, char> m_biasMap;
    Parameter *m_mode;
    Parameter *m_bias;
    Parameter *m_interruptOnFallingEdge;
    Parameter *m_interruptOnRisingEdge;
    Parameter *m_warmTime;
    Parameter *m_hysteresisLevel;
    Parameter *m_resistor;
    Parameter *m_inactiveValue;
    Parameter *m_lowPowerReferenceEnabled;
    Parameter *m_vddLevel;
    Parameter *m_negSel;
    Parameter *m_posSel;
    // Belongs to the editor; null before the first editor and once the editor is gone.
    QPointer<QGroupBox> m_channelGroup;
};

} // namespace chip_config
