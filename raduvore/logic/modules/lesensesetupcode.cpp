// The body of the setup function: the initialisation structure, the scan channels and the
// alternative excitation pins.

#include "raduvore/logic/modules/lesenselogic.h"

namespace chip_config {

namespace {

const QString one = QStringLiteral("1");

// "  <structName>.<field> = <value>;\n", the field padded to width; nothing when the reference
// holds the same value.
void appendFieldAssignment(QString &code, const QString &structName, int width, const Parameter *setting,
                           const Parameter *reference)
{
    if (reference && reference->value() == setting->value())
        return;
    QString name = setting->name();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0)
        name = name.mid(dot + 1);
    code += QStringLiteral("  %1.%2 = %3;\n").arg(structName, name.leftJustified(width), setting->value());
}

QString initLine(const char *path, const QString &value)
{
    return QStringLiteral("  ") + QString::fromLatin1(path).leftJustified(27) + QStringLiteral(" = ") + value +
           QStringLiteral(";\n");
}

} // namespace

QString LesenseLogic::generateCode()
{
    QString code = QStringLiteral("  LESENSE_Init_TypeDef init = LESENSE_INIT_DEFAULT;\n\n");
    const struct
    {
        const char *path;
        const Parameter *setting;
    } core[] = {
        {"init.coreCtrl.scanStart", scanStart},
        {"init.coreCtrl.prsSel", prsSel},
        {"init.coreCtrl.scanConfSel", scanConfSel},
        {"init.coreCtrl.invACMP0", invACMP0},
        {"init.coreCtrl.invACMP1", invACMP1},
        {"init.coreCtrl.dualSample", dualSample},
        {"init.coreCtrl.storeScanRes", storeScanRes},
        {"init.coreCtrl.bufOverWr", bufOverWr},
        {"init.coreCtrl.bufTrigLevel", bufTrigLevel},
        {"init.coreCtrl.wakeupOnDMA", wakeupOnDMA},
        {"init.coreCtrl.biasMode", biasMode},
        {"init.coreCtrl.debugRun", debugRun},
        {"init.timeCtrl.startDelay", startDelay},
        {"init.perCtrl.dacCh0Data", dacCh0Data},
        {"init.perCtrl.dacCh0ConvMode", dacCh0ConvMode},
        {"init.perCtrl.dacCh0OutMode", dacCh0OutMode},
        {"init.perCtrl.dacCh1Data", dacCh1Data},
        {"init.perCtrl.dacCh1ConvMode", dacCh1ConvMode},
        {"init.perCtrl.dacCh1OutMode", dacCh1OutMode},
        {"init.perCtrl.dacPresc", dacPresc},
        {"init.perCtrl.dacRef", dacRef},
        {"init.perCtrl.acmp0Mode", acmp0Mode},
        {"init.perCtrl.acmp1Mode", acmp1Mode},
        {"init.perCtrl.warmupMode", warmupMode},
        {"init.decCtrl.decInput", decInput},
        {"init.decCtrl.initState", initState},
        {"init.decCtrl.chkState", chkState},
        {"init.decCtrl.intMap", intMap},
        {"init.decCtrl.hystPRS0", hystPRS0},
        {"init.decCtrl.hystPRS1", hystPRS1},
        {"init.decCtrl.hystPRS2", hystPRS2},
        {"init.decCtrl.hystIRQ", hystIRQ},
        {"init.decCtrl.prsCount", prsCount},
        {"init.decCtrl.prsChSel0", prsChSel0},
        {"init.decCtrl.prsChSel1", prsChSel1},
        {"init.decCtrl.prsChSel2", prsChSel2},
        {"init.decCtrl.prsChSel3", prsChSel3},
    };
    for (const auto &line : core) {
        QString value = line.setting->value();
        if (line.setting == dacPresc) {
            // The register holds the factor minus one.
            bool ok = false;
            const int factor = value.toInt(&ok, 10);
            value = QString::number((ok ? factor : 0) - 1);
        }
        code += initLine(line.path, value);
        if (line.setting == debugRun || line.setting == startDelay || line.setting == warmupMode)
            code += QLatin1Char('\n');
    }
    code += QStringLiteral("\n  LESENSE_Init(&init, true);\n");
    return code + generateChannelCode();
}

QString LesenseLogic::generateChannelCode()
{
    QString result;
    QString pending;
    const ChannelRecord *reference = nullptr;
    bool lastPinOn = false;
    bool altExUsed = false;
    for (int n = 0; n < channelCount; ++n) {
        const ChannelRecord &r = m_channelParams[size_t(n)];
        // Channel 0 always has its own configuration, whatever a stored project says, so every
        // enabled channel finds a declared descriptor.
        if (hasOwnConfiguration(n)) {
            if (result.isEmpty()) {
                pending = QStringLiteral("  LESENSE_ChDesc_TypeDef chInit = LESENSE_CH_CONF_DEFAULT;\n\n"
                                         "  chInit.enaScanCh     = 1;\n");
                reference = nullptr;
            }
            for (int position = EnaInt; position < channelSettingCount; ++position)
                appendFieldAssignment(pending, QStringLiteral("chInit"), 13, r[size_t(position)],
                                      reference ? (*reference)[size_t(position)] : nullptr);
            if (!pending.isEmpty())
                reference = &r;
        }
        if (r[EnaScanCh]->value() != one)
            continue;
        const bool pinOn = isSignalEnabled(QStringLiteral("CH%1").arg(n));
        if (reference == &r || pinOn != lastPinOn)
            pending += QStringLiteral("  chInit.enaPin        = ") + (pinOn ? one : QStringLiteral("0")) +
                       QStringLiteral(";\n");
        if (!pending.isEmpty()) {
            result += QStringLiteral("\n  /* Channel %1 configuration */\n").arg(n) + pending + QLatin1Char('\n');
            pending.clear();
        }
        result += QStringLiteral("  LESENSE_ChannelConfig(&chInit, %1);\n").arg(n);
        if (reference && (*reference)[UseAltEx]->value() == one)
            altExUsed = true;
        lastPinOn = pinOn;
    }
    if (altExUsed)
        result += generateAltExCode();
    return result;
}

QString LesenseLogic::generateAltExCode()
{
    QString result = QStringLiteral("\n  /* Alt ex configuration */\n"
                                    "  LESENSE_ConfAltEx_TypeDef confAltEx = LESENSE_ALTEX_CONF_DEFAULT;\n"
                                    "  LESENSE_AltExPinIdle_TypeDef chConfAltEx = LESENSE_ALTEX_CH_CONF_DEFAULT;\n"
                                    "  confAltEx.altExMap  = ") +
                     altExMap->value() + QStringLiteral(";\n");
    const AltExRecord *reference = nullptr;
    bool lastPinOn = false;
    for (int i = 0; i < altExPinCount; ++i) {
        const AltExRecord &pin = m_altExParams[size_t(i)];
        const bool pinOn = isSignalEnabled(QStringLiteral("ALTEX%1").arg(i));
        if (!reference || pinOn != lastPinOn)
            result += QStringLiteral("  chConfAltEx.enablePin = ") + (pinOn ? one : QStringLiteral("0")) +
                      QStringLiteral(";\n");
        for (int position = IdleConf; position < altExSettingCount; ++position)
            appendFieldAssignment(result, QStringLiteral("chConfAltEx"), 9, pin[size_t(position)],
                                  reference ? (*reference)[size_t(position)] : nullptr);
        result += QStringLiteral("  confAltEx.AltEx[%1]  = chConfAltEx;\n").arg(i);
        reference = &pin;
        lastPinOn = pinOn;
    }
    return result + QStringLiteral("  LESENSE_AltExConfig(&confAltEx);\n");
}

} // namespace chip_config
