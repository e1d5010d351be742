/*
 * Shows a report or generated code in an editable window and lets the user print or save it. The
 * text edit works directly on the caller's document, so edits reach both print and save. Saving
 * writes Latin-1 bytes: HTML goes through latin1Html, which escapes what does not fit, while plain
 * text with such characters is refused. ReportAction is the menu side: it turns a plain trigger
 * into a signal carrying its generator, and a receiver can then fill a document and open the view.
 */
#include "reportview.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/reports/chipconfigreportgenerator.h"
#include "raduvore/reports/printoutput.h"
#include "util/exceptions.h"
#include "util/fileutil.h"
#include "util/screenfit.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>

namespace chip_config {

namespace {

QString fromText(const std::string &text) { return QString::fromLatin1(text.data(), int(text.size())); }

// toLatin1 loses characters above U+00FF, so callers escape or reject those beforehand.
std::string toBytes(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The first character of a plain text that Latin-1 cannot hold, as "U+XXXX in line N".
std::optional<QString> firstNonLatin1(const QString &text)
{
    int line = 1;
    for (const uint code : text.toUcs4()) {
        if (code == '\n')
            ++line;
        else if (code > 0xff)
            return QString("The character U+%1 in line %2 cannot be written as Latin-1.")
                .arg(QString::number(code, 16).toUpper().rightJustified(4, '0'))
                .arg(line);
    }
    return std::nullopt;
}

} // namespace

std::string latin1Html(const QString &html)
{
    QString escaped;
    escaped.reserve(html.size());
    // U+03A9 is 937 in decimal and becomes \"&#937;\". Going through UCS-4 gives a character
    // outside the basic plane one reference instead of two for its surrogate halves.
    for (const uint code : html.toUcs4()) {
        if (code > 0xff)
            escaped += QString("&#%1;").arg(code);
        else
            escaped += QChar(code);
    }
    return toBytes(escaped);
}

ReportView::ReportView(IMainWindow *mainWindow, const std::string &title, bool isHtml, const std::string &fileName,
                       QTextDocument *document, QWidget *parent) :
    QDialog(parent),
    m_mainWindow(mainWindow), m_title(title), m_isHtml(isHtml), m_fileName(fileName), m_document(document),
    m_textEdit(new QTextEdit(this))
{
    setWindowTitle("quillon Zovozado " + fromText(title));
    // The text edit does not take ownership, so the document has to outlive this view.
    m_textEdit->setDocument(document);
    if (!isHtml) {
        m_textEdit->setWordWrapMode(QTextOption::NoWrap);
        m_textEdit->setFont(QFont("Courier", 8));
    }

    auto *buttons = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttons);
    // The stretch takes up the spare width and pushes the buttons to the right.
    buttonLayout->addStretch(5);
    auto *printButton = new QPushButton(QIcon(":/res/fileprint.png"), "Print", buttons);
    auto *saveButton = new QPushButton(QIcon(":/res/filesave.png"), "Save", buttons);
    auto *closeButton = new QPushButton("Close", buttons);
    buttonLayout->addWidget(printButton);
    buttonLayout->addWidget(saveButton);
    buttonLayout->addWidget(closeButton);
    connect(printButton, &QPushButton::clicked, this, &ReportView::print);
    connect(saveButton, &QPushButton::clicked, this, &ReportView::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textEdit);
    layout->addWidget(buttons);
    util::fitToScreen(this, QSize(700, 900));
}

void ReportView::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    // Documents carry no title of their own, so the caption ends after "Document ".
    dialog.setWindowTitle("Print Document " + m_textEdit->document()->metaInformation(QTextDocument::DocumentTitle));
    // Printing only the selection is offered just when some text is selected.
    if (m_textEdit->textCursor().hasSelection())
        dialog.addEnabledOption(QAbstractPrintDialog::PrintSelection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A print to a file is checked whole before it replaces the file.
    printAccepted(&printer, m_mainWindow, [this](QPrinter *target) {
        // QTextEdit::print returns nothing, so true is all that can be reported here. For output
        // to a file, printPdfFile looks at the end of the PDF itself.
        m_textEdit->print(target);
        return true;
    });
}

void ReportView::save()
{
    const QString startPath = QDir(m_mainWindow->lastDirectory()).filePath(fromText(m_fileName));
    const QString chosen = QFileDialog::getSaveFileName(this, "Save " + fromText(m_title), startPath,
                                                        m_isHtml ? "HTML Files (*.html)" : "C code (*.c)");
    if (chosen.isEmpty())
        return;
    std::string contents;
    if (m_isHtml) {
        // Characters beyond Latin-1 are kept as character references rather than turned into '?'.
        contents = latin1Html(m_document->toHtml());
    } else {
        const QString text = m_document->toPlainText();
        // Plain C code has no counterpart to HTML character references, so saving stops here,
        // before the chosen file is touched, and the message tells the user where the character
        // is.
        if (const std::optional<QString> problem = firstNonLatin1(text)) {
            m_mainWindow->showError("The document could not be saved.", *problem);
            return;
        }
        contents = toBytes(text);
    }
    try {
        util::writeFile(chosen, contents);
    } catch (const util::IOException &error) {
        m_mainWindow->showError("The document could not be saved.", QString::fromLocal8Bit(error.what()));
    }
}

// The title is read once, at construction. The generator is kept as a pointer and must live as
// long as the action can be triggered.
ReportAction::ReportAction(ChipConfigReportGenerator *generator, QObject *parent) :
    QAction(fromText(generator->title()), parent), m_generator(generator)
{
    setStatusTip("Show report " + fromText(generator->title()));
    // Two signals share the name triggered. Naming QAction's picks the one the menu fires;
    // emitReportGenerator then emits this class's own, which takes the generator.
    connect(this, &QAction::triggered, this, &ReportAction::emitReportGenerator);
}

void ReportAction::emitReportGenerator() { Q_EMIT triggered(*m_generator); }

} // namespace chip_config
