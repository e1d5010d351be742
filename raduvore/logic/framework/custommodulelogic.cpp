/*
 * Builds the editors of a newer-style logic from Parameter lists and looks up whether a module
 * signal is on. A group box is filled by the same list walk as a plain widget, and each editor is
 * recorded in its Parameter as it is made.
 */
#include "raduvore/logic/framework/custommodulelogic.h"

#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace chip_config {

CustomModuleLogic::CustomModuleLogic(ModuleConfig *config) : m_config(config) {}

CustomModuleLogic::~CustomModuleLogic() = default;

ParameterWidget *CustomModuleLogic::createParameterWidget(Parameter *p)
{
    ParameterWidget *widget = ParameterWidget::create(p);
    p->setWidget(widget);
    return widget;
}

QWidget *CustomModuleLogic::addParameterWidgets(QWidget *w, Parameter *const *list)
{
    // The layout installs itself on w, and addWidget makes w the parent of each editor, so the
    // editors are deleted with w.
    auto *layout = new QVBoxLayout(w);
    for (; *list; ++list)
        layout->addWidget(createParameterWidget(*list));
    return w;
}

QGroupBox *CustomModuleLogic::createGroupBox(const QString &title, Parameter *const *list)
{
    auto *box = new QGroupBox(title);
    addParameterWidgets(box, list);
    return box;
}

bool CustomModuleLogic::isSignalEnabled(const QString &signalName) const
{
    return m_config->isSignalEnabled(m_config->getModule()->getSignal(toLatin1Text(signalName)));
}

void CustomModuleLogic::parameterChanged(Parameter *) {}

} // namespace chip_config
