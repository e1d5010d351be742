#pragma once

#include <QFrame>
#include <QWidget>

class QLabel;
class QMouseEvent;

namespace chip_config {

class AllConnections;
class IMainWindow;
class Module;
class ModuleConfig;

// One module of the part as a box: its name and state on a gradient of its state colour. Any mouse
// button opens the module's dialog.
class ModuleView : public QFrame
{
    Q_OBJECT

public:
    ModuleView(IMainWindow *mainWindow, Module *module, QWidget *parent);

    Module *getModule() const { return m_module; }
    QLabel *stateLabelWidget() const { return m_stateLabel; }

public Q_SLOTS:
    void styleColor(AllConnections *connections);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    ModuleConfig *moduleConfig() const;

    IMainWindow *m_mainWindow;
    Module *m_module;
    QLabel *m_stateLabel;
};

// The boxes of all modules of the open project's part but "DEC", filling two columns.
class ModuleOverview : public QWidget
{
    Q_OBJECT

public:
    ModuleOverview(IMainWindow *mainWindow, QWidget *parent = nullptr);

Q_SIGNALS:
    // Relayed to every box.
    void styleColor(AllConnections *connections);

private:
    IMainWindow *m_mainWindow;
};

} // namespace chip_config
