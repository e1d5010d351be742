#pragma once

// The catalogue the project tests run on, installed once per process as the global Storage.

#include "util/gclist.h"

#include <string>
#include <vector>

namespace chip_config {
class Part;
class PartPin;
class Signal;
class Storage;
} // namespace chip_config

namespace project_catalogue {

// The sample part with three op-amps, a watchdog without locations and a counter whose
// first location has the value 2, named after a built-in part in the same package that has
// these modules.
constexpr const char *partName = "UVK32CP210F32";
// A second part in the same package.
constexpr const char *otherPartName = "UVK32KP890F128";

// Builds and installs the catalogue on the first call; later calls return it.
chip_config::Storage *install();
chip_config::Part *part();
chip_config::Part *otherPart();

// The first pin of the part with that name; throws std::logic_error when there is none.
chip_config::PartPin *pinNamed(const std::string &name);
// The names of the signals, in list order.
std::vector<std::string> names(const util::GcList<chip_config::Signal> &signals);

} // namespace project_catalogue
