// Quit while an unsaved session has two runs going: the window closes at once, and deleting it ends
// the runs and their tabs. A test program of its own: it deletes its one main window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "application.h"
#include "modaldriver.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/widgets/mainwindow.h"
#include "zovovover/widgets/report.h"
#include "zovovover/widgets/simulationmanager.h"

namespace {

const testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::Dirs).size();
}

QAction *action(MainWindow *window, const QString &text)
{
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *a : menu->menu()->actions())
            if (a->text() == text)
                return a;
    return nullptr;
}

TEST(QuitTest, UnsavedSessionWithTwoRunsClosesAtOnce)
{
    installComponentPanels();
    auto *window = new MainWindow;
    window->show();
    QApplication::processEvents();

    // Help > Demo mode, Start: the demo opens unnamed, so unsaved.
    zktest::whenModal([](QWidget *dialog) {
        auto *tree = dialog->findChild<QTreeWidget *>();
        tree->setCurrentItem(tree->topLevelItem(0));
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Start"))
                button->click();
    });
    action(window, QStringLiteral("&Demo mode"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(window->findChild<SimulationManager *>(), nullptr);
    const int threads = threadCount();

    action(window, QStringLiteral("Start Simulation"))->trigger();
    action(window, QStringLiteral("Start Simulation"))->trigger();
    QList<QPointer<Report>> reports;
    for (Report *report : window->findChildren<Report *>())
        reports << report;
    ASSERT_EQ(reports.size(), 2);
    EXPECT_GT(threadCount(), threads);

    // Any question would be a modal widget: record it and close it.
    int questions = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&questions] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++questions;
            modal->close();
        }
    });
    watch.start(0);
    action(window, QStringLiteral("Quit"))->trigger();
    EXPECT_FALSE(window->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(questions, 0);
    watch.stop();

    delete window;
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
