#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

namespace chip_config {

// Settings of a synchronous/asynchronous serial module (USART0 and up): the editors of the chosen
// mode and the body of its setup function. Parts of series KP lack the majority-vote, PRS and
// AUTOTX settings.
class UsartLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    explicit UsartLogic(ModuleConfig *config);

    void createWidget(QWidget *parent) override;
    QString generateCode() override;
    void parameterChanged(Parameter *p) override;

    // Whether mode is exactly "uart".
    bool isAsync() const;
    // Whether the series has the mvdis, prsRxChannel and autoTx settings.
    bool hasSeriesSettings() const { return m_mvdis != nullptr; }

private:
    Parameter *m_mode;
    Parameter *m_baudrate;
    Parameter *m_oversampling;
    Parameter *m_databits;
    Parameter *m_parity;
    Parameter *m_stopbits;
    Parameter *m_master;
    Parameter *m_msbf;
    Parameter *m_clockMode;
    Parameter *m_mvdis = nullptr;
    Parameter *m_prsRxChannel = nullptr;
    Parameter *m_autoTx = nullptr;
};

} // namespace chip_config
