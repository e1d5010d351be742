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
    Parameter *m_debugRun;
    Parameter *m_em2Run;
    Parameter *m_em3Run;
    Parameter *m_em4Block;
    Parameter *m_swoscBlock;
    Parameter *m_lock;
    Parameter *m_clkSel;
    Parameter *m_perSel;
};

} // namespace chip_config
