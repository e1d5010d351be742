#include "raduvore/reports/printoutput.h"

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

// Why the printer could not write the PDF into `path`: the system's answer to writing more of it there
// (the disk is full, the file too large, ...); a generic reason when the write goes through.
std::string pdfWriteFailure(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
        return file.errorString().toLocal8Bit().toStdString();
    const QByteArray more(64 * 1024, '\0');
    qint64 done = 0;
    while (done < more.size()) {
        const qint64 step = file.write(more.constData() + done, more.size() - done);
        if (step < 0)
            return file.errorString().toLocal8Bit().toStdString();
        if (step == 0)
            break;
        done += step;
    }
    return "an incomplete PDF";
}

// The box of a failed print or export names the file and the reason in its main text.
void showFailure(IMainWindow *mainWindow, const QString &headline, const util::IOException &e)
{
    QString message = QString::fromLocal8Bit(e.what());
    const QLatin1String kind("IOException: ");
    if (message.startsWith(kind))
        message.remove(0, kind.size());
    mainWindow->showError(headline + QLatin1Char('\n') + message, QString());
}

} // namespace

void printWithDialog(QWidget *parent, const QString &title, IMainWindow *mainWindow, const PrintRender &render)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() == QDialog::Accepted)
        printAccepted(&printer, mainWindow, render);
}

void printAccepted(QPrinter *printer, IMainWindow *mainWindow, const PrintRender &render)
{
    const QString failed = QStringLiteral("The document could not be printed.");
    if (!printer->outputFileName().isEmpty()) {
        try {
            printPdfFile(printer, render);
        } catch (const util::IOException &e) {
            showFailure(mainWindow, failed, e);
        }
    } else if (!render(printer)) {
        mainWindow->showError(failed, printer->printerName());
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
    try {
        QPrinter printer(mode);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        printPdfFile(&printer, render);
    } catch (const util::IOException &e) {
        showFailure(mainWindow, QStringLiteral("The document could not be saved."), e);
    }
}

void printPdfFile(QPrinter *printer, const PrintRender &render)
{
    const QString fileName = printer->outputFileName();
    const QFileInfo target(fileName);
    const std::string name = target.absoluteFilePath().toLocal8Bit().toStdString();
    // The printer writes the PDF by name, into a temporary file beside the target (its suffix keeps the
    // printer at PDF output); once it holds the whole PDF, the shared save path puts its bytes in place of
    // the old file.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX.pdf"));
    if (!temporary.open())
        throw util::IOException("Could not open file: " + name + " due to " +
                                temporary.errorString().toLocal8Bit().toStdString());
    temporary.close();
    printer->setOutputFileName(temporary.fileName());
    // The PDF engine closes its file when the painter ends.
    const bool rendered = render(printer);
    printer->setOutputFileName(fileName);
    if (!rendered || !endsAsPdf(temporary.fileName()))
        throw util::IOException("Could not write file " + name + " due to " + pdfWriteFailure(temporary.fileName()));
    util::writeFile(target.absoluteFilePath(), util::readFile(temporary.fileName()));
}

} // namespace chip_config
