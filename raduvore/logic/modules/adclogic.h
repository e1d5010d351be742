#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

#include <QPointer>

class QGroupBox;

namespace chip_config {

// Settings of the analogue-to-digital converter: general settings, one checkable group per
// conversion mode (single sample, scan) and the body of its setup function.
class AdcLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit AdcLogic(ModuleConfig *config);

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

    // The init block of mode 0 (single sample) or 1 (scan) of the named module.
    QString generateModeCode(int mode, const QString &moduleName);
    // The scan input expression: one term per enabled channel (or per fully enabled pair when
    // differential), "0" without any.
    static QString scanInputMask(bool differential, unsigned char channelMask);

public Q_SLOTS:
    void parameterChanged(Parameter *p) override;

private:
    struct ModeParameters
    {
        Parameter *prsSel;
        Parameter *acqTime;
        Parameter *reference;
        Parameter *resolution;
        Parameter *leftAdjust;
        Parameter *rep;
    };

    void addModeParameters(int mode);
    bool modeChecked(int mode) const;
    unsigned char enabledChannels() const;

    Parameter *m_ovsRateSel;
    Parameter *m_lpfMode;
    Parameter *m_warmUpMode;
    Parameter *m_prescale;
    Parameter *m_tailgate;
    Parameter *m_singleMode_input;
    Parameter *m_scanMode_diff;
    ModeParameters m_modes[2];
    // Belong to the latest editor; null before the first editor and once it is gone.
    QPointer<QGroupBox> m_singleModeBox;
    QPointer<QGroupBox> m_scanModeBox;
};

} // namespace chip_config
