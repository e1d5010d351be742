#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

#include <QGridLayout>
#include <QGroupBox>

namespace chip_config {

// Fills parent with one "Settings" box holding the editors of list (up to its first null), in a grid
// layout without margin.
inline void createSettingsPanel(CustomModuleLogic *logic, QWidget *parent, Parameter *const *list)
{
    auto *layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(logic->createGroupBox(QStringLiteral("Settings"), list), 0, 0);
}

} // namespace chip_config
