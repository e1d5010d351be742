/*
 * Offers the settings of a module that triggers at a chosen voltage and writes its setup code. The
 * user picks voltages and currents, while the init record takes numbers: the trigger level is
 * stored as the level itself and labelled with its voltage, and the bias current is stored as text
 * and turned back into an index by m_biasMap. The constructor fills that map first, since the bias
 * options are made from it and generateCode looks the choice up in it.
 */
#include "raduvore/logic/modules/vcmplogic.h"

#include "raduvore/logic/modules/settingspanel.h"

#include "raduvore/logic/modules/initfield.h"

namespace chip_config {

namespace {

// Bias current in uA by bias index (bit 4 halfBias, bits 0-3 biasProg), ended by 0.
const double biasCurrents[] = {0.1,  0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.2, 3.4, //
                               0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, //
                               0.0};

// 1.667 V + 0.034 V per level, summed with a 64-bit significand and shown with two decimals; written
// out so that every compiler and machine shows the same texts.
const char *const triggerVoltages[64] = {
    "1.67", "1.70", "1.74", "1.77", "1.80", "1.84", "1.87", "1.91", "1.94", "1.97", //
    "2.01", "2.04", "2.08", "2.11", "2.14", "2.18", "2.21", "2.25", "2.28", "2.31", //
    "2.35", "2.38", "2.42", "2.45", "2.48", "2.52", "2.55", "2.58", "2.62", "2.65", //
    "2.69", "2.72", "2.75", "2.79", "2.82", "2.86", "2.89", "2.93", "2.96", "2.99", //
    "3.03", "3.06", "3.10", "3.13", "3.16", "3.20", "3.23", "3.27", "3.30", "3.33", //
    "3.37", "3.40", "3.44", "3.47", "3.50", "3.54", "3.57", "3.60", "3.64", "3.67", //
    "3.71", "3.74", "3.78", "3.81"};

const int fieldWidth = 18;

} // namespace

// The list is built on the first call and shared afterwards; the position in it equals the trigger
// level.
const QStringList &VcmpLogic::triggerLevelTexts()
{
    static const QStringList texts = [] {
        QStringList list;
        for (const char *text : triggerVoltages)
            list.append(QString::fromLatin1(text));
        return list;
    }();
    return texts;
}

VcmpLogic::VcmpLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    // A current met again keeps the higher index.
    for (int index = 0; biasCurrents[index] > 0.0; ++index)
        m_biasMap.insert(biasCurrents[index], char(index));

    // The stored value is the level number, which goes into the code, and the voltage is just the
    // label. The default 39 shows as 2.99.
    m_triggerLevel = addEnum(QStringLiteral("triggerLevel"), QStringLiteral("Trigger level (V)"), QStringLiteral("39"));
    for (int level = 0; level < 64; ++level)
        m_triggerLevel->addOption(QString::number(level), triggerLevelTexts().at(level));

    m_warmup = addEnum(QStringLiteral("warmup"), QStringLiteral("Warmup time"), QStringLiteral("vcmpWarmTime4Cycles"));
    for (int i = 0; i < 8; ++i) {
        // Doubles from 4 at i = 0 to 512 at i = 7, giving vcmpWarmTime4Cycles to
        // vcmpWarmTime512Cycles.
        const int cycles = 4 << i;
        m_warmup->addOption(QStringLiteral("vcmpWarmTime%1Cycles").arg(cycles),
                            QStringLiteral("%1 cycles").arg(cycles));
    }

    // QChar(0xB5) is the micro sign, written as a code so that it does not depend on the encoding
    // of the source file.
    m_bias = addEnum(QStringLiteral("bias"), QStringLiteral("Bias current (") + QChar(0xB5) + QStringLiteral("A)"),
                     QStringLiteral("0.70"));
    for (auto it = m_biasMap.constBegin(); it != m_biasMap.constEnd(); ++it) {
        const QString text = QString::number(it.key(), 'f', 2);
        m_bias->addOption(text, text);
    }

    m_irqFalling = addBool(QStringLiteral("irqFalling"), QStringLiteral("Interrupt on falling edge"), false);
    m_irqRising = addBool(QStringLiteral("irqRising"), QStringLiteral("Interrupt on rising edge"), false);
    m_inactive = addEnum(QStringLiteral("inactive"), QStringLiteral("Output when inactive"), QStringLiteral("0"))
                     ->addOption(QStringLiteral("0"), QStringLiteral("0"))
                     ->addOption(QStringLiteral("1"), QStringLiteral("1"));
    m_lowPowerRef =
        addBool(QStringLiteral("lowPowerRef"), QStringLiteral("Enable low power reference and bandgap"), true);
    m_hyst = addEnum(QStringLiteral("hyst"), QStringLiteral("Hysteresis"), QStringLiteral("vcmpHystNone"))
                 ->addOption(QStringLiteral("vcmpHystNone"), QStringLiteral("No hysteresis"))
                 ->addOption(QStringLiteral("vcmpHyst20mV"), QStringLiteral("20mV hysteresis"));
}

VcmpLogic::~VcmpLogic() = default;

void VcmpLogic::createWidget(QWidget *parent)
{
    Parameter *const list[] = {m_triggerLevel, m_bias,   m_irqFalling, m_irqRising, m_inactive,
                               m_lowPowerRef,  m_warmup, m_hyst,       nullptr};
    createSettingsPanel(this, parent, list);
}

// Takes the bias text back to its table index and splits that over two fields: "0.70" finds index
// 23, or 0x17, so halfBias is 1 and biasProg is 7. The current 1.0 stands twice in the table, at 5
// and 24, and the map holds 24: halfBias 1, biasProg 8.
QString VcmpLogic::generateCode()
{
    // Text that is no number reads as 0.0, which is no current of the table: index 0.
    const int index = m_biasMap.value(m_bias->value().toDouble(), 0);
    QString code = QStringLiteral("  VCMP_Init_TypeDef init = VCMP_INIT_DEFAULT;\n\n");
    code += initField(QString(), QStringLiteral("halfBias"), (index & 0x10) ? QStringLiteral("1") : QStringLiteral("0"),
                      fieldWidth);
    code += initField(QString(), QStringLiteral("biasProg"), QString::number(index & 0x0F), fieldWidth);
    // "inactive" is kept with the project but has no field of its own in the init record.
    for (Parameter *p : {m_irqFalling, m_irqRising, m_warmup, m_hyst, m_lowPowerRef, m_triggerLevel})
        code += initField(QString(), p->name(), p->value(), fieldWidth);
    code += QStringLiteral("\n  VCMP_Init(&init);\n");
    return code;
}

} // namespace chip_config
