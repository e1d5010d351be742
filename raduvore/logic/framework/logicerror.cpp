/*
 * Turns a caught exception's text, read byte by byte as Latin-1, into a single report in the
 * registered main window, or in the warning log otherwise.
 */
#include "raduvore/logic/framework/logicerror.h"

#include "raduvore/logic/framework/imainwindow.h"

#include <QDebug>

namespace chip_config {

void reportLogicError(const std::exception &error)
{
    const QString details = QString::fromLatin1(error.what());
    if (IMainWindow *window = IMainWindow::instance())
        window->showError(QStringLiteral("The module setting could not be applied."), details);
    else
        qWarning().noquote() << "The module setting could not be applied:" << details;
}

} // namespace chip_config
