// The commander's window offscreen against the simulated kit in simulated time. Its own test program: the
// window is made once per process.

#include "application.h"
#include "commander/app/mainwidget.h"
#include "commander/app/mainwindow.h"
#include "commander/app/backends.h"
#include "commander/clock/clock.h"
#include "commander/install/recovereepromdialog.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/deviceselector.h"
#include "commander/jlink/dynamiccombobox.h"
#include "commander/jlink/probelibrary.h"
#include "commander/pages/dvktab.h"
#include "commander/simkit/simkit.h"
#include "groupbox.h"
#include "modaldriver.h"
#include "pictures.h"
#include "studiofolder.h"
#include "tests/commander/kitproto/simkitfixture.h"
#include "util/screenfit.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the program's single main window through its menus, tool bar, page list and dialogs, and
// compares what it shows with a simulated probe and kit. The fixture's use() installs a clock and
// a kit from scenario text, fetches the window and fills its device box; a test then clicks the
// connect button, and TearDown disconnects and takes library and clock away again. The WindowRun
// tests instead set environment variables and go through the program's own start-up calls. The
// window outlives each test, so a test puts back the page, size or speed that a later one relies
// on.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// Records the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in order of opening, since the help test tells its two addresses apart by position.
    QList<QUrl> m_opened;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot that takes one
    // QUrl.
    void open(const QUrl &url) { m_opened << url; }
};

// Tests build variants from this text: one replaces "0x5121" with another board id, one appends a
// [faults] section. The line break at the end is needed for that, or the new section header would
// join the last value.
const char *const DevKit = R"(
[library]
version = 45601
speed_base = 48000000
speed_min_divider = 4
[probe]
serial = 158000555
usb_address = 0
attached = kit
firmware = Vorsande UVK32 Kit J-Link V1 compiled Mar  3 2010 11:02:35
[kit]
board_id = 0x5121
variant = 1
board_revision = 0x23
debug_mode = 2
)";

// Nothing is installed until a test calls use(), because the scenario text differs between tests.
// A test that leaves use() out has no window, clock or kit.
class Window : public testing::Test
{
protected:
    void use(const QString &scenarioText)
    {
        // Kit and test share this clock, so m_clock->advance() is what moves the kit's time on.
        m_clock = std::make_shared<commander::SimulatedClock>();
        m_kit = installSimKit(scenarioText, m_clock);
        m_window = MainWindow::instance();
        // The window may still list the devices of an earlier test's kit, so the box is filled
        // again from the library just installed.
        m_window->deviceSelector()->populateDeviceSelectBox();
    }

    void TearDown() override
    {
        // The button toggles, so it is clicked only while the connection is open; otherwise the
        // click would connect. This comes before the library is removed, so that the disconnect
        // still reaches the kit. The null check serves tests that never call use().
        if (m_window && m_window->connection()->isOpen())
            m_window->connectButton()->click();
        jlink::setProbeLibrary(nullptr);
        commander::setClock(nullptr);
    }

    // Compares whole texts, including the "&" that marks the shortcut letter: "&Help" and "Online
    // &Help", not "Help". Gives null when no entry matches.
    QAction *menuEntry(const QString &menu, const QString &text) const
    {
        for (QAction *m : m_window->menuBar()->actions())
            if (m->text() == menu)
                for (QAction *a : m->menu()->actions())
                    if (a->text() == text)
                        return a;
        return nullptr;
    }

    QStringList speedTexts() const
    {
        QStringList texts;
        for (int i = 0; i < m_window->speedBox()->count(); ++i)
            texts << m_window->speedBox()->itemText(i);
        return texts;
    }

    // Made before the test body runs, so demos can be added to it before use() and before
    // connecting.
    zktest::StudioFolder m_studio;
    std::shared_ptr<commander::SimulatedClock> m_clock;
    // Lets a test check the probe's side of an action, such as the speed it really runs at, and
    // not just what the window shows.
    std::shared_ptr<simkit::SimKit> m_kit;
    // Not owned: the same window serves all tests. Null until use() is called.
    MainWindow *m_window = nullptr;
};

TEST_F(Window, IsOneWindowWithTitleIconSizeAndMenus)
{
    use(DevKit);
    EXPECT_EQ(MainWindow::instance(), m_window);
    EXPECT_EQ(m_window->windowTitle(), "quillon Zirodiriz");
    EXPECT_FALSE(m_window->windowIcon().isNull());

    QStringList menus;
    for (QAction *m : m_window->menuBar()->actions())
        menus << m->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Help"}));
    const QList<QAction *> file = m_window->menuBar()->actions().at(0)->menu()->actions();
    // A separator counts as an action, so the menu with a single entry has two.
    ASSERT_EQ(file.size(), 2);
    EXPECT_TRUE(file.at(0)->isSeparator());
    EXPECT_EQ(file.at(1)->text(), "E&xit");
    EXPECT_EQ(file.at(1)->shortcut(), QKeySequence(QKeySequence::Quit));
    QStringList help;
    for (QAction *a : m_window->menuBar()->actions().at(1)->menu()->actions())
        help << a->text();
    // A menu's actions() includes hidden ones, so the recovery entry is listed here although it
    // can't be seen; its visibility is checked separately below.
    EXPECT_EQ(help, (QStringList{"Online &Help", "&About quillon Zirodiriz", "Recover configuration"}));
    EXPECT_EQ(menuEntry("&Help", "Online &Help")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(m_window->recoveryAction()->isVisible());
}

// The window starts at 768 x 580 grown to what the pages need: at its size hint nothing scrolls, neither
// the page list nor any page; the screen bounds the first size with the window's frame (this one is smaller
// than the pages need).
TEST_F(Window, FirstSizeShowsEveryPageWholeWithinTheScreen)
{
    use(DevKit);
    const QSize available = m_window->screen()->availableGeometry().size();
    const QSize first = m_window->size();
    EXPECT_GE(first.width(), 768);
    EXPECT_GE(first.height(), 580);
    const QMargins frame = util::windowFrame(m_window);
    // A widget's size() leaves out the window frame, so the frame's margins come off the screen's
    // area before the two are compared.
    const QSize room = available - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Each dimension is first raised to the minimum, then cut to the room. With a size hint of 900
    // x 700 and a room of 1000 x 650, for example, the window would start at 900 x 650.
    EXPECT_EQ(first, m_window->sizeHint().expandedTo(QSize(768, 580)).boundedTo(room));
    // Only on a screen lower than the size hint does the check above exercise the cut; on a larger
    // one it would pass without testing it.
    ASSERT_LT(available.height(), m_window->sizeHint().height()) << "the pages need more than this screen";

    // Goes past the screen on purpose: the pages are to be measured at the full size hint, not at
    // the bounded first size.
    m_window->resize(m_window->sizeHint());
    m_window->show();
    QListWidget *list = m_window->pageFrame()->pageList();
    QStackedWidget *stack = m_window->pageFrame()->pageStack();
    for (int row = 0; row < list->count(); ++row) {
        list->setCurrentRow(row);
        // Layouts and scroll bar ranges are brought up to date by events, so these have to run
        // before the ranges are read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row)))) << row;
        auto *area = qobject_cast<QAbstractScrollArea *>(stack->currentWidget());
        ASSERT_TRUE(area);
        // A maximum of 0 means that the contents fit the viewport and there is nowhere to scroll.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << list->item(row)->text().toStdString();
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << list->item(row)->text().toStdString();
    }
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    // Later tests get the same window, and the page list test expects row 0 to be current when it
    // starts.
    m_window->pageFrame()->pageList()->setCurrentRow(0);
    m_window->hide();
    m_window->resize(first);
}

// A window run against a scenario that names no clock runs in real time: the kit page's 200 ms re-read
// after a debug-mode change happens with nothing else moving time on.
TEST(WindowRun, DefaultClockScenarioFillsTheMcuBoxAfterADebugModeChange)
{
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    // A value inherited from the caller's environment would make this run use a stored state
    // folder.
    qunsetenv("ZKCOMMANDER_SIM_STATE");
    QString error;
    ASSERT_TRUE(simkit::installFromEnvironment(&error, simkit::RunKind::Window)) << error.toStdString();
    qunsetenv("ZKCOMMANDER_SIM");
    MainWindow *window = MainWindow::instance();
    window->deviceSelector()->populateDeviceSelectBox();
    window->connectButton()->click();
    ASSERT_TRUE(window->connection()->isKitConnected());
    DVKTab *page = window->pageFrame()->kitPage();
    QGroupBox *mcuBox = zktest::groupBox(page, QStringLiteral("MCU Information"));
    ASSERT_TRUE(mcuBox);
    auto *grid = qobject_cast<QGridLayout *>(mcuBox->layout());
    ASSERT_TRUE(grid);
    auto *chipType = qobject_cast<QLabel *>(grid->itemAtPosition(0, 1)->widget());
    ASSERT_TRUE(chipType);
    EXPECT_FALSE(mcuBox->isEnabled());
    EXPECT_EQ(chipType->text(), "Not Connected");
    QComboBox *debugMode = nullptr;
    // The debug mode box is recognised by its contents: four items, the third being "MCU".
    for (QComboBox *box : page->findChildren<QComboBox *>())
        if (box->count() == 4 && box->itemText(2) == QLatin1String("MCU"))
            debugMode = box;
    ASSERT_TRUE(debugMode);

    debugMode->setCurrentIndex(2);
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    emit debugMode->activated(2);
    QElapsedTimer timer;
    timer.start();
    // Real time has to pass here, as there is no simulated clock to advance. The loop ends as soon
    // as the box is enabled; the 10 seconds only bound a failing run.
    while (!mcuBox->isEnabled() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(mcuBox->isEnabled());
    EXPECT_EQ(chipType->text(), "UVK32KP890F128");

    // Without the fixture there is no TearDown, so the test disconnects and removes library and
    // clock itself, in the same order.
    window->connectButton()->click();
    jlink::setProbeLibrary(nullptr);
    commander::setClock(nullptr);
}

// A window run may have no console to print to: one that cannot start says why in a box as well.
TEST(WindowRun, AStateFolderInUseIsShownInABox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/basic.ini"), &scenario, &error));
    // Another run holds the folder.
    simkit::SimKit other(scenario, std::make_shared<commander::SimulatedClock>(), folder);
    // Makes sure that this kit really took the folder, otherwise the refusal below would prove
    // nothing.
    ASSERT_EQ(other.stateError(), QString());
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    qputenv("ZKCOMMANDER_SIM_STATE", QFile::encodeName(folder));
    // The setting is static and so holds for the whole process. With no wait the second run gives
    // up at once; the wait is set again right after the call.
    simkit::SimKit::setLockWait(0);
    zktest::SeenBox seen;
    // Has to be arranged before the call below, which does not return while its modal box is open.
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    EXPECT_FALSE(commander::installBackEnds(simkit::RunKind::Window));
    simkit::SimKit::setLockWait(3000);
    qunsetenv("ZKCOMMANDER_SIM");
    qunsetenv("ZKCOMMANDER_SIM_STATE");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text,
              QStringLiteral("ZKCOMMANDER_SIM_STATE: the simulated kit's state in %1 is in use by another run").arg(folder));
    // The failed start must not leave a simulated kit installed. The cast gives null both for no
    // library and for one of another kind.
    EXPECT_EQ(std::dynamic_pointer_cast<simkit::SimKit>(jlink::sharedProbeLibrary()), nullptr);
}

TEST_F(Window, PageListRowsShowTheirPages)
{
    use(DevKit);
    struct Row
    {
        const char *text;
        const char *toolTip;
        // The page's class name, compared through inherits().
        const char *page;
    };
    const QList<Row> rows = {
        {"Kit", "Settings related to the Code View", "DVKTab"}, {"Flash", "Flash UVK32", "FlashTab"},
        {"Files", "Upload Files to the DVK", "FileTab"},        {"Demos", "Upload Demos to the Kits", "DemoTab"},
        {"SWO Terminal", "Show SWO terminal", "SWOTab"},        {"Screenshots", "Take screenshots", "ScreenTab"},
    };
    QListWidget *list = m_window->pageFrame()->pageList();
    QStackedWidget *stack = m_window->pageFrame()->pageStack();
    EXPECT_EQ(list->iconSize(), QSize(96, 84));
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    EXPECT_EQ(list->minimumWidth(), 128);
    EXPECT_EQ(list->maximumWidth(), 128);
    ASSERT_EQ(list->count(), rows.size());
    ASSERT_EQ(stack->count(), rows.size());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(m_window->pageFrame()->currentPage()->inherits("DVKTab"));
    // Runs from the last row to the first, so that each setCurrentRow() is a real change: row 0 is
    // already current at the start. It also leaves row 0 current for later tests.
    for (int n = rows.size() - 1; n >= 0; --n) {
        QListWidgetItem *item = list->item(n);
        EXPECT_EQ(item->text(), rows.at(n).text);
        EXPECT_EQ(item->toolTip(), rows.at(n).toolTip);
        EXPECT_EQ(item->textAlignment(), int(Qt::AlignHCenter));
        // Compared as a whole, so an item that could also be edited, dragged or checked would
        // fail.
        EXPECT_EQ(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        EXPECT_FALSE(item->icon().pixmap(96, 84).isNull()) << n;
        list->setCurrentRow(n);
        EXPECT_EQ(stack->currentIndex(), n);
        EXPECT_TRUE(m_window->pageFrame()->currentPage()->inherits(rows.at(n).page)) << rows.at(n).page;
    }
}

TEST_F(Window, ToolBarFollowsTheConnection)
{
    use(DevKit);
    QPushButton *button = m_window->connectButton();
    EXPECT_EQ(m_window->toolBar()->windowTitle(), "J-Link");
    EXPECT_EQ(m_window->toolBar()->iconSize(), QSize(16, 16));
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(button->toolTip(), "Connect to a J-Link device.");
    EXPECT_EQ(speedTexts(), QStringList{"Not Connected"});
    EXPECT_FALSE(m_window->speedBox()->isEnabled());
    EXPECT_EQ(m_window->statusLabel()->text(), "");
    EXPECT_EQ(m_window->deviceSelector()->comboBox()->currentText(), "USB #0");

    button->click();
    ASSERT_TRUE(m_window->connection()->isOpen());
    EXPECT_EQ(button->text(), "Disconnect");
    // 48 MHz over dividers from 4 up, down to the slowest speed the window offers.
    const QStringList speeds = speedTexts();
    // Nine is the least that reaches the speed expected below: dividers 4 to 12 give nine entries,
    // and 48000 / 12 = 4000 kHz.
    ASSERT_GE(speeds.size(), 9);
    // 48000 kHz divided by 4, 5, 6 and 7; the last, 6857.14, is cut to whole kHz.
    EXPECT_EQ(speeds.mid(0, 4), (QStringList{"12000 kHz", "9600 kHz", "8000 kHz", "6857 kHz"}));
    // The item carries its speed as a number too, so nothing has to be read back from the text.
    EXPECT_EQ(m_window->speedBox()->itemData(3).toInt(), 6857);
    EXPECT_TRUE(m_window->speedBox()->isEnabled());
    EXPECT_EQ(m_window->speedBox()->currentText(), "4000 kHz");
    EXPECT_EQ(m_window->statusLabel()->text(), "Vorsande UVK32 Kit J-Link V1 compiled Mar  3 2010 11:02:35");
    EXPECT_FALSE(m_window->deviceSelector()->comboBox()->isEnabled());
    m_window->pageFrame()->pageList()->setCurrentRow(0);
    zktest::savePicture(m_window, QStringLiteral("commander/window-devkit"));

    // A chosen speed: the box shows what the probe then reports.
    m_window->speedBox()->setCurrentIndex(1);
    // As with any combo box, setting the index from code does not count as the user's choice; this
    // signal does.
    emit m_window->speedBox()->activated(1);
    EXPECT_EQ(m_kit->speedKHz(), 9600u);
    EXPECT_EQ(m_window->speedBox()->currentText(), "9600 kHz");

    button->click();
    EXPECT_FALSE(m_window->connection()->isOpen());
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(speedTexts(), QStringList{"Not Connected"});
    EXPECT_FALSE(m_window->speedBox()->isEnabled());
    EXPECT_EQ(m_window->statusLabel()->text(), "");
}

TEST_F(Window, CurrentSpeedOutsideTheListLeavesTheFirstItem)
{
    // The probe runs at 50 kHz, below the slowest speed the window lists.
    use(DevKit);
    // Set while still disconnected: the connection keeps the speed and applies it on opening.
    m_window->connection()->setSpeed(50);
    m_window->connectButton()->click();
    ASSERT_TRUE(m_window->connection()->isOpen());
    EXPECT_EQ(m_kit->getSpeed(), 50u);
    // No item stands for 50 kHz, so the box stays on its first one. Its text is then not the speed
    // in use.
    EXPECT_EQ(m_window->speedBox()->currentIndex(), 0);
    EXPECT_EQ(m_window->speedBox()->currentText(), "12000 kHz");
    // The connection lives as long as the window, so 50 kHz would otherwise carry over into later
    // tests.
    m_window->connection()->setSpeed(4000);
}

TEST_F(Window, FailingConnectShowsTheLibrarysTextOnce)
{
    use(QString::fromLatin1(DevKit) + QStringLiteral("[faults]\nopen_error = Cannot open the probe.\n"));
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    int boxes = 0;
    // Counts the signal itself, as the box helper answers a single box and could not tell one
    // report from two.
    QObject::connect(m_window->connection(), &ConnectionManager::errorEncountered, m_window, [&boxes] { ++boxes; });
    m_window->connectButton()->click();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(seen.title, "quillon Zirodiriz");
    EXPECT_EQ(seen.text, "Cannot open the probe.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(m_window->connectButton()->text(), "Connect");
}

TEST_F(Window, OnlineHelpOpensTheConfiguredAddress)
{
    use(DevKit);
    UrlCatcher catcher;
    // Both schemes are caught, so no real browser or viewer opens. The handlers are global to the
    // process and are removed before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // No address has been configured yet, so this opens the local README.md; the second trigger,
    // after the setting is written, opens the configured one.
    menuEntry("&Help", "Online &Help")->trigger();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorsande"),
              QStringLiteral("quillon Zirodiriz"))
        .setValue(QStringLiteral("Help/url"), QStringLiteral("https://help.example/commander"));
    menuEntry("&Help", "Online &Help")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.m_opened.size(), 2);
    EXPECT_TRUE(catcher.m_opened.at(0).isLocalFile());
    EXPECT_TRUE(catcher.m_opened.at(0).toLocalFile().endsWith(QStringLiteral("/README.md")));
    EXPECT_TRUE(QFile::exists(catcher.m_opened.at(0).toLocalFile()));
    EXPECT_EQ(catcher.m_opened.at(1), QUrl(QStringLiteral("https://help.example/commander")));
}

TEST_F(Window, AboutBoxNamesTheProgramQtAndTheProbeLibrary)
{
    use(DevKit);
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    menuEntry("&Help", "&About quillon Zirodiriz")->trigger();
    EXPECT_EQ(seen.title, "About quillon Zirodiriz");
    EXPECT_EQ(seen.text, "<h1>quillon Zirodiriz 2.81</h1>");
    EXPECT_TRUE(seen.informativeText.contains(QStringLiteral("2013"))) << seen.informativeText.toStdString();
    // The Qt version is the one running, not the one compiled against. The library's comes from
    // the scenario: 45601 reads as 4.56 with revision 01, shown as the letter a.
    EXPECT_TRUE(seen.informativeText.contains(QStringLiteral("<br>Qt ") + QString::fromLatin1(qVersion()) +
                                              QStringLiteral("<br>JLinkARM 4.56a<br>")))
        << seen.informativeText.toStdString();
    EXPECT_EQ(seen.iconPixmap.size(), QSize(256, 256));
}

TEST_F(Window, RecoveryEntryForAnUnknownKitOpensTheRecoveryDialog)
{
    // The board id is the only change: the kit still connects as a kit, but its id is not a known
    // one, and that brings up the recovery entry.
    use(QString::fromLatin1(DevKit).replace(QStringLiteral("0x5121"), QStringLiteral("0x4999")));
    m_window->connectButton()->click();
    ASSERT_TRUE(m_window->connection()->isKitConnected());
    EXPECT_TRUE(m_window->recoveryAction()->isVisible());

    QString title;
    // Arranged before the trigger, which blocks while the dialog is open. The title is read while
    // the dialog still exists, then reject() closes it.
    zktest::whenModalInherits("RecoverEepromDialog", [&title](QWidget *dialog) {
        title = dialog->windowTitle();
        static_cast<QDialog *>(dialog)->reject();
    });
    m_window->recoveryAction()->trigger();
    EXPECT_EQ(title, "Recovery required");
    // The closed dialog must be gone, not left behind as a hidden child of the window.
    EXPECT_TRUE(m_window->findChildren<RecoverEepromDialog *>().isEmpty());

    m_window->connectButton()->click();
    EXPECT_FALSE(m_window->recoveryAction()->isVisible());
}

TEST_F(Window, RefreshWhileConnectedReadsTheKitPageOnlyWhenShown)
{
    use(DevKit);
    m_window->connectButton()->click();
    ASSERT_TRUE(m_window->connection()->isOpen());
    // Created after connecting, so it counts only what the refreshes below cause.
    QSignalSpy reads(m_window->pageFrame()->kitPage(), &DVKTab::uvk32Connected);
    QAction *refresh = m_window->deviceSelector()->refreshAction();
    ASSERT_TRUE(refresh->isEnabled());

    m_window->pageFrame()->pageList()->setCurrentRow(1);
    refresh->trigger();
    // Moves simulated time over the 200 ms after which the kit page would read again, so a read
    // that was wrongly scheduled would show up.
    m_clock->advance(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.count(), 0);

    m_window->pageFrame()->pageList()->setCurrentRow(0);
    refresh->trigger();
    m_clock->advance(200);
    QElapsedTimer timer;
    timer.start();
    // Simulated time has already moved on, but the read still needs the event loop; the real-time
    // limit only keeps a failing run from hanging.
    while (reads.isEmpty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Exactly one: the refresh made on the other page was not saved up until this page was shown.
    EXPECT_EQ(reads.count(), 1);
}

TEST_F(Window, DemoTreeRowsShowTheKitBoard)
{
    m_studio.addDemo(QStringLiteral("UVK32KP_DK5155"), QStringLiteral("blink"), {QStringLiteral("blink.bin")});
    use(DevKit);
    m_window->connectButton()->click();
    ASSERT_TRUE(m_window->connection()->isKitConnected());
    auto *tree = m_window->pageFrame()->findChild<QTreeWidget *>();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const QImage icon = tree->topLevelItem(0)->icon(0).pixmap(96, 84).toImage();
    // QImage treats pictures of different formats as unequal, so the file's picture is converted
    // to the icon's format first.
    EXPECT_EQ(
        icon,
        QImage(QStringLiteral(":/mod/k512_pc_common/graphics/ZK_ICONS_Pellow.png")).convertToFormat(icon.format()));
}

TEST_F(Window, EveryPictureLoadsAtItsSize)
{
    const QString graphics = QStringLiteral(":/mod/k512_pc_common/graphics/");
    // Needs no window or kit. A picture that can't be loaded has size 0 x 0, so the size check
    // also catches a missing or misnamed resource.
    for (const char *name :
         {"ZK_ICONS_Tool", "ZK_ICONS_Flash", "zkp4", "ZK_ICONS_Pellow", "ZKP_ICONS_Console", "ZKP_ICONS_Camera"})
        EXPECT_EQ(QImage(graphics + QLatin1String(name) + QStringLiteral(".png")).size(), QSize(96, 84)) << name;
    // The picture is 16 x 16 in spite of its file name.
    EXPECT_EQ(QImage(QStringLiteral(":/mod/k512_pc_common/icons/refresh_10x10.png")).size(), QSize(16, 16));
    EXPECT_EQ(QImage(QStringLiteral(":/mod/k512_pc_common/icons/commander256.png")).size(), QSize(256, 256));
}

TEST_F(Window, ClosingIsNeverRefused)
{
    use(DevKit);
    m_window->show();
    // close() returns false when the window ignores the close event. Here it only hides the
    // window, which can still be used afterwards.
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_window->isVisible());
}

} // namespace

#include "mainwindow_test.moc"
