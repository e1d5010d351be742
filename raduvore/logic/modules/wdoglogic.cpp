#include "raduvore/logic/modules/wdoglogic.h"

#include "raduvore/logic/modules/settingspanel.h"

#include "raduvore/logic/modules/initfield.h"

namespace chip_config {

WdogLogic::WdogLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    debugRun = addBool(QStringLiteral("debugRun"), QStringLiteral("Enable watchdog during debug"), false);
    em2Run = addBool(QStringLiteral("em2Run"), QStringLiteral("Enable watchdog in EM2"), false);
    em3Run = addBool(QStringLiteral("em3Run"), QStringLiteral("Enable watchdog in EM3"), false);
    em4Block = addBool(QStringLiteral("em4Block"), QStringLiteral("Block UVK from going into EM4"), false);
    swoscBlock = addBool(QStringLiteral("swoscBlock"), QStringLiteral("Block disabling LFRCO/LFXO"), false);
    lock = addBool(QStringLiteral("lock"), QStringLiteral("Lock configuration after setup"), false);
    clkSel = addEnum(QStringLiteral("clkSel"), QStringLiteral("Clock Source"), QStringLiteral("wdogClkSelULFRCO"))
                 ->addOption(QStringLiteral("wdogClkSelULFRCO"), QStringLiteral("ULFRCO (1kHz)"))
                 ->addOption(QStringLiteral("wdogClkSelLFRCO"), QStringLiteral("LFRCO (32KHz)"))
                 ->addOption(QStringLiteral("wdogClkSelLFXO"), QStringLiteral("LFXO (32KHz)"));
    perSel =
        addEnum(QStringLiteral("perSel"), QStringLiteral("Watchdog timeout period"), QStringLiteral("wdogPeriod_256k"));
    // 2^k + 1 cycles; from 1025 cycles on the value names the power of two in k.
    for (int k = 3; k <= 18; ++k) {
        const QString cycles = QString::number((1 << k) + 1);
        const QString value = k < 10 ? cycles : QString::number(1 << (k - 10)) + QStringLiteral("k");
        perSel->addOption(QStringLiteral("wdogPeriod_") + value, cycles + QStringLiteral(" cycles"));
    }
}

void WdogLogic::createWidget(QWidget *parent)
{
    Parameter *const list[] = {clkSel, perSel, debugRun, em2Run, em3Run, em4Block, swoscBlock, lock, nullptr};
    createSettingsPanel(this, parent, list);
}

QString WdogLogic::generateCode()
{
    const int width = 16;
    QString code = QStringLiteral("  WDOG_Init_TypeDef init = WDOG_INIT_DEFAULT;\n\n");
    for (Parameter *p : {debugRun, em2Run, em3Run, em4Block, swoscBlock, lock, clkSel, perSel})
        code += initField(QString(), p->name(), p->value(), width);
    code += QStringLiteral("\n  WDOG_Init(&init);\n");
    return code;
}

} // namespace chip_config
