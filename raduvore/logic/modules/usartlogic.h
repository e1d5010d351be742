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
    bool hasSeriesSettings() const { return mvdis != nullptr; }

private:
    Parameter *mode;
    Parameter *baudrate;
    Parameter *oversampling;
    Parameter *databits;
    Parameter *parity;
    Parameter *stopbits;
    Parameter *master;
    Parameter *msbf;
    Parameter *clockMode;
    Parameter *mvdis = nullptr;
    Parameter *prsRxChannel = nullptr;
    Parameter *autoTx = nullptr;
};

} // namespace chip_config
