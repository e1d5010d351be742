#pragma once

#include <QPrinter>
#include <QString>

#include <functional>

class QWidget;

namespace chip_config {

class IMainWindow;

// Paints onto the printer; false when the output failed (the painter did not open, for example).
using PrintRender = std::function<bool(QPrinter *)>;

// Asks for a printer in a print dialog titled `title` and prints through `render` (printPdfFile when the
// dialog chose printing to a file). A cancelled dialog prints nothing; failed output is reported as "The
// document could not be printed." with the printer, or with the file and the reason in the box's text.
void printWithDialog(QWidget *parent, const QString &title, IMainWindow *mainWindow, const PrintRender &render);

// Prints through `render` onto a printer the print dialog has set up: printPdfFile when it prints to a
// file. Failed output is reported as printWithDialog does.
void printAccepted(QPrinter *printer, IMainWindow *mainWindow, const PrintRender &render);

// Asks for a PDF file name ("*.pdf", starting in the last directory; ".pdf" is appended to a name
// without suffix) and writes the PDF through printPdfFile. Cancel writes nothing; a failure is reported as
// "The document could not be saved." with the file and the reason in the box's text.
void exportPdfWithDialog(QWidget *parent, const QString &caption, QPrinter::PrinterMode mode, IMainWindow *mainWindow,
                         const PrintRender &render);

// Prints through `render` onto `printer`, which prints to the PDF file named by its output file name: the
// printer writes a temporary file beside it, and once that holds a whole PDF, its bytes replace the file
// through the shared save path, so a failed print leaves an existing file as it was. Throws
// util::IOException naming the file and the reason (the system's, when the printer could not write the PDF).
void printPdfFile(QPrinter *printer, const PrintRender &render);

} // namespace chip_config
