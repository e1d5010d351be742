#pragma once

#include <QPrinter>
#include <QString>

#include <functional>

class QWidget;

namespace chip_config {

class IMainWindow;

// Paints onto the printer; false when the output failed (the painter did not open, for example).
using PrintRender = std::function<bool(QPrinter *)>;

// Asks for a printer in a print dialog titled `title` and prints through `render`. A cancelled dialog
// prints nothing; failed output is reported as "The document could not be printed." with the target.
void printWithDialog(QWidget *parent, const QString &title, IMainWindow *mainWindow, const PrintRender &render);

// Asks for a PDF file name ("*.pdf", starting in the last directory; ".pdf" is appended to a name
// without suffix) and writes the PDF with writePdfReplacing. Cancel writes nothing; a failure is
// reported as "The document could not be saved." with the file name.
void exportPdfWithDialog(QWidget *parent, const QString &caption, QPrinter::PrinterMode mode, IMainWindow *mainWindow,
                         const PrintRender &render);

// Prints through `render` into a temporary file beside `fileName` and saves that PDF over the file only
// once it has been written whole, so a failed export leaves an existing file as it was. False when the
// painter did not open, `render` failed or the file could not be written or replaced.
bool writePdfReplacing(const QString &fileName, QPrinter::PrinterMode mode, const PrintRender &render);

} // namespace chip_config
