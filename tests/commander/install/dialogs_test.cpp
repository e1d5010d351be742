// The install and recovery dialogs offscreen, their modal boxes answered by the shared driver.

#include "installtest.h"

#include "application.h"
#include "commander/install/installdialog.h"
#include "commander/install/recovereepromdialog.h"
#include "commander/install/recovereepromthread.h"
#include "commander/kitproto/qxlink_commands.h"
#include "gatedclock.h"
#include "modaldriver.h"
#include "pictures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

using namespace packagewriter;
using zktest::processUntil;

// Runs the install and recovery dialogs against a simulated kit and checks what they show, how
// they end and what reaches the kit's files. Package builders supply the input, and driver
// functions answer the boxes that open inside a dialog. Those answers must be registered before
// exec(), because exec() does not return while a box waits. The environment registered here is set
// up before the first test runs, so the widgets have an application.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// The top folder of each target path selects the boards: on a 5121B kit, \5121B\appl\y.bin arrives
// as \appl\y.bin.
QByteArray mainPackage()
{
    return applicationPackage(
        "5121B\n", {compressed("x.bin", "\\COMMON\\appl", "common"), compressed("y.bin", "\\5121B\\appl", "board")});
}

// Compares the whole text and returns the first match, or null when no button has it;
// startRecovery() uses the result without a check.
QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

class Dialogs : public InstallFixture
{};

TEST_F(Dialogs, InstallDialogFollowsTheWorkerAndCannotBeClosedWhileItRuns)
{
    // The gate stops the worker at its first wait, which gives the test a steady moment to inspect
    // a running install.
    auto gate = std::make_shared<zktest::GatedClock>();
    startKit(kit5121B(), gate);
    QFile file(writePackage(mainPackage()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int completions = 0;
    {
        // The dialog lives in its own block, so it is already destroyed when the completions are
        // counted; a second signal on the way out would show.
        InstallDialog dialog(&file, m_connection.get());
        QObject::connect(&dialog, &InstallDialog::installComplete, [&completions] { ++completions; });
        EXPECT_EQ(dialog.windowTitle(), "Installing package...");
        EXPECT_TRUE(dialog.isModal());
        dialog.show();
        auto *label = dialog.findChild<QLabel *>();
        auto *bar = dialog.findChild<QProgressBar *>();
        ASSERT_TRUE(label && bar);

        // Held at its first wait, after the reset message on the way into the boot monitor.
        gate->waitForSleeper();
        // The label changes only as events are processed, so the text is polled with the event
        // loop running instead of being read once.
        EXPECT_TRUE(processUntil([&] { return label->text() == "Resetting kit..."; })) << label->text().toStdString();
        EXPECT_GT(bar->value(), 0);
        EXPECT_LT(bar->value(), 100);
        EXPECT_EQ(dialog.width(), 400);
        zktest::savePicture(&dialog, QStringLiteral("commander/install-dialog"));

        // Escape and close() are two separate ways out of a dialog, and neither may hide it while
        // the worker runs.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        dialog.close();
        // Runs whatever the two attempts left queued, so a delayed close would be seen by the next
        // check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());

        // Lets the worker go on; from here the dialog has to close by itself.
        gate->open();
        EXPECT_TRUE(processUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(label->text(), "Finished!");
        EXPECT_EQ(bar->value(), 100);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(tree().contains("\\appl\\y.bin"));
}

// Drops the queued calls that reach a dialog after it has closed, as they are lost when the caller
// destroys the dialog as soon as its exec() returns.
class DropAfterClose : public QObject
{
public:
    // The filter keeps a plain pointer, so the dialog must outlive it; declaring the filter after
    // the dialog gives that order.
    explicit DropAfterClose(QDialog *dialog) : m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A dialog is also invisible before its first show, and calls queued at that stage must
        // still get through.
        if (watched == m_dialog && event->type() == QEvent::Show)
            m_shown = true;
        // Returning true swallows the event. MetaCall is the event type that carries queued
        // signals and invocations.
        return watched == m_dialog && event->type() == QEvent::MetaCall && m_shown && !m_dialog->isVisible();
    }

private:
    QDialog *m_dialog;
    bool m_shown = false;
};

TEST_F(Dialogs, CompletionArrivesWithTheDialogsEnd)
{
    startKit(kit5121B());
    QFile file(writePackage(mainPackage()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    InstallDialog dialog(&file, m_connection.get());
    // A completion signal that depended on a queued call after the dialog closed would be dropped
    // here, leaving the count at 0.
    DropAfterClose lateCallsLost(&dialog);
    int completions = 0;
    QObject::connect(&dialog, &InstallDialog::installComplete, [&completions] { ++completions; });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(completions, 1);
}

TEST_F(Dialogs, InstallErrorShowsItsBoxAndTheDialogEndsWithTheWorker)
{
    startKit(kit5121B());
    // The manifest names only 4120A, so the 5121B kit is refused whatever files the package holds.
    QFile file(writePackage(applicationPackage("4120A", {})));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    zktest::SeenBox seen;
    zktest::answerBoxWhenShown(&seen);
    InstallDialog dialog(&file, m_connection.get());
    bool completed = false;
    QObject::connect(&dialog, &InstallDialog::installComplete, [&completed] { completed = true; });
    dialog.exec();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(seen.text, "This package is not intended for a 5121B board");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_FALSE(completed);
}

// A kit that lost its configuration reports board 4120; its recovery package says 5121B.
ScenarioParts lostConfiguration()
{
    // Keeps the other parts of the 5121B scenario and replaces only the kit settings.
    ScenarioParts parts = kit5121B();
    parts.kit = QStringLiteral("board_id = 0x4120\nvariant = 0\nrestart_ms = 100\n");
    return parts;
}

// Builds a recovery package from an identity record for board 5121 with the given serial, an inner
// application package with f0.bin, f1.bin and so on, and a separate eeprom.bin.
QByteArray recoveryFor(quint32 serial, int innerFiles = 2, int padding = 0)
{
    QVector<Entry> files;
    for (int i = 0; i < innerFiles; ++i)
        files << compressed("f" + QByteArray::number(i) + ".bin", "\\COMMON\\appl", "file " + QByteArray::number(i));
    // The padding is stored, not compressed, because a run of one letter would shrink to almost
    // nothing; it goes in front of the other files.
    if (padding > 0)
        files.prepend(stored("pad.bin", "\\COMMON\\appl", QByteArray(padding, 'p')));
    return recoveryPackage(identityRecord(5121, 1, serial), applicationPackage("5121B", files),
                           compressed("eeprom.bin", "\\COMMON\\appl", "configuration"));
}

void startRecovery(RecoverEepromDialog *dialog, const QString &path)
{
    dialog->findChild<QLineEdit *>()->setText(path);
    // The click is queued so that it happens inside the exec() the caller starts next. With the
    // dialog as context, it is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog] { buttonNamed(dialog, "Recover")->click(); });
}

TEST_F(Dialogs, RecoveryDialogLayout)
{
    startKit(lostConfiguration());
    RecoverEepromDialog dialog(m_connection.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Recovery required");
    EXPECT_TRUE(buttonNamed(&dialog, "Recover"));
    EXPECT_TRUE(buttonNamed(&dialog, "Browse..."));
    zktest::savePicture(&dialog, QStringLiteral("commander/recovery-dialog"));
}

TEST_F(Dialogs, WrongSerialNumberInstallsNothing)
{
    startKit(lostConfiguration());
    const QMap<QString, QByteArray> before = tree();
    RecoverEepromDialog dialog(m_connection.get());
    zktest::SeenIntDialog asked;
    // One digit shorter than the 123456789 in the package, so the numbers do not match.
    zktest::answerNextIntDialog(12345678, &asked);
    zktest::SeenBox seen;
    // A wrong number leaves the recovery dialog open, so after answering the box this handler must
    // also end the dialog, or exec() would never return.
    zktest::whenModalInherits("QMessageBox", [&seen, &dialog](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        box->button(QMessageBox::Ok)->click();
        // Queued so that the box can finish closing before the dialog under it is rejected.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
    });
    startRecovery(&dialog, writePackage(recoveryFor(123456789), "kit.qxr"));
    dialog.exec();
    EXPECT_EQ(asked.title, "Enter Serial Number");
    EXPECT_EQ(asked.label, "Enter the serial number of the currently connected kit.\nThe serial number is a 9 digit "
                           "number printed on the PCB (either front or back) of your kit.");
    EXPECT_EQ(asked.value, 0);
    EXPECT_EQ(asked.minimum, 0);
    EXPECT_EQ(asked.maximum, 999999999);
    EXPECT_EQ(seen.title, "Wrong kit");
    EXPECT_EQ(seen.text, "This recovery package is not for this kit.\nCheck that you entered the correct serial number "
                         "and contact Vorsande support for a valid recovery package.");
    // The files are unchanged and, as the next check adds, no write was even requested.
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 0);
}

TEST_F(Dialogs, RecoveryErrorClosesTheDialog)
{
    startKit(lostConfiguration());
    RecoverEepromDialog dialog(m_connection.get());
    zktest::SeenBox seen;
    zktest::answerBoxWhenShown(&seen);
    startRecovery(&dialog, m_dir.filePath("missing.qxr"));
    // The value -1 differs from both Accepted (1) and Rejected (0), so an error can be told from a
    // cancel.
    EXPECT_EQ(dialog.exec(), -1);
    EXPECT_EQ(seen.text, "Failed to open file: " + m_dir.filePath("missing.qxr"));
}

TEST_F(Dialogs, CancelRightAfterRecoverEndsTheThreadBeforeTheDialogGoes)
{
    startKit(lostConfiguration());
    // Six MiB of padding give the thread enough work that the reject below is likely to come while
    // it still runs.
    const QString path = writePackage(recoveryFor(5, 2, 6 * 1024 * 1024), "big.qxr");
    // Allocated on the heap so that the test can destroy it at a chosen point and then check the
    // thread.
    auto *dialog = new RecoverEepromDialog(m_connection.get());
    dialog->findChild<QLineEdit *>()->setText(path);
    dialog->show();
    buttonNamed(dialog, "Recover")->click();
    auto *thread = dialog->findChild<RecoverEepromThread *>();
    ASSERT_TRUE(thread);
    bool finished = false;
    // A direct connection sets the flag in the emitting thread at once; a queued one would be lost
    // with the thread object.
    QObject::connect(
        thread, &QThread::finished, thread, [&finished] { finished = true; }, Qt::DirectConnection);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
    // True only if the thread ended before the delete returned.
    EXPECT_TRUE(finished);
    // Gives any call still queued for the destroyed dialog a chance to show itself.
    QCoreApplication::processEvents();
}

class RecoveryDeath : public Dialogs
{};

TEST_F(RecoveryDeath, MatchingSerialNumberInstallsTheRebuiltPackageAndQuits)
{
    // A forked child of this threaded process can hang on a lock another thread held at the fork: the child runs
    // the test again in a fresh process instead, and finds the parent's kit folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *const stateVariable = "ZK_TEST_RECOVERY_STATE";
    std::optional<QTemporaryDir> parentState;
    // The parent finds the variable unset, creates the folder and publishes its path. The child
    // inherits the variable, skips this block and so neither creates nor removes a folder.
    if (!qEnvironmentVariableIsSet(stateVariable)) {
        parentState.emplace();
        qputenv(stateVariable, QFile::encodeName(parentState->path()));
    }
    const QString statePath = qEnvironmentVariable(stateVariable);
    const QString path = writePackage(recoveryFor(123456789), "kit.qxr");
    // The block runs only in the child; the parent sees just its exit code and stderr. Code 3
    // marks a dialog that returned instead of quitting with 0.
    EXPECT_EXIT(
        {
            startKit(lostConfiguration(), nullptr, statePath);
            RecoverEepromDialog dialog(m_connection.get());
            zktest::answerNextIntDialog(123456789);
            zktest::SeenBox seen;
            zktest::whenModalInherits("QMessageBox", [&seen](QWidget *modal) {
                auto *box = static_cast<QMessageBox *>(modal);
                // Printed to stderr because that is the stream the expected text is matched
                // against.
                std::fprintf(stderr, "box: %s / %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
                box->button(QMessageBox::Ok)->click();
            });
            startRecovery(&dialog, path);
            dialog.exec();
            std::fprintf(stderr, "dialog ended without quitting\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0),
        "box: quillon Zirodiriz / The kit configuration was successfully recovered.\n\nquillon Zirodiriz and your kit "
        "must be restarted to complete the process!\nquillon Zirodiriz will now quit.");
    // A later run of this test in the same process would otherwise take itself for the child and
    // use a removed folder.
    qunsetenv(stateVariable);

    // The kit saved its files when the install disconnected for the final restart.
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(scenarioText(lostConfiguration()), &scenario, &error));
    // A second kit opened on the same state folder shows what the child's kit saved there.
    simkit::SimKit saved(scenario, std::make_shared<commander::SimulatedClock>(), statePath);
    simkit::KitFileSystem &files = saved.boardController().files();
    ASSERT_TRUE(files.find("\\appl\\f0.bin"));
    EXPECT_EQ(files.find("\\appl\\f0.bin")->data, "file 0");
    EXPECT_EQ(files.find("\\appl\\f1.bin")->data, "file 1");
    // This file comes from the outer package and f0.bin and f1.bin from the inner one, so finding
    // all three shows that both were combined.
    ASSERT_TRUE(files.find("\\appl\\eeprom.bin"));
    EXPECT_EQ(files.find("\\appl\\eeprom.bin")->data, "configuration");
    EXPECT_FALSE(files.find("\\appl\\old.bin"));
}

} // namespace
