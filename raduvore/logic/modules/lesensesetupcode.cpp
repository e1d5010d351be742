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
    // The generated struct variable keeps its fields between uses, so a value equal to the
    // reference is already in it and needs no line.
    if (reference && reference->value() == setting->value())
        return;
    // Only the part after the first dot is the field name, so a setting called "a.b" gives "b". A
    // name without a dot, or with one at the very start, is used whole.
    QString name = setting->name();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0)
        name = name.mid(dot + 1);
    code += QStringLiteral("  %1.%2 = %3;\n").arg(structName, name.leftJustified(width), setting->value());
}

// The width 27 is the length of the longest path, init.perCtrl.dacCh0ConvMode, so all equals signs
// line up; a longer path would push its own sign to the right.
QString initLine(const char *path, const QString &value)
{
    return QStringLiteral("  ") + QString::fromLatin1(path).leftJustified(27) + QStringLiteral(" = ") + value +
           QStringLiteral(";\n");
}

} // namespace

QString LesenseLogic::generateCode()
{
    QString code = QStringLiteral("  LESENSE_Init_TypeDef init = LESENSE_INIT_DEFAULT;\n\n");
    // The table order is the order of the generated lines. Entries hold the setting pointers
    // themselves, which lets the loop below pick out special cases by comparing pointers.
    const struct
    {
        const char *path;
        const Parameter *setting;
    } core[] = {
        {"init.coreCtrl.scanStart", m_scanStart},
        {"init.coreCtrl.prsSel", m_prsSel},
        {"init.coreCtrl.scanConfSel", m_scanConfSel},
        {"init.coreCtrl.invACMP0", m_invACMP0},
        {"init.coreCtrl.invACMP1", m_invACMP1},
        {"init.coreCtrl.dualSample", m_dualSample},
        {"init.coreCtrl.storeScanRes", m_storeScanRes},
        {"init.coreCtrl.bufOverWr", m_bufOverWr},
        {"init.coreCtrl.bufTrigLevel", m_bufTrigLevel},
        {"init.coreCtrl.wakeupOnDMA", m_wakeupOnDMA},
        {"init.coreCtrl.biasMode", m_biasMode},
        {"init.coreCtrl.debugRun", m_debugRun},
        {"init.timeCtrl.startDelay", m_startDelay},
        {"init.perCtrl.dacCh0Data", m_dacCh0Data},
        {"init.perCtrl.dacCh0ConvMode", m_dacCh0ConvMode},
        {"init.perCtrl.dacCh0OutMode", m_dacCh0OutMode},
        {"init.perCtrl.dacCh1Data", m_dacCh1Data},
        {"init.perCtrl.dacCh1ConvMode", m_dacCh1ConvMode},
        {"init.perCtrl.dacCh1OutMode", m_dacCh1OutMode},
        {"init.perCtrl.dacPresc", m_dacPresc},
        {"init.perCtrl.dacRef", m_dacRef},
        {"init.perCtrl.acmp0Mode", m_acmp0Mode},
        {"init.perCtrl.acmp1Mode", m_acmp1Mode},
        {"init.perCtrl.warmupMode", m_warmupMode},
        {"init.decCtrl.decInput", m_decInput},
        {"init.decCtrl.initState", m_initState},
        {"init.decCtrl.chkState", m_chkState},
        {"init.decCtrl.intMap", m_intMap},
        {"init.decCtrl.hystPRS0", m_hystPRS0},
        {"init.decCtrl.hystPRS1", m_hystPRS1},
        {"init.decCtrl.hystPRS2", m_hystPRS2},
        {"init.decCtrl.hystIRQ", m_hystIRQ},
        {"init.decCtrl.prsCount", m_prsCount},
        {"init.decCtrl.prsChSel0", m_prsChSel0},
        {"init.decCtrl.prsChSel1", m_prsChSel1},
        {"init.decCtrl.prsChSel2", m_prsChSel2},
        {"init.decCtrl.prsChSel3", m_prsChSel3},
    };
    for (const auto &line : core) {
        QString value = line.setting->value();
        // A factor of 16 is written as 15; all other settings go out as their stored text.
        if (line.setting == m_dacPresc) {
            // The register holds the factor minus one.
            bool ok = false;
            const int factor = value.toInt(&ok, 10);
            value = QString::number((ok ? factor : 0) - 1);
        }
        code += initLine(line.path, value);
        // These three settings are the last of their coreCtrl, timeCtrl and perCtrl groups, and
        // the blank line separates the groups. Appending an entry to one of those groups means
        // changing this test too.
        if (line.setting == m_debugRun || line.setting == m_startDelay || line.setting == m_warmupMode)
            code += QLatin1Char('\n');
    }
    // The true argument asks for a reset before the initialisation, so the channel calls have to
    // come after this one or their register contents would be lost.
    code += QStringLiteral("\n  LESENSE_Init(&init, true);\n");
    return code + generateChannelCode();
}

// All channels share one generated variable, chInit, and only differences are written to it. The
// text in pending is not yet emitted, and reference is the record whose values chInit holds once
// pending has run. A channel without its own configuration therefore takes over those of the
// nearest lower channel that has one, even a disabled one. With no channel enabled the result is
// empty and chInit is not even declared.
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
            // Until a first channel is emitted, each own configuration restarts the block with the
            // declaration and all fields, dropping what disabled channels before it had collected.
            // If 0 and 1 are disabled and 2 is enabled, all with their own configuration, only the
            // values of 2 appear.
            if (result.isEmpty()) {
                pending = QStringLiteral("  LESENSE_ChDesc_TypeDef chInit = LESENSE_CH_CONF_DEFAULT;\n\n"
                                         "  chInit.enaScanCh     = 1;\n");
                reference = nullptr;
            }
            // The loop skips the first two positions: enaScanCh is set once with the declaration,
            // and ChConfOwn only decides whether this branch runs.
            for (int position = EnaInt; position < channelSettingCount; ++position)
                appendFieldAssignment(pending, QStringLiteral("chInit"), 13, r[size_t(position)],
                                      reference ? (*reference)[size_t(position)] : nullptr);
            // Empty text means this record equals the reference, which can then stay. Keeping it
            // also stops the test below from repeating the pin line for an identical channel.
            if (!pending.isEmpty())
                reference = &r;
        }
        // Text pending from a disabled channel is kept, because later channels may inherit it or
        // be compared with it.
        if (r[EnaScanCh]->value() != one)
            continue;
        const bool pinOn = isSignalEnabled(QStringLiteral("CH%1").arg(n));
        if (reference == &r || pinOn != lastPinOn)
            pending += QStringLiteral("  chInit.enaPin        = ") + (pinOn ? one : QStringLiteral("0")) +
                       QStringLiteral(";\n");
        // A channel that changes nothing gets no heading, just its call. Identical channels 0, 1
        // and 2 with equal pin states give one block followed by three calls.
        if (!pending.isEmpty()) {
            result += QStringLiteral("\n  /* Channel %1 configuration */\n").arg(n) + pending + QLatin1Char('\n');
            pending.clear();
        }
        result += QStringLiteral("  LESENSE_ChannelConfig(&chInit, %1);\n").arg(n);
        // The flag is read from the reference, not from r, since an inheriting channel runs with
        // the values of the reference.
        if (reference && (*reference)[UseAltEx]->value() == one)
            altExUsed = true;
        lastPinOn = pinOn;
    }
    if (altExUsed)
        result += generateAltExCode();
    return result;
}

// The same difference scheme as for the channels, but simpler: each pin is emitted, so the
// reference is always the pin before. Eight equal pins give one set of field lines and eight
// copies.
QString LesenseLogic::generateAltExCode()
{
    QString result = QStringLiteral("\n  /* Alt ex configuration */\n"
                                    "  LESENSE_ConfAltEx_TypeDef confAltEx = LESENSE_ALTEX_CONF_DEFAULT;\n"
                                    "  LESENSE_AltExPinIdle_TypeDef chConfAltEx = LESENSE_ALTEX_CH_CONF_DEFAULT;\n"
                                    "  confAltEx.altExMap  = ") +
                     m_altExMap->value() + QStringLiteral(";\n");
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
        // The generated assignment copies the whole structure, so chConfAltEx can be reused and
        // changed for the next pin without touching this entry.
        result += QStringLiteral("  confAltEx.AltEx[%1]  = chConfAltEx;\n").arg(i);
        reference = &pin;
        lastPinOn = pinOn;
    }
    return result + QStringLiteral("  LESENSE_AltExConfig(&confAltEx);\n");
}

} // namespace chip_config
