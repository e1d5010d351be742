#include "raduvore/ui/printoutput.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTemporaryFile>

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
    // The printer writes the PDF by name, into a temporary file beside the target; once it holds the whole
    // PDF, the shared save path puts its bytes in place of the old file.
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
    if (!rendered || !endsAsPdf(temporary.fileName()))
        return false;
    try {
        util::writeFile(target.absoluteFilePath(), util::readFile(temporary.fileName()));
    } catch (const util::IOException &) {
        return false;
    }
    return true;
}

} // namespace chip_config
