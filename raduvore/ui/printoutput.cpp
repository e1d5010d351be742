#include "raduvore/ui/printoutput.h"

#include "raduvore/logic/framework/imainwindow.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTemporaryFile>

#include <cstdio>

namespace chip_config {

namespace {

// Whether the file holds a whole PDF: the writer ends it with the end-of-file marker.
bool endsAsPdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    file.seek(file.size() - 8);
    return file.read(8).contains("%%EOF");
}

} // namespace

void printWithDialog(QWidget *parent, const QString &title, IMainWindow *mainWindow, const PrintRender &render)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!render(&printer)) {
        const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        mainWindow->showError(QStringLiteral("The document could not be printed."), target);
    }
}

void exportPdfWithDialog(QWidget *parent, const QString &caption, QPrinter::PrinterMode mode, IMainWindow *mainWindow,
                         const PrintRender &render)
{
    QString fileName =
        QFileDialog::getSaveFileName(parent, caption, mainWindow->lastDirectory(), QStringLiteral("*.pdf"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    if (!writePdfReplacing(fileName, mode, render))
        mainWindow->showError(QStringLiteral("The document could not be saved."), fileName);
}

bool writePdfReplacing(const QString &fileName, QPrinter::PrinterMode mode, const PrintRender &render)
{
    const QFileInfo target(fileName);
    const QFile::Permissions permissions =
        target.exists() ? QFile::permissions(target.absoluteFilePath())
                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    temporary.close();
    bool rendered = false;
    {
        // The PDF engine closes its file when the painter ends, or at the latest with the printer.
        QPrinter printer(mode);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary.fileName());
        rendered = render(&printer);
    }
    if (!rendered || !endsAsPdf(temporary.fileName()) ||
        std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    // The replaced file's permissions, not the private ones of the temporary file.
    QFile::setPermissions(target.absoluteFilePath(), permissions);
    return true;
}

} // namespace chip_config
