#pragma once

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/ui/configview.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QSignalMapper;

namespace chip_config {

class IMainWindow;
class ModuleConfig;
class Signal;

// The dialog of one module: whether it is enabled, its pin location, which of its signals are
// enabled (each linked to its pin's dialog) and the editor of its custom logic, which it hosts.
class ModuleConfigView : public ConfigView, public CustomLogicDelegate
{
    Q_OBJECT

public:
    // Maps a check box of the pin grid to its signal; a child of the grid's mapper.
    class PinGridMapValue : public QObject
    {
    public:
        PinGridMapValue(Signal *signal, QCheckBox *checkBox, QObject *parent) :
            QObject(parent), signal(signal), checkBox(checkBox)
        {}

        Signal *const signal;
        QCheckBox *const checkBox;
    };

    ModuleConfigView(IMainWindow *mainWindow, ModuleConfig *moduleConfig, QWidget *parent = nullptr);

    void customValueChanged() override;
    void signalsChanged() override;

    QCheckBox *enableCheckBox() const { return enableBox; }
    QComboBox *locationComboBox() const { return locationCombo; }
    QWidget *customEditor() const { return customWidget; }
    QWidget *pinGridContainer() const { return pinGridWidget; }
    QGridLayout *pinGridLayout() const { return pinGrid; }
    QSignalMapper *pinGridMapper() const { return pinMapper; }

private Q_SLOTS:
    void enabledChanged();
    void pinConfigChanged();
    void pinEnabledChanged(QObject *object);
    void activateLink(const QString &link);

private:
    void buildPinGrid();

    IMainWindow *mainWindow;
    ModuleConfig *moduleConfig;
    CustomLogic *customLogic = nullptr;
    bool built = false;
    QCheckBox *enableBox = nullptr;
    QWidget *customWidget = nullptr;
    QComboBox *locationCombo = nullptr;
    QGridLayout *pinGrid = nullptr;
    QSignalMapper *pinMapper = nullptr;
    QWidget *pinGridWidget = nullptr;
};

} // namespace chip_config
