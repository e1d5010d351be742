#pragma once

#include <QStringList>

namespace chip_config {

// The components the configurator is based on, with the versions it runs with.
QStringList configuratorComponents();

// Shows the configurator's about box and returns when it is closed.
void showConfiguratorAbout();

} // namespace chip_config
