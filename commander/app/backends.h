#pragma once

#include "commander/simkit/simkit.h"

namespace commander {

// Chooses the back ends of the program from the environment (simkit::installFromEnvironment). A note on
// the state folder goes to standard error. When they cannot be installed (the scenario is bad, the state
// folder damaged or in use), the reason goes to standard error and, for a window run, which may have no
// console, also into a critical message box; false then, and the run ends with exit code 1.
bool installBackEnds(simkit::RunKind kind);

} // namespace commander
