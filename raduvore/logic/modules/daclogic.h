#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

namespace chip_config {

// Settings of the digital-to-analogue converter (DAC0): nine module-wide and three per-channel
// Parameters, an editor whose refresh and prescaler editors follow the conversion settings, links
// to the op-amps that drive its outputs, and the body of its setup function.
class DacLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit DacLogic(ModuleConfig *config);
    ~DacLogic() override;

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

protected Q_SLOTS:
    void parameterChanged(Parameter *p) override;
    // A link of the information label: the name of the module whose dialog to show.
    void activateLink(const QString &target);

private:
    void addChannelParameters(int channel);
    void updateRefreshEnabled();
    QString generateChannelCode(const QString &moduleName) const;

    Parameter *m_refresh;
    Parameter *m_reference;
    Parameter *m_outMode;
    Parameter *m_convMode;
    Parameter *m_prescale;
    Parameter *m_ch0ResetPre;
    Parameter *m_outEnablePRS;
    Parameter *m_sineEnable;
    Parameter *m_diff;
    Parameter *m_enable[2];
    Parameter *m_refreshEnable[2];
    Parameter *m_prsSel[2];
};

} // namespace chip_config
