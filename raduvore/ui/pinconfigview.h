#pragma once

#include "raduvore/ui/configview.h"
#include "util/gclist.h"

class QGridLayout;

namespace chip_config {

class AllConnections;
class IMainWindow;
class PinConfig;
class PinConfigStateDropdown;
class Signal;

// The dialog of one part pin: for a GPIO pin the signals routed to it, each linked to its module's
// dialog, and the choice of its state; for any other pin a sentence naming its type.
class PinConfigView : public ConfigView
{
    Q_OBJECT

public:
    PinConfigView(IMainWindow *mainWindow, PinConfig *pinConfig, QWidget *parent = nullptr);
    ~PinConfigView() override;

    // Null for a pin that is no GPIO pin.
    PinConfigStateDropdown *dropdown() const { return m_stateDropdown; }

private Q_SLOTS:
    void styleColor(AllConnections *connections);
    void activateLink(const QString &link);

private:
    void showSignals(const util::GcList<Signal> &signalList);

    IMainWindow *m_mainWindow;
    PinConfig *m_pinConfig;
    PinConfigStateDropdown *m_stateDropdown = nullptr;
    QGridLayout *m_signalGrid = nullptr;
    QWidget *m_signalWidget = nullptr;
};

} // namespace chip_config
