#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

#include <QMap>
#include <QStringList>

namespace chip_config {

// Settings of the supply-voltage comparator: its trigger level, bias current, interrupts and
// warm-up, and the body of its setup function.
class VcmpLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit VcmpLogic(ModuleConfig *config);
    ~VcmpLogic() override;

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

    // Bias current in uA to the 5-bit bias index (bit 4 halfBias, bits 0-3 biasProg).
    const QMap<double, char> &getBiasMap() const { return m_biasMap; }
    // The shown voltage of trigger levels 0 to 63.
    static const QStringList &triggerLevelTexts();

private:
    Parameter *m_triggerLevel;
    Parameter *m_warmup;
    Parameter *m_bias;
    Parameter *m_irqFalling;
    Parameter *m_irqRising;
    Parameter *m_inactive;
    Parameter *m_lowPowerRef;
    Parameter *m_hyst;
    QMap<double, char> m_biasMap;
};

} // namespace chip_config
