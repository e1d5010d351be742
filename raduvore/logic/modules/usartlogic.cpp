/*
 * Offers the settings of a serial module and writes its setup code for either asynchronous or
 * synchronous operation. The mode Parameter steers both sides: parameterChanged shows the editors
 * that fit it, and generateCode picks the init record, the field list and the driver call by it.
 * Settings of the other mode keep their values but stay out of the code. The part's series decides
 * in the constructor whether three further Parameters exist, and parameterChanged and generateCode
 * ask hasSeriesSettings before they use those.
 */
#include "raduvore/logic/modules/usartlogic.h"

#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/logic/modules/initfield.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QGridLayout>
#include <QGroupBox>

namespace chip_config {

namespace {

// Passed to each initField call, so the fields of both records are laid out alike.
const int fieldWidth = 18;

// Does nothing for a Parameter without an editor, but p itself must not be null, so the series
// settings need a check before the call.
void showEditor(Parameter *p, bool shown)
{
    if (ParameterWidget *editor = p->widget())
        editor->setVisible(shown);
}

} // namespace

UsartLogic::UsartLogic(ModuleConfig *config) : CustomModuleLogic(config)
{
    const std::string series = config->getModule()->getPart()->getFamily();

    // Its values "uart" and "spi" serve isAsync and are not written to the code; the notification
    // lets parameterChanged follow the choice.
    m_mode = addEnum(QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("uart"))
                 ->setNotify()
                 ->addOption(QStringLiteral("uart"), QStringLiteral("Asynchronous Mode (UART)"))
                 ->addOption(QStringLiteral("spi"), QStringLiteral("Synchronous Mode (SPI)"));
    m_baudrate = addInt(QStringLiteral("baudrate"), QStringLiteral("Baudrate"), 115200)
                     ->setMin(QStringLiteral("0"))
                     ->setMax(QStringLiteral("7000000"))
                     ->setTooltip(QStringLiteral("Baudrate (0-7000000)"));
    m_oversampling =
        addEnum(QStringLiteral("oversampling"), QStringLiteral("Oversampling"), QStringLiteral("usartOVS16"))
            ->setTooltip(QStringLiteral("Oversampling makes the UART sample the signal at a higher "
                                        "frequency. Higher values makes the communication more robust"))
            ->addOption(QStringLiteral("usartOVS4"), QStringLiteral("4x"))
            ->addOption(QStringLiteral("usartOVS6"), QStringLiteral("6x"))
            ->addOption(QStringLiteral("usartOVS8"), QStringLiteral("8x"))
            ->addOption(QStringLiteral("usartOVS16"), QStringLiteral("16x"));
    m_databits =
        addEnum(QStringLiteral("databits"), QStringLiteral("Databits in frame"), QStringLiteral("usartDatabits8"))
            ->setTooltip(QStringLiteral("Number of databits per frame, not including start/stop bits"));
    // Adds usartDatabits4 to usartDatabits16, both ends included; the default usartDatabits8 is
    // among them.
    for (int n = 4; n <= 16; ++n)
        m_databits->addOption(QStringLiteral("usartDatabits%1").arg(n), QString::number(n));
    m_parity = addEnum(QStringLiteral("parity"), QStringLiteral("Parity bits"), QStringLiteral("usartNoParity"))
                   ->addOption(QStringLiteral("usartNoParity"), QStringLiteral("No parity"))
                   ->addOption(QStringLiteral("usartEvenParity"), QStringLiteral("Even parity"))
                   ->addOption(QStringLiteral("usartOddParity"), QStringLiteral("Odd parity"));
    m_stopbits = addEnum(QStringLiteral("stopbits"), QStringLiteral("Stop bits"), QStringLiteral("usartStopbits1"))
                     ->setTooltip(QStringLiteral("Type of stop bits to use"))
                     ->addOption(QStringLiteral("usartStopbits0p5"), QStringLiteral("0.5 stopbits"))
                     ->addOption(QStringLiteral("usartStopbits1"), QStringLiteral("1 stopbit"))
                     ->addOption(QStringLiteral("usartStopbits1p5"), QStringLiteral("1.5 stopbits"))
                     ->addOption(QStringLiteral("usartStopbits2"), QStringLiteral("2 stopbits"));
    m_master = addBool(QStringLiteral("master"), QStringLiteral("SPI Master mode"), true);
    m_msbf = addBool(QStringLiteral("msbf"), QStringLiteral("Most Significant Bit first"), false);
    m_clockMode =
        addEnum(QStringLiteral("clockMode"), QStringLiteral("Clock polarity/phase mode"),
                QStringLiteral("usartClockMode0"))
            ->addOption(QStringLiteral("usartClockMode0"), QStringLiteral("Clock idle low, sample on rising edge"))
            ->addOption(QStringLiteral("usartClockMode1"), QStringLiteral("Clock idle low, sample on falling edge"))
            ->addOption(QStringLiteral("usartClockMode2"), QStringLiteral("Clock idle high, sample on falling edge"))
            ->addOption(QStringLiteral("usartClockMode3"), QStringLiteral("Clock idle high, sample on rising edge"));

    // Leaves mvdis, prsRxChannel and autoTx null, which is how hasSeriesSettings tells the series
    // apart. A setting meant for all series has to be created above this line.
    if (series == "KP")
        return;
    m_mvdis = addBool(QStringLiteral("mvdis"), QStringLiteral("Disable majority vote"), false);
    m_prsRxChannel =
        addEnum(QStringLiteral("prsRxChannel"), QStringLiteral("PRS for USART Rx"), QStringLiteral("usartPrsRxNone"))
            ->addOption(QStringLiteral("usartPrsRxNone"), QStringLiteral("Disabled"));
    // Series CP gets usartPrsRxCh0 to usartPrsRxCh7, the other series here go up to
    // usartPrsRxCh11.
    const int channels = series == "CP" ? 8 : 12;
    for (int c = 0; c < channels; ++c)
        m_prsRxChannel->addOption(QStringLiteral("usartPrsRxCh%1").arg(c), QStringLiteral("Channel %1").arg(c));
    m_autoTx = addBool(QStringLiteral("autoTx"), QStringLiteral("Enable AUTOTX mode"), false)
                   ->setTooltip(QStringLiteral("Transmits as long as RX is not full. If TX is empty, underflows are "
                                               "generated"));
}

// Text other than "uart" counts as synchronous, so generateCode has no third case.
bool UsartLogic::isAsync() const { return m_mode->value() == QLatin1String("uart"); }

void UsartLogic::createWidget(QWidget *parent)
{
    auto *layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    // The mode editor stands above the box and outside the list, so it stays visible in both
    // modes.
    layout->addWidget(createParameterWidget(m_mode), 0, 0);
    // On a KP part the null mvdis ends the list after clockMode.
    Parameter *const list[] = {m_baudrate, m_databits,  m_parity, m_stopbits,     m_oversampling, m_master,
                               m_msbf,     m_clockMode, m_mvdis,  m_prsRxChannel, m_autoTx,       nullptr};
    layout->addWidget(createGroupBox(QStringLiteral("Settings"), list), 1, 0);
    // Spare height goes to the settings box, not to the mode row.
    layout->setRowStretch(1, 1);
    showEditor(m_parity, false);
    showEditor(m_stopbits, false);
}

// Shows the editors of the chosen mode and hides the others. baudrate, databits and prsRxChannel
// are in neither list, since generateCode uses them in both modes.
void UsartLogic::parameterChanged(Parameter *p)
{
    if (p != m_mode)
        return;
    const bool async = isAsync();
    for (Parameter *asyncOnly : {m_oversampling, m_parity, m_stopbits})
        showEditor(asyncOnly, async);
    for (Parameter *syncOnly : {m_msbf, m_master, m_clockMode})
        showEditor(syncOnly, !async);
    // On a KP part these pointers are null, and showEditor would dereference them.
    if (hasSeriesSettings()) {
        showEditor(m_mvdis, async);
        showEditor(m_autoTx, !async);
    }
}

QString UsartLogic::generateCode()
{
    const QString name = fromLatin1Text(moduleConfig()->getModule()->getName());
    // Built ahead of the branch because both init records take the same PRS fields; on a KP part
    // it stays empty and adds nothing.
    QString prs;
    if (hasSeriesSettings()) {
        if (m_prsRxChannel->value() == QLatin1String("usartPrsRxNone")) {
            prs = initField(QString(), QStringLiteral("prsRxEnable"), QStringLiteral("0"), fieldWidth);
        } else {
            // usartPrsRxCh3 gives prsRxEnable 1 and prsRxCh usartPrsRxCh3; with usartPrsRxNone the
            // channel field is not written.
            prs = initField(QString(), QStringLiteral("prsRxEnable"), QStringLiteral("1"), fieldWidth);
            prs += initField(QString(), QStringLiteral("prsRxCh"), m_prsRxChannel->value(), fieldWidth);
        }
    }

    QString code;
    if (isAsync()) {
        code = QStringLiteral("  USART_InitAsync_TypeDef init = USART_INITASYNC_DEFAULT;\n\n");
        // The Parameter's name doubles as the field name in the init record, so renaming a
        // Parameter changes the generated code.
        for (Parameter *p : {m_baudrate, m_oversampling, m_databits, m_parity, m_stopbits})
            code += initField(QString(), p->name(), p->value(), fieldWidth);
        if (hasSeriesSettings())
            code += initField(QString(), m_mvdis->name(), m_mvdis->value(), fieldWidth);
        code += prs;
        code += QStringLiteral("\n  USART_InitAsync(") + name + QStringLiteral(", &init);\n");
    } else {
        code = QStringLiteral("  USART_InitSync_TypeDef init = USART_INITSYNC_DEFAULT;\n\n");
        // parity, stopbits and oversampling are left out: they belong to the asynchronous record.
        for (Parameter *p : {m_baudrate, m_databits, m_msbf, m_master, m_clockMode})
            code += initField(QString(), p->name(), p->value(), fieldWidth);
        code += prs;
        if (hasSeriesSettings())
            code += initField(QString(), m_autoTx->name(), m_autoTx->value(), fieldWidth);
        code += QStringLiteral("\n  USART_InitSync(") + name + QStringLiteral(", &init);\n");
    }
    return code;
}

} // namespace chip_config
