// Quit and the window's frame with an unsaved session: the program asks as Close does, and only
// Discard, or a Save that wrote the file, lets it end. A test program of its own: the last test
// closes and deletes its one main window.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <deque>

#include <gtest/gtest.h>

#include "application.h"
#include "menus.h"
#include "modaldriver.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/widgets/mainwindow.h"
#include "zovovover/widgets/report.h"
#include "zovovover/widgets/simulationmanager.h"

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

const QString closeQuestion =
    QStringLiteral("This session is currently open.\n Do you wish to Save or Discard this session?");

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::Dirs).size();
}

class QuitTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        installComponentPanels();
        window = new MainWindow;
        window->show();
        QApplication::processEvents();
        // Help > Demo mode, Start: the demo opens unnamed, so never saved.
        zktest::whenModal([](QWidget *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>();
            tree->setCurrentItem(tree->topLevelItem(0));
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Start"))
                    button->click();
        });
        action(QStringLiteral("&Demo mode"))->trigger();
        QApplication::processEvents();
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }
    void SetUp() override { ASSERT_NE(session(), nullptr); }

    static QAction *action(const QString &text) { return zktest::menuAction(window, text); }
    static SimulationManager *session() { return window ? window->findChild<SimulationManager *>() : nullptr; }
    // The window's frame asks it to close, as a window manager does.
    static bool closeByFrame()
    {
        QCloseEvent event;
        QApplication::sendEvent(window->windowHandle(), &event);
        return event.isAccepted();
    }

    static MainWindow *window;
    QTemporaryDir m_folder;
};

MainWindow *QuitTest::window = nullptr;

TEST_F(QuitTest, CancelKeepsTheProgramRunning)
{
    SimulationManager *before = session();
    zktest::SeenBox question;
    zktest::answerNextBox(&question, QMessageBox::Cancel);
    action(QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(question.title, QStringLiteral("quillon Dezuruv Zovovover"));
    EXPECT_EQ(question.text, closeQuestion);
    EXPECT_EQ(question.standardButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(session(), before);

    zktest::SeenBox again;
    zktest::answerNextBox(&again, QMessageBox::Cancel);
    EXPECT_FALSE(closeByFrame());
    EXPECT_EQ(again.text, closeQuestion);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(session(), before);
}

TEST_F(QuitTest, SaveOfANeverSavedSessionWithItsSaveAsCancelledKeepsTheProgramRunning)
{
    zktest::SeenBox question;
    zktest::SeenFileDialog saveAs;
    zktest::answerNextBox(&question, QMessageBox::Save);
    zktest::rejectNextFileDialog(&saveAs);
    action(QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(question.text, closeQuestion);
    EXPECT_TRUE(saveAs.shown);
    EXPECT_EQ(saveAs.title, QStringLiteral("Save Session"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(session(), nullptr);
}

TEST_F(QuitTest, SaveThatFailsKeepsTheProgramRunning)
{
    // Save As into a folder that does not exist: the write fails and the name stays.
    const QString path = m_folder.filePath(QStringLiteral("missing/s.zkb"));
    zktest::SeenBox failed;
    zktest::answerNextFileDialog(path);
    zktest::answerNextBox(&failed, QMessageBox::Ok);
    action(QStringLiteral("Save As..."))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(failed.shown);

    std::deque<zktest::SeenBox> seen;
    zktest::answerBoxesInTurn(&seen, {QMessageBox::Save, QMessageBox::Ok});
    EXPECT_FALSE(closeByFrame());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, closeQuestion);
    EXPECT_EQ(seen[1].text, QStringLiteral("Could not save session file.\nFile: %1\nNo such file or directory").arg(path));
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(session(), nullptr);
}

// Last: the window closes for good and the test deletes it.
TEST_F(QuitTest, DiscardEndsTheProgramAndItsRuns)
{
    const int threads = threadCount();
    action(QStringLiteral("Start Simulation"))->trigger();
    action(QStringLiteral("Start Simulation"))->trigger();
    QList<QPointer<Report>> reports;
    for (Report *report : window->findChildren<Report *>())
        reports << report;
    ASSERT_EQ(reports.size(), 2);
    EXPECT_GT(threadCount(), threads);

    // Quit from within the program's event loop: Discard closes the last window, which ends the loop.
    zktest::SeenBox question;
    zktest::answerNextBox(&question, QMessageBox::Discard);
    QTimer::singleShot(0, [] { action(QStringLiteral("Quit"))->trigger(); });
    QTimer::singleShot(30000, [] { QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(question.text, closeQuestion);
    EXPECT_FALSE(window->isVisible());

    delete window;
    window = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [threads] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return threadCount() <= threads;
        },
        30000))
        << threadCount() << " threads, " << threads << " before the runs";
    for (const QPointer<Report> &report : reports)
        EXPECT_TRUE(report.isNull());
}

} // namespace
