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

    Parameter *refresh;
    Parameter *reference;
    Parameter *outMode;
    Parameter *convMode;
    Parameter *prescale;
    Parameter *ch0ResetPre;
    Parameter *outEnablePRS;
    Parameter *sineEnable;
    Parameter *diff;
    Parameter *enable[2];
    Parameter *refreshEnable[2];
    Parameter *prsSel[2];
};

} // namespace chip_config
