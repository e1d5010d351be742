/*
 * Shows the part's modules as coloured boxes in two columns. The overview creates one ModuleView
 * per module when it is constructed and connects its own styleColor signal to each, so a single
 * emit recolours them all from the same connections snapshot. A box reads the module's enabled
 * state from the open project and looks for shared pins in the snapshot, and a press on it asks
 * the main window for the module's dialog.
 */
#include "raduvore/ui/moduleoverview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/ui/viewcolors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace chip_config {

ModuleView::ModuleView(IMainWindow *mainWindow, Module *module, QWidget *parent) :
    QFrame(parent), m_mainWindow(mainWindow), m_module(module)
{
    setMaximumHeight(50);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(module->getName().c_str()), this));
    m_stateLabel = new QLabel(this);
    layout->addWidget(m_stateLabel);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
}

void ModuleView::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from being passed on to the parent widget.
    event->accept();
    m_mainWindow->showModuleConfig(m_module);
}

// Looked up at each call instead of being stored, so it follows the main window's current project,
// which must be open.
ModuleConfig *ModuleView::moduleConfig() const { return m_mainWindow->chipConfig()->getModuleConfig(m_module); }

void ModuleView::styleColor(AllConnections *connections)
{
    // Modules without an enable setting keep this colour and an empty state label.
    QColor color = okColor;
    if (m_module->hasEnable()) {
        if (!moduleConfig()->isEnabled()) {
            color = disabledColor;
            m_stateLabel->setText(QStringLiteral("Disabled"));
        } else {
            m_stateLabel->setText(QStringLiteral("Enabled"));
            for (const Signal *signal : m_module->getSignals()) {
                const PartPin *partPin = connections->getPartPin(signal);
                // A pin that carries more than one signal is in conflict, and one such pin is
                // enough to colour the whole box. Signals without a pin are passed over. A
                // disabled module never gets here.
                if (partPin && connections->getSignals(partPin).size() > 1) {
                    color = conflictColor;
                    break;
                }
            }
        }
    }
    // The gradient runs from white at the top through the state colour, solid from 0.3 to 0.7, to
    // black at the bottom. The transparent label rule is needed because "*" would otherwise give
    // each label a gradient of its own.
    setStyleSheet(QStringLiteral("* {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, "
                                 "stop: 0.3 %2, stop: 0.7 %2, stop: 1 %3);} QLabel {background-color: transparent;}")
                      .arg(QColor(Qt::white).name(), color.name(), QColor(Qt::black).name()));
}

ModuleOverview::ModuleOverview(IMainWindow *mainWindow, QWidget *parent) : QWidget(parent), m_mainWindow(mainWindow)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSizeConstraint(QLayout::SetMaximumSize);
    util::GcList<Module> shown;
    for (Module *module : mainWindow->chipConfig()->getPart()->getModules()) {
        if (module->getName() != "DEC")
            shown.push_back(module);
    }
    const int count = int(shown.size());
    const int half = count / 2;
    // An odd count puts the extra box in the first column: 7 modules give half 3 and firstColumn
    // 4, so indexes 0 to 3 fill column 0 and 4 to 6 fill rows 0 to 2 of column 1.
    const int firstColumn = half + count % 2;
    for (int i = 0; i < count; ++i) {
        auto *box = new ModuleView(mainWindow, shown[i], this);
        if (i < firstColumn)
            grid->addWidget(box, i, 0);
        else
            grid->addWidget(box, i - firstColumn, 1);
        connect(this, &ModuleOverview::styleColor, box, &ModuleView::styleColor);
    }
}

} // namespace chip_config
