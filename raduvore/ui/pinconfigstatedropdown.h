#pragma once

#include <QComboBox>

namespace chip_config {

class IMainWindow;
class PinConfig;

// The choice of a GPIO pin's state: "Use default value", then the 20 states by their key.
// A choice is stored in the pin's configuration at once and reported as a change.
class PinConfigStateDropdown : public QComboBox
{
    Q_OBJECT

public:
    // Preselects the pin's stored state without writing anything.
    PinConfigStateDropdown(IMainWindow *mainWindow, PinConfig *pinConfig);

    // Selects "Use default value"; from another item this counts as a user's choice.
    void selectDefault();
    // Selects the pin's stored state again, as after a change made elsewhere; reports nothing.
    void showStoredState();

private Q_SLOTS:
    void pinConfigStateChanged();

private:
    IMainWindow *m_mainWindow;
    PinConfig *m_pinConfig;
};

} // namespace chip_config
