/*
 * Supplies the program name and batch hint for the shared no-display message.
 */
#include "raduvore/app/startup.h"

#include "platform/display.h"

namespace chip_config {

std::string noDisplayMessage() { return platform::noDisplayMessage("zKRaduvore", "--generateCode for batch output"); }

} // namespace chip_config
