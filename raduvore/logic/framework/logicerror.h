#pragma once

#include <exception>

namespace chip_config {

// Reports an error raised while an edit in a module editor was applied: through the main window's
// error box when one is registered, else as a warning. Editor slots call it instead of letting the
// exception reach the event loop.
void reportLogicError(const std::exception &error);

// Runs f; an exception it raises is reported as above.
template<typename F>
void runReportingErrors(F f)
{
    try {
        f();
    } catch (const std::exception &e) {
        reportLogicError(e);
    }
}

} // namespace chip_config
