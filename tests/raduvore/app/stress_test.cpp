// The stress-test action, on a catalogue of one part so that its thousand passes stay short: only with
// the command-line switch, last in the File menu, the save question first, and a new pin matrix and pin
// list in every pass.

#include "modaldriver.h"
#include "views_catalogue.h"
#include "window_environment.h"

#include "raduvore/app/commandline.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/reports/reportview.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/ui/matrixview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

using namespace chip_config;
using window_test::window;

namespace {

// A pass of the sanitizer build takes several times as long; the run there checks fewer of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int passes = 40;
#else
constexpr int passes = 1000;
#endif

QMenu *fileMenu() { return window().menuBar()->actions().first()->menu(); }

QAction *stressAction()
{
    const QList<QAction *> actions = fileMenu()->actions();
    return actions.isEmpty() || actions.last()->text() != QStringLiteral("Run stress test") ? nullptr : actions.last();
}

TEST(StressTest, OnlyWithItsSwitchLastInTheFileMenu)
{
    CommandLineOptions plain;
    ASSERT_TRUE(applyCommandLine(plain, window(), Storage::getGlobal(), stdout));
    EXPECT_EQ(stressAction(), nullptr);

    CommandLineOptions options;
    options.showStressTest = true;
    ASSERT_TRUE(applyCommandLine(options, window(), Storage::getGlobal(), stdout));
    QAction *stress = stressAction();
    ASSERT_NE(stress, nullptr);
    const QList<QAction *> actions = fileMenu()->actions();
    EXPECT_EQ(actions.at(actions.size() - 2)->text(), QStringLiteral("Quit"));
    EXPECT_TRUE(stress->isEnabled());
    EXPECT_FALSE(window().projectActions().contains(stress));
}

// The save question stops the run for Cancel and for a cancelled save dialog.
TEST(StressTest, CancelledQuestionRunsNoPass)
{
    QAction *stress = stressAction();
    ASSERT_NE(stress, nullptr);
    window().newConfigForPart(Storage::getGlobal()->getParts().front());
    window().setModified();
    ChipConfig *project = window().chipConfig();

    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Cancel);
    testing::internal::CaptureStdout();
    stress->trigger();
    EXPECT_TRUE(box.shown);

    zktest::whenModalInherits("QMessageBox", [](QWidget *modal) {
        zktest::rejectNextFileDialog();
        static_cast<QMessageBox *>(modal)->button(QMessageBox::Save)->click();
    });
    stress->trigger();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(window().chipConfig(), project);
    EXPECT_TRUE(window().isModified());
}

// Counts the objects that the watch saw and that were destroyed since.
class Deaths
{
public:
    void watch(QObject *object)
    {
        if (!object || object->property("watched").toBool())
            return;
        object->setProperty("watched", true);
        QObject::connect(object, &QObject::destroyed, [this] { ++m_count; });
    }
    int m_count = 0;
};

TEST(StressTest, AThousandPassesEachWithANewMatrixAndPinList)
{
    QAction *stress = stressAction();
    ASSERT_NE(stress, nullptr);
    ASSERT_TRUE(window().isModified());
    Deaths matrices;
    Deaths pinLists;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        matrices.watch(window().matrixDialog());
        pinLists.watch(window().pinListDialog());
    });
    watch.start(0);

    window().setStressTestPasses(passes);
    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Discard);
    testing::internal::CaptureStdout();
    stress->trigger();
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split(QLatin1Char('\n'));
    watch.stop();
    EXPECT_TRUE(box.shown);

    ASSERT_EQ(lines.size(), passes + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    const QRegularExpression pass(QStringLiteral("^Done with round (\\d+) in \\d+ ms$"));
    for (int i = 0; i < passes; ++i) {
        const QRegularExpressionMatch match = pass.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1).toInt(), i + 1);
    }
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getPart(), views_catalogue::part(views_catalogue::fullPart));
    EXPECT_FALSE(window().isModified());
    // Every pass but the last left its matrix and pin list behind to be deleted.
    EXPECT_EQ(matrices.m_count, passes - 1);
    EXPECT_EQ(pinLists.m_count, passes - 1);
    EXPECT_NE(window().matrixDialog(), nullptr);
    EXPECT_NE(window().pinListDialog(), nullptr);
    EXPECT_NE(window().codeViewer(), nullptr);
    EXPECT_NE(window().reportViewer("Module Configuration Report"), nullptr);
    EXPECT_NE(window().reportViewer("Pin Configuration Report"), nullptr);
}

} // namespace
