/*
 * Keeps the one process-wide main window pointer, which it does not own, for callers of
 * instance().
 */
#include "raduvore/logic/framework/imainwindow.h"

#include "util/exceptions.h"

namespace chip_config {

namespace {
IMainWindow *registered = nullptr;
}

IMainWindow *IMainWindow::instance() { return registered; }

void IMainWindow::registerInstance(IMainWindow *window)
{
    if (registered)
        throw util::IllegalArgumentException("Main window already exists");
    registered = window;
}

void IMainWindow::unregisterInstance(IMainWindow *window)
{
    // A window that was refused registration leaves the registered one in place when it goes.
    if (registered == window)
        registered = nullptr;
}

} // namespace chip_config
