#include "commander/app/backends.h"

#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace commander {

bool installBackEnds(simkit::RunKind kind)
{
    QString error;
    QString notice;
    const bool installed = simkit::installFromEnvironment(&error, kind, &notice);
    if (!notice.isEmpty())
        std::fprintf(stderr, "zKCommander: %s\n", notice.toLocal8Bit().constData());
    if (installed)
        return true;
    std::fprintf(stderr, "zKCommander: %s\n", error.toLocal8Bit().constData());
    std::fflush(stderr);
    if (kind == simkit::RunKind::Window)
        QMessageBox::critical(nullptr, QStringLiteral("quillon Zirodiriz"), error);
    return false;
}

} // namespace commander
