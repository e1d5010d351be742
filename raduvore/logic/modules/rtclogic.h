#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

namespace chip_config {

// Settings of the real-time counter: two switches and the body of its setup function.
class RtcLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit RtcLogic(ModuleConfig *config);

    void createWidget(QWidget *parent) override;
    QString generateCode() override;

private:
    Parameter *m_debugRun;
    Parameter *m_comp0Top;
};

} // namespace chip_config
