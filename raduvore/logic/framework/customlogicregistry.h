#pragma once

#include <string>

namespace chip_config {

class ChipConfig;
class CustomLogic;
class CustomLogicDelegate;
class ModuleConfig;

// A new logic for the configuration by module type and part, owned by the caller, or null.
CustomLogic *createCustomLogic(CustomLogicDelegate *delegate, ModuleConfig *config);

// The configuration's logic: made on the first request that yields one and kept until the
// configuration is destroyed. A non-null delegate replaces the kept logic's delegate.
CustomLogic *customLogicFor(CustomLogicDelegate *delegate, ModuleConfig *config);

// Checks every value the project's key/value stores hold for a setting of its module's logic against that
// setting. A text the setting cannot hold raises IllegalArgumentException naming the module, the setting and
// the value (cut); a plain name or number the setting no longer offers is reset, so the setting takes its
// default, and the returned message names it (empty when nothing was reset). The logics are made for the
// check alone: the project's own logics and the rest of its stores stay as they are.
std::string checkStoredSettings(ChipConfig &chipConfig);

// Whether the LCD logic serves the part: not on parts named "UVK32CP", "UVK32BP" or "UVK32MP"...
bool partOffersLcdLogic(const std::string &partName);

// Test seam: the factory customLogicFor asks (createCustomLogic by default). Returns the previous one.
using CustomLogicFactory = CustomLogic *(*)(CustomLogicDelegate *delegate, ModuleConfig *config);
CustomLogicFactory setCustomLogicFactory(CustomLogicFactory factory);

} // namespace chip_config
