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
        PinGridMapValue(Signal *mappedSignal, QCheckBox *box, QObject *parent) :
            QObject(parent), m_signal(mappedSignal), m_checkBox(box)
        {}

        Signal *const m_signal;
        QCheckBox *const m_checkBox;
    };

    ModuleConfigView(IMainWindow *mainWindow, ModuleConfig *moduleConfig, QWidget *parent = nullptr);

    void customValueChanged() override;
    void signalsChanged() override;

    QCheckBox *enableCheckBox() const { return m_enableBox; }
    QComboBox *locationComboBox() const { return m_locationCombo; }
    QWidget *customEditor() const { return m_customWidget; }
    QWidget *pinGridContainer() const { return m_pinGridWidget; }
    QGridLayout *pinGridLayout() const { return m_pinGrid; }
    QSignalMapper *pinGridMapper() const { return m_pinMapper; }

private Q_SLOTS:
    void enabledChanged();
    void pinConfigChanged();
    void pinEnabledChanged(QObject *object);
    void activateLink(const QString &link);

private:
    void buildPinGrid();

    IMainWindow *m_mainWindow;
    ModuleConfig *m_moduleConfig;
    CustomLogic *m_customLogic = nullptr;
    bool m_built = false;
    QCheckBox *m_enableBox = nullptr;
    QWidget *m_customWidget = nullptr;
    QComboBox *m_locationCombo = nullptr;
    QGridLayout *m_pinGrid = nullptr;
    QSignalMapper *m_pinMapper = nullptr;
    QWidget *m_pinGridWidget = nullptr;
};

} // namespace chip_config
