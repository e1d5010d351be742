#pragma once

#include <string>

namespace chip_config {

// The line a run prints when it would need a window and there is no display to show it on.
std::string noDisplayMessage();

} // namespace chip_config
