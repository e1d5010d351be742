#pragma once

#include <QAction>
#include <QDialog>

#include <string>

class QTextDocument;
class QTextEdit;

namespace chip_config {

class ChipConfigReportGenerator;
class IMainWindow;

// Shows a document its caller fills: generated C code (plain, unwrapped, fixed pitch) or an HTML
// report. The text may be edited; Print and Save use it as it then stands.
class ReportView : public QDialog
{
    Q_OBJECT

public:
    ReportView(IMainWindow *mainWindow, const std::string &title, bool isHtml, const std::string &fileName,
               QTextDocument *document, QWidget *parent = nullptr);

private Q_SLOTS:
    void print();
    void save();

private:
    IMainWindow *m_mainWindow;
    std::string m_title;
    bool m_isHtml;
    std::string m_fileName;
    QTextDocument *m_document; // not owned
    QTextEdit *m_textEdit;
};

// The menu action of one report; hands its generator on when triggered.
class ReportAction : public QAction
{
    Q_OBJECT

public:
    ReportAction(ChipConfigReportGenerator *generator, QObject *parent = nullptr);

Q_SIGNALS:
    void triggered(ChipConfigReportGenerator &generator);

private Q_SLOTS:
    void emitReportGenerator();

private:
    ChipConfigReportGenerator *m_generator; // not owned
};

// The document's HTML as Latin-1 bytes; characters beyond Latin-1 become numeric character references.
std::string latin1Html(const QString &html);

} // namespace chip_config
