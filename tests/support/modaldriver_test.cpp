// The modal-dialog driver against the real Qt dialogs it answers, offscreen.

#include "application.h"
#include "modaldriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using zktest::Overwrite;
using zktest::SeenBox;
using zktest::SeenFileDialog;

namespace {

// Initialised before main() runs, so the environment is registered in time for its SetUp to make
// the QApplication ahead of the first test. GoogleTest owns the object; it must not be deleted
// here.
const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives the same empty result as an empty one, so callers have to check for
    // expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too. The file is closed on return, so the bytes are there
    // for the dialog to find.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(PopupDriver, SeesTheMenuAButtonOpensAndClosesIt)
{
    QToolButton button;
    QMenu menu;
    menu.addAction(QStringLiteral("Only"));
    button.setMenu(&menu);
    button.setPopupMode(QToolButton::InstantPopup);
    button.show();
    QWidget *seen = nullptr;
    bool visible = false;
    // Capturing locals by reference works because showMenu() blocks until the menu closes, so they
    // outlive the call. Without the close() here it would not return.
    zktest::whenPopup([&](QWidget *popup) {
        seen = popup;
        visible = popup->isVisible();
        popup->close();
    });
    button.showMenu(); // returns once the menu is closed
    EXPECT_EQ(seen, &menu);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(menu.isVisible());
}

TEST(MessageBoxDriver, StandardButtonIsPressedAndTheBoxRecorded)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Text"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setInformativeText(QStringLiteral("More"));
    box.setDetailedText(QStringLiteral("Details"));
    box.setDefaultButton(QMessageBox::Yes);

    SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::No);
    // The armed answer runs inside this exec(), which is why it has to be armed beforehand; arming
    // it afterwards would leave the box waiting.
    EXPECT_EQ(box.exec(), QMessageBox::No);

    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Title"));
    EXPECT_EQ(seen.text, QStringLiteral("Text"));
    EXPECT_EQ(seen.informativeText, QStringLiteral("More"));
    EXPECT_EQ(seen.detailedText, QStringLiteral("Details"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.standardButtons, QMessageBox::Yes | QMessageBox::No);
    // Expected labels are read from the box itself, since the text of standard buttons depends on
    // style and translation.
    EXPECT_EQ(seen.defaultButtonText, box.button(QMessageBox::Yes)->text());
    EXPECT_EQ(seen.clickedText, box.button(QMessageBox::No)->text());
}

TEST(MessageBoxDriver, DroppedAnswersLeaveLaterBoxesToLaterAnswers)
{
    SeenBox dropped;
    SeenBox droppedModal;
    // The two answers cover both polling paths, by class name here and for whichever modal widget
    // comes first below.
    zktest::answerBoxWhenShown(&dropped);
    zktest::whenModal([&droppedModal](QWidget *modal) {
        droppedModal.shown = true;
        modal->close();
    });
    zktest::dropPendingAnswers();
    // Lets the dropped timers fire while no dialog is open; they see the newer generation and do
    // not arm again.
    QCoreApplication::processEvents();

    QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Later"), QMessageBox::Ok);
    SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    EXPECT_EQ(box.exec(), QMessageBox::Ok);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(dropped.shown);
    EXPECT_FALSE(droppedModal.shown);
}

struct RoleCase
{
    const char *name;
    QMessageBox::ButtonRole role;
    const char *clicked; // nullptr: no button of that role, the box is closed unanswered
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const RoleCase &c, std::ostream *os) { *os << c.name; }

class MessageBoxByRole : public testing::TestWithParam<RoleCase>
{};

TEST_P(MessageBoxByRole, PressesTheButtonOfThatRole)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Unsaved"), QStringLiteral("Save the changes?"));
    // The labels are custom, so the button can only be found by its role. No button has HelpRole,
    // which the "missing" case relies on.
    QPushButton *save = box.addButton(QStringLiteral("Keep them"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("Throw away"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Go back"), QMessageBox::RejectRole);

    SeenBox seen;
    zktest::answerNextBoxByRole(&seen, GetParam().role);
    box.exec();

    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.buttonTexts.size(), 3);
    if (GetParam().clicked) {
        EXPECT_EQ(seen.clickedText, QString::fromUtf8(GetParam().clicked));
        // Checks that the chosen button was clicked and the other two were not: for "destructive"
        // the two sides are false and false for save, true and true for discard, false and false
        // for cancel.
        for (QPushButton *button : {save, discard, cancel})
            EXPECT_EQ(box.clickedButton() == button, button->text() == QString::fromUtf8(GetParam().clicked));
    } else {
        // The box was recorded, but no button was chosen, so it was closed with done(0) and
        // nothing was stored as clicked.
        EXPECT_TRUE(seen.clickedText.isEmpty());
        EXPECT_FALSE(box.isVisible());
    }
}

// The last argument turns each case's name into the test's suffix, as in
// Roles/MessageBoxByRole.PressesTheButtonOfThatRole/accept, so names must be unique and fit for a
// test name.
INSTANTIATE_TEST_SUITE_P(Roles, MessageBoxByRole,
                         testing::Values(RoleCase{"accept", QMessageBox::AcceptRole, "Keep them"},
                                         RoleCase{"destructive", QMessageBox::DestructiveRole, "Throw away"},
                                         RoleCase{"reject", QMessageBox::RejectRole, "Go back"},
                                         RoleCase{"missing", QMessageBox::HelpRole, nullptr}),
                         [](const testing::TestParamInfo<RoleCase> &paramInfo) { return paramInfo.param.name; });

class FileDialogDriver : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a usable folder. Each test
    // gets a folder of its own, removed with the fixture.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path(const char *name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_folder;
};

TEST_F(FileDialogDriver, SaveOntoAnExistingFileAnswersTheQuestion)
{
    const QString existing = path("startup.c");
    ASSERT_TRUE(writeBytes(existing, "old"));

    SeenFileDialog seen;
    zktest::answerNextFileDialog(existing, &seen);
    // The start path names a file, so the dialog splits it: the folder becomes its directory and
    // "startup.c" the initial name. As the file exists, accepting raises the replace question.
    const QString chosen =
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save C code"), existing, QStringLiteral("C files (*.c)"));
    EXPECT_EQ(chosen, existing);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.overwriteAsked);
    EXPECT_EQ(seen.title, QStringLiteral("Save C code"));
    EXPECT_EQ(seen.directory, m_folder.path());
    EXPECT_EQ(seen.initialName, QStringLiteral("startup.c"));
    EXPECT_EQ(seen.nameFilters, QStringList{QStringLiteral("C files (*.c)")});
}

TEST_F(FileDialogDriver, SaveUnderANewNameAsksNothing)
{
    SeenFileDialog seen;
    // Nothing exists under this name, so the dialog closes without a question, and the timer
    // waiting for one stops when it finds the dialog closed.
    zktest::answerNextFileDialog(path("new.zdc"), &seen);
    EXPECT_EQ(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), m_folder.path()), path("new.zdc"));
    EXPECT_FALSE(seen.overwriteAsked);
}

TEST_F(FileDialogDriver, KeepingTheExistingFileCancelsTheSave)
{
    const QString existing = path("kept.zdc");
    ASSERT_TRUE(writeBytes(existing, "old"));
    SeenFileDialog seen;
    // The question is answered No, the dialog stays open, and the driver then rejects it, hence
    // the empty result with overwriteAsked set.
    zktest::answerNextFileDialog(existing, &seen, Overwrite::Keep);
    EXPECT_TRUE(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), m_folder.path()).isEmpty());
    EXPECT_TRUE(seen.overwriteAsked);
}

TEST_F(FileDialogDriver, RejectedSaveGivesAnEmptyText)
{
    SeenFileDialog seen;
    zktest::rejectNextFileDialog(&seen);
    EXPECT_TRUE(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), m_folder.path()).isEmpty());
    EXPECT_TRUE(seen.shown);
}

TEST_F(FileDialogDriver, OpenReturnsTheTypedPath)
{
    const QString existing = path("project.zdc");
    ASSERT_TRUE(writeBytes(existing, "<xml/>"));
    // Passes no record, so this also covers the null case. The file has to exist because the open
    // dialog accepts only existing files.
    zktest::answerNextFileDialog(existing);
    EXPECT_EQ(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), m_folder.path(),
                                           QStringLiteral("Projects (*.zdc)")),
              existing);
}

// Adds nothing to the fixture; it reuses the temporary folder and gives the print tests a suite
// name of their own.
class PrintDialogDriver : public FileDialogDriver
{};

TEST_F(PrintDialogDriver, AcceptedWithAFilePrintsToThatPdf)
{
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "over an existing file" : "new file");
        const QString pdf = path("view.pdf");
        if (exists) {
            // The first round has already left a PDF here. Replacing it with "old" means that the
            // "%PDF" check below passes only if this round wrote the file again.
            ASSERT_TRUE(writeBytes(pdf, "old"));
        }
        QPrinter printer;
        QPrintDialog dialog(&printer);
        zktest::answerNextPrintDialogToPdf(pdf);
        // Fatal on purpose: after a rejected dialog the printer would not be set to the PDF file,
        // and the drawing below must not go anywhere else.
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer.outputFileName(), pdf);

        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        painter.drawRect(10, 10, 100, 100);
        // Finishes the document, so the file is complete before it is read back.
        painter.end();
        EXPECT_TRUE(contentOf(pdf).startsWith("%PDF")) << contentOf(pdf).left(16).toStdString();
    }
}

TEST_F(PrintDialogDriver, RejectedDialogReturnsRejected)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    zktest::rejectNextPrintDialog();
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

} // namespace
