/*
 * Declares the eight watchdog parameters, hands them to the settings panel and turns their current
 * values into C statements. The constructor has to run first, since createWidget() and
 * generateCode() both work on the parameter pointers it stores. Parameter names and option values
 * are spelled as C identifiers of the watchdog library, because generateCode() passes name() and
 * value() on as the field and its value.
 */
#include "raduvore/logic/modules/wdoglogic.h"

#include "raduvore/logic/modules/settingspanel.h"

#include "raduvore/logic/modules/initfield.h"

namespace chip_config {

WdogLogic::WdogLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    m_debugRun = addBool(QStringLiteral("debugRun"), QStringLiteral("Enable watchdog during debug"), false);
    m_em2Run = addBool(QStringLiteral("em2Run"), QStringLiteral("Enable watchdog in EM2"), false);
    m_em3Run = addBool(QStringLiteral("em3Run"), QStringLiteral("Enable watchdog in EM3"), false);
    m_em4Block = addBool(QStringLiteral("em4Block"), QStringLiteral("Block UVK from going into EM4"), false);
    m_swoscBlock = addBool(QStringLiteral("swoscBlock"), QStringLiteral("Block disabling LFRCO/LFXO"), false);
    m_lock = addBool(QStringLiteral("lock"), QStringLiteral("Lock configuration after setup"), false);
    m_clkSel = addEnum(QStringLiteral("clkSel"), QStringLiteral("Clock Source"), QStringLiteral("wdogClkSelULFRCO"))
                   ->addOption(QStringLiteral("wdogClkSelULFRCO"), QStringLiteral("ULFRCO (1kHz)"))
                   ->addOption(QStringLiteral("wdogClkSelLFRCO"), QStringLiteral("LFRCO (32KHz)"))
                   ->addOption(QStringLiteral("wdogClkSelLFXO"), QStringLiteral("LFXO (32KHz)"));
    // The default is given before the options exist, so the loop below has to produce it; it does
    // so in its last round.
    m_perSel =
        addEnum(QStringLiteral("perSel"), QStringLiteral("Watchdog timeout period"), QStringLiteral("wdogPeriod_256k"));
    // 2^k + 1 cycles; from 1025 cycles on the value names the power of two in k.
    for (int k = 3; k <= 18; ++k) {
        const QString cycles = QString::number((1 << k) + 1);
        // For k = 3 this gives 9 cycles and wdogPeriod_9, for k = 9 513 cycles and wdogPeriod_513,
        // for k = 10 1025 cycles and wdogPeriod_1k, and for k = 18 262145 cycles and
        // wdogPeriod_256k.
        const QString value = k < 10 ? cycles : QString::number(1 << (k - 10)) + QStringLiteral("k");
        m_perSel->addOption(QStringLiteral("wdogPeriod_") + value, cycles + QStringLiteral(" cycles"));
    }
}

void WdogLogic::createWidget(QWidget *parent)
{
    // The null entry marks the end of the list. The order here is that of the panel and
    // independent of the one in generateCode().
    Parameter *const list[] = {m_clkSel,   m_perSel,     m_debugRun, m_em2Run, m_em3Run,
                               m_em4Block, m_swoscBlock, m_lock,     nullptr};
    createSettingsPanel(this, parent, list);
}

QString WdogLogic::generateCode()
{
    const int width = 16;
    // Starting from WDOG_INIT_DEFAULT gives a value to the struct members that have no parameter
    // here.
    QString code = QStringLiteral("  WDOG_Init_TypeDef init = WDOG_INIT_DEFAULT;\n\n");
    for (Parameter *p : {m_debugRun, m_em2Run, m_em3Run, m_em4Block, m_swoscBlock, m_lock, m_clkSel, m_perSel})
        code += initField(QString(), p->name(), p->value(), width);
    code += QStringLiteral("\n  WDOG_Init(&init);\n");
    return code;
}

} // namespace chip_config
