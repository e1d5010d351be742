/*
 * Turns a path into an open file owned by the caller, or into a warning box and null, so callers
 * only test the pointer.
 */
#include "commander/pages/pagefile.h"

#include "commander/userfile/userfile.h"

#include <QFile>
#include <QMessageBox>

std::unique_ptr<QFile> openPageFile(QWidget *parent, const QString &path, const QString &failure)
{
    auto file = std::make_unique<QFile>();
    if (commander::openRegularFile(file.get(), path))
        return file;
    QMessageBox::warning(parent, QStringLiteral("quillon Zirodiriz"), failure.arg(path), QMessageBox::Ok);
    return nullptr;
}
