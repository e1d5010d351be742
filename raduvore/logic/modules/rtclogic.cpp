/*
 * Offers two switches for the real-time counter and turns them into C code: the constructor
 * creates the Parameters, createWidget shows their editors, and generateCode writes their values
 * into an init record.
 */
#include "raduvore/logic/modules/rtclogic.h"

#include "raduvore/logic/modules/settingspanel.h"

namespace chip_config {

RtcLogic::RtcLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    m_debugRun = addBool(QStringLiteral("debugRun"), QStringLiteral("RTC runs while core is halted"), false);
    m_comp0Top = addBool(QStringLiteral("comp0Top"), QStringLiteral("Use compare register 0 as max value"), true);
}

void RtcLogic::createWidget(QWidget *parent)
{
    Parameter *const list[] = {m_debugRun, m_comp0Top, nullptr};
    createSettingsPanel(this, parent, list);
}

QString RtcLogic::generateCode()
{
    // The values follow the driver's defaults, so they override just these two fields.
    return QStringLiteral("  RTC_Init_TypeDef init = RTC_INIT_DEFAULT;\n\n") + QStringLiteral("  init.debugRun = ") +
           m_debugRun->value() + QStringLiteral(";\n") + QStringLiteral("  init.comp0Top = ") + m_comp0Top->value() +
           QStringLiteral(";\n\n  RTC_Init(&init);\n");
}

} // namespace chip_config
