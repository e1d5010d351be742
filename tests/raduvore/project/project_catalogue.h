#pragma once

// The catalogue the project tests run on, installed once per process as the global Storage.

#include <string>

namespace chip_config {
class Part;
class Storage;
} // namespace chip_config

namespace project_catalogue {

// The sample part with three op-amps, a watchdog without locations and a counter whose
// first location has the value 2.
constexpr const char *partName = "UVK32KP200F16";
// A second part in the same package.
constexpr const char *otherPartName = "UVK32KP890F128";

// Builds and installs the catalogue on the first call; later calls return it.
chip_config::Storage *install();
chip_config::Part *part();
chip_config::Part *otherPart();

} // namespace project_catalogue
