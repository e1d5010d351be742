/*
 * Drives the document viewer window through display, saving and printing, with a recording main
 * window behind it. The viewer tests build a Viewer, fill its document by hand or through a
 * generator, and press a button found by its text. Save and Print block in a modal dialog, so the
 * answer to that dialog is queued before the click. Results are then read from the written file,
 * from the dialog details captured on the way, or from the messages the window logged. The last
 * test covers the action that carries a report generator to whoever listens.
 */
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/reports/moduleconfigurationreportgenerator.h"
#include "raduvore/reports/pinconfigurationreportgenerator.h"
#include "raduvore/reports/reportview.h"
#include "raduvore/reports/reportwriter.h"

#include "modaldriver.h"
#include "pictures.h"
#include "programrun.h"
#include "recordingmainwindow.h"
#include "screensize.h"
#include "viewfiles.h"
#include "views_catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

using views_test::fileContents;

QPushButton *button(QWidget *view, const QString &text) { return views_test::findButton(view, text); }

// Members are destroyed in reverse order, so the view goes before the document and the window it
// was given pointers to. Keep the view last.
struct Viewer
{
    // The flag selects the title, the viewing mode and the file name that Save suggests, so one
    // fixture serves both kinds of viewer.
    explicit Viewer(bool isHtml) :
        window(views_catalogue::part(views_catalogue::fullPart)),
        view(&window, isHtml ? "Pin Configuration Report" : "C-code Output", isHtml,
             isHtml ? "PinConfig.html" : "startup.c", &document)
    {
        // Save dialogs start in the window's directory; pointing it at the temporary folder keeps
        // the tests out of real folders.
        window.m_directory = folder.path();
    }
    QTextEdit *edit() { return view.findChild<QTextEdit *>(); }
    void click(const QString &text) { button(&view, text)->click(); }

    QTemporaryDir folder;
    views_test::RecordingMainWindow window;
    QTextDocument document;
    ReportView view;
};

TEST(ReportView, CodeViewerIsUnwrappedFixedPitch)
{
    // Large enough for the viewer's first size.
    zktest::ScreenSize screen(QSize(1920, 1200));
    Viewer viewer(false);
    // The second line must be wider than the 700 pixel view: even at 2 pixels a character, 400
    // characters need 800. Without wrapping this forces a horizontal scroll range.
    viewer.document.setPlainText("int x;\n" + QString(400, 'a'));
    EXPECT_EQ("quillon Zovozado C-code Output", viewer.view.windowTitle());
    EXPECT_EQ(QSize(700, 900), viewer.view.size());
    QTextEdit *edit = viewer.edit();
    EXPECT_EQ(&viewer.document, edit->document());
    EXPECT_EQ(QTextOption::NoWrap, edit->wordWrapMode());
    EXPECT_EQ("Courier", edit->font().family());
    EXPECT_EQ(8, edit->font().pointSize());
    EXPECT_FALSE(edit->isReadOnly());
    // The scroll range is read after showing, because showing lays out the text edit at its real
    // width.
    viewer.view.show();
    EXPECT_GT(edit->horizontalScrollBar()->maximum(), 0);
    for (const char *text : {"Print", "Save"}) {
        // Asserted rather than expected, since the next line dereferences the button.
        ASSERT_NE(nullptr, button(&viewer.view, text)) << text;
        EXPECT_FALSE(button(&viewer.view, text)->icon().isNull()) << text;
    }
    ASSERT_NE(nullptr, button(&viewer.view, "Close"));
    viewer.click("Close");
    EXPECT_FALSE(viewer.view.isVisible());
}

TEST(ReportView, ReportViewerWrapsInTheDefaultFont)
{
    Viewer viewer(true);
    QTextCursor cursor(&viewer.document);
    ReportWriter writer;
    ModuleConfigurationReportGenerator generator;
    // The generator writes through the cursor into the document the view already displays, so
    // nothing has to be handed to the view afterwards.
    generator.generate(cursor, viewer.window.chipConfig(), writer);
    viewer.view.show();
    zktest::savePicture(&viewer.view, "module_report_viewer");
    EXPECT_EQ("quillon Zovozado Pin Configuration Report", viewer.view.windowTitle());
    EXPECT_EQ(QTextOption::WrapAtWordBoundaryOrAnywhere, viewer.edit()->wordWrapMode());
    // A freshly built text edit supplies the default font, so no font name of the platform is
    // fixed here.
    EXPECT_EQ(QTextEdit().font(), viewer.edit()->font());
}

TEST(ReportView, SavesTheCodeAsShownUnderTheChosenName)
{
    Viewer viewer(false);
    viewer.document.setPlainText("int x;\n");
    // A new cursor stands at position 0, so the inserted line lands before "int x;". Finding it in
    // the file shows that the edited document is saved, not the text first set.
    QTextCursor cursor(&viewer.document);
    cursor.insertText("// edited\n");
    zktest::SeenFileDialog seen;
    // The name has no suffix on purpose: the file is read back from exactly this path, so an added
    // ".c" would fail the test.
    const QString target = viewer.folder.filePath("init");
    zktest::answerNextFileDialog(target, &seen);
    viewer.click("Save");
    EXPECT_EQ("Save C-code Output", seen.title);
    // Both paths are canonical because the temporary folder may be reached through a symbolic link
    // and be spelled in two ways.
    EXPECT_EQ(QFileInfo(viewer.folder.path()).canonicalFilePath(), QFileInfo(seen.directory).canonicalFilePath());
    EXPECT_EQ("startup.c", seen.initialName);
    EXPECT_EQ(QStringList{"C code (*.c)"}, seen.nameFilters);
    EXPECT_EQ("// edited\nint x;\n", fileContents(target));
    EXPECT_TRUE(viewer.window.m_log.isEmpty());
}

TEST(ReportView, SavesAReportAsHtmlKeepingCharactersBeyondLatin1)
{
    Viewer viewer(true);
    // The UTF-8 bytes spell U+00B5, which Latin-1 has, and U+20AC, which it lacks. One document
    // thus covers both ways of writing a character.
    viewer.document.setHtml(QString::fromUtf8("<h1>Pin Configuration Report</h1><p>\xc2\xb5s \xe2\x82\xac</p>"));
    zktest::SeenFileDialog seen;
    const QString target = viewer.folder.filePath("report.html");
    zktest::answerNextFileDialog(target, &seen);
    viewer.click("Save");
    EXPECT_EQ("Save Pin Configuration Report", seen.title);
    EXPECT_EQ("PinConfig.html", seen.initialName);
    EXPECT_EQ(QStringList{"HTML Files (*.html)"}, seen.nameFilters);
    const QByteArray saved = fileContents(target);
    // U+20AC is 8364 in decimal, so the character survives as a numeric reference, while the micro
    // sign below stays the single byte B5.
    EXPECT_TRUE(saved.contains("&#8364;"));
    EXPECT_TRUE(saved.contains("\xb5s"));
    // A declared charset other than Latin-1 would make a reader decode the B5 byte wrongly.
    EXPECT_FALSE(saved.contains("charset"));
    QTextDocument readBack;
    readBack.setHtml(QString::fromLatin1(saved));
    EXPECT_EQ(viewer.document.toPlainText(), readBack.toPlainText());
}

TEST(ReportView, SavesAGeneratedReportWithItsHeadings)
{
    Viewer viewer(true);
    // Everything is switched off first, so the headings depend on the three modules enabled below
    // and not on the defaults of the part.
    for (ModuleConfig *moduleConfig : viewer.window.chipConfig()->getModuleConfigs())
        moduleConfig->setEnabled(false);
    for (const char *name : {"USART0", "TIMER0", "WDOG"})
        viewer.window.chipConfig()->getModuleConfig(name)->setEnabled(true);
    QTextCursor cursor(&viewer.document);
    ReportWriter writer;
    ModuleConfigurationReportGenerator generator;
    generator.generate(cursor, viewer.window.chipConfig(), writer);
    const QString target = viewer.folder.filePath("ModuleConfig.html");
    zktest::answerNextFileDialog(target);
    viewer.click("Save");
    EXPECT_TRUE(viewer.window.m_log.isEmpty()) << viewer.window.m_log.join('\n').toStdString();
    const QString saved = QString::fromLatin1(fileContents(target));
    // The tag is left open in the search because the written headings may carry attributes; the
    // patterns below allow for them in the same way.
    EXPECT_EQ(1, saved.count("<h1"));
    // One heading per enabled module: TIMER0, USART0 and WDOG.
    EXPECT_EQ(3, saved.count("<h2"));
    EXPECT_TRUE(saved.contains(QRegularExpression("<p[^>]*>Part: UVK32VW100F32</p>")));
    EXPECT_TRUE(saved.contains(QRegularExpression("<p[^>]*>Disabled modules: CMU, DBG, GPIO, I2C0</p>")));
    QTextDocument readBack;
    readBack.setHtml(saved);
    EXPECT_EQ(viewer.document.toPlainText(), readBack.toPlainText());
}

TEST(ReportView, RefusesCodeThatLatin1CannotHold)
{
    Viewer viewer(false);
    viewer.document.setPlainText(QString::fromUtf8("int x;\n// 5 \xe2\x82\xac\n"));
    const QString target = viewer.folder.filePath("startup.c");
    zktest::answerNextFileDialog(target);
    viewer.click("Save");
    // The refusal must come before the target is created; not even an empty file may remain.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QStringList{"showError The document could not be saved. | "
                          "The character U+20AC in line 2 cannot be written as Latin-1."},
              viewer.window.m_log);
}

TEST(ReportView, CancelAndMissingFolder)
{
    Viewer viewer(false);
    viewer.document.setPlainText("int x;\n");
    zktest::rejectNextFileDialog();
    viewer.click("Save");
    EXPECT_TRUE(QDir(viewer.folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(viewer.window.m_log.isEmpty());

    const QString missing = viewer.folder.filePath("gone");
    // Creating and removing the folder proves that the path is usable but absent, so the save
    // below fails for that reason alone.
    ASSERT_TRUE(QDir().mkdir(missing));
    ASSERT_TRUE(QDir().rmdir(missing));
    zktest::answerNextFileDialog(missing + "/startup.c");
    viewer.click("Save");
    // Must hold before the entry is indexed. A count of one also shows that the cancelled save
    // logged nothing.
    ASSERT_EQ(1, viewer.window.m_log.size());
    EXPECT_TRUE(viewer.window.m_log[0].startsWith("showError The document could not be saved. | "))
        << viewer.window.m_log[0].toStdString();
    EXPECT_EQ("int x;\n", viewer.document.toPlainText());
}

TEST(ReportView, PrintOffersTheSelectionOnlyWithOne)
{
    Viewer viewer(true);
    viewer.document.setPlainText("Pin Configuration Report");
    for (const bool select : {false, true}) {
        QTextCursor cursor(&viewer.document);
        // From position 0 the move selects "Pin". In the first pass the cursor has no selection.
        if (select)
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        viewer.edit()->setTextCursor(cursor);
        // Starts as the opposite of the expected value, so the test fails if no print dialog ever
        // appears.
        bool offered = !select;
        QString title;
        // Capturing the locals by reference works because the click below returns only after the
        // dialog has closed.
        zktest::whenModal([&](QWidget *dialog) {
            auto *printDialog = qobject_cast<QPrintDialog *>(dialog);
            if (printDialog) {
                offered = printDialog->isOptionEnabled(QAbstractPrintDialog::PrintSelection);
                title = printDialog->windowTitle();
            }
            // Any dialog is closed, even one of another type, or the click would never return.
            dialog->close();
        });
        viewer.click("Print");
        EXPECT_EQ(select, offered);
        EXPECT_EQ("Print Document ", title);
    }
}

TEST(ReportView, PrintsTheReportToPdf)
{
    Viewer viewer(true);
    viewer.document.setHtml("<h1>Pin Configuration Report</h1><p>Part: UVK32VW100F32</p>");
    const QString target = viewer.folder.filePath("report.pdf");
    zktest::answerNextPrintDialogToPdf(target);
    viewer.click("Print");
    ASSERT_TRUE(QFile::exists(target));
    const QString pages = zktest::picturesFolder() + "/printed_report";
    // The folder must exist before pdftoppm writes its page images there.
    QDir().mkpath(zktest::picturesFolder());
    EXPECT_EQ(0, zktest::runProgram("pdftoppm", {"-png", "-r", "50", target, pages}).exitCode);
    // The dash sends the extracted text to standard output, where it can be compared without
    // another file.
    const zktest::ProgramRun text = zktest::runProgram("pdftotext", {target, "-"});
    // The font may set "fi" as one ligature.
    const QString printed = QString::fromUtf8(text.out).replace(QChar(0xfb01), "fi");
    EXPECT_TRUE(printed.contains("Pin Configuration Report")) << text;
    EXPECT_TRUE(printed.contains("Part: UVK32VW100F32")) << text;
}

TEST(ReportAction, HandsItsGeneratorOn)
{
    ModuleConfigurationReportGenerator generator;
    ReportAction action(&generator);
    EXPECT_EQ("Module Configuration Report", action.text());
    EXPECT_EQ("Show report Module Configuration Report", action.statusTip());
    ChipConfigReportGenerator *seen = nullptr;
    // The signal passes the generator by reference, so comparing addresses shows that the very
    // same object arrives.
    QObject::connect(&action, &ReportAction::triggered,
                     [&seen](ChipConfigReportGenerator &emitted) { seen = &emitted; });
    action.trigger();
    EXPECT_EQ(&generator, seen);
}

} // namespace
