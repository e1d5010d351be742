#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

namespace chip_config {

// Settings of the watchdog: six switches, its clock and period, and the body of its setup function.
class WdogLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit WdogLogic(ModuleConfig *config);

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

private:
    Parameter *debugRun;
    Parameter *em2Run;
    Parameter *em3Run;
    Parameter *em4Block;
    Parameter *swoscBlock;
    Parameter *lock;
    Parameter *clkSel;
    Parameter *perSel;
};

} // namespace chip_config
