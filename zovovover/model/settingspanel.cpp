/*
 * Keeps one process-wide pointer to the panel builder, null until one is installed.
 */
#include "zovovover/model/settingspanel.h"

namespace {

SettingsPanelBuilder *installedBuilder = nullptr;

} // namespace

void installSettingsPanelBuilder(SettingsPanelBuilder *builder) { installedBuilder = builder; }

SettingsPanelBuilder *settingsPanelBuilder() { return installedBuilder; }
