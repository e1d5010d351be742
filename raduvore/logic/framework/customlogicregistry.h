#pragma once

#include <string>

namespace chip_config {

class CustomLogic;
class CustomLogicDelegate;
class ModuleConfig;

// A new logic for the configuration by module type and part, owned by the caller, or null.
CustomLogic *createCustomLogic(CustomLogicDelegate *delegate, ModuleConfig *config);

// The configuration's logic: made on the first request that yields one and kept until the
// configuration is destroyed. A non-null delegate replaces the kept logic's delegate.
CustomLogic *customLogicFor(CustomLogicDelegate *delegate, ModuleConfig *config);

// Whether the LCD logic serves the part: not on parts named "UVK32CP", "UVK32BP" or "UVK32MP"...
bool partOffersLcdLogic(const std::string &partName);

// Test seam: the factory customLogicFor asks (createCustomLogic by default). Returns the previous one.
using CustomLogicFactory = CustomLogic *(*)(CustomLogicDelegate *delegate, ModuleConfig *config);
CustomLogicFactory setCustomLogicFactory(CustomLogicFactory factory);

} // namespace chip_config
