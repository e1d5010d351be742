// The estimator's main window, its session tab and the simulation start. One main window per
// process: these tests share it.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <deque>
#include <gtest/gtest.h>
#include <qwt_plot_canvas.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "application.h"
#include "closedform.h"
#include "collidingnames.h"
#include "menus.h"
#include "messagecapture.h"
#include "modaldriver.h"
#include "pictures.h"
#include "qtprint.h"
#include "screensize.h"
#include "zovovover/model/sessionfile.h"
#include "zovovover/model/state.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/ui/demodialog.h"
#include "zovovover/widgets/dezuruvmanager.h"
#include "zovovover/widgets/mainwindow.h"
#include "zovovover/widgets/report.h"
#include "zovovover/widgets/sequenceplotter.h"
#include "zovovover/widgets/simulationmanager.h"
#include "zovovover/widgets/statestrip.h"

namespace {

// The title expected on the message boxes, shared by the tests that compare box titles.
const QString product = QStringLiteral("quillon Dezuruv Zovovover");
// Compared as a whole, so the space after the line break is part of the expected text.
const QString closeQuestion =
    QStringLiteral("This session is currently open.\n Do you wish to Save or Discard this session?");

class MainWindowTest : public testing::Test
{
protected:
    // googletest runs this once per suite, and the fixtures derived from this one are suites of
    // their own: each gets a fresh window, built after the former suite deleted its own. Locale,
    // panels and screen size are set before the window is constructed.
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        installComponentPanels();
        // A screen with room for the window's minimum size.
        zktest::setScreenSize(QSize(1366, 768));
        window = new MainWindow;
        window->show();
    }
    static void TearDownTestSuite()
    {
        // Nulls the pointer, so that nothing between two suites can reach the deleted window.
        delete window;
        window = nullptr;
    }
    // Runs also after a failed ASSERT, which only leaves the test body, so a broken test does not
    // hand its session on. The answer is queued only when there is a session, as no question would
    // come without one. The widget of the derived session fixtures is no child of the window and
    // is not touched here.
    void TearDown() override
    {
        // Leave no session for the next test.
        if (session())
            trigger(QStringLiteral("&Close"), QMessageBox::Discard);
    }

    // The menus' own actions: a sub-window's system menu has a "&Close" too.
    static QAction *action(const QString &text) { return zktest::menuAction(window, text); }
    // Triggers an action, answering the one box it shows with `button`.
    static zktest::SeenBox trigger(const QString &text, QMessageBox::StandardButton button = QMessageBox::NoButton)
    {
        zktest::SeenBox seen;
        // Queued before the trigger, since a modal box blocks inside trigger() until something
        // closes it. NoButton means that no box is expected, and then no answer is left waiting
        // for a later one.
        if (button != QMessageBox::NoButton)
            zktest::answerNextBox(&seen, button);
        action(text)->trigger();
        settle();
        return seen;
    }
    // Runs pending events, closed tabs' deletions included.
    static void settle()
    {
        // processEvents() by itself does not deliver deferred deletions posted at this level of
        // the event loop. Without the second call a closed session or report would still be found
        // as a child of the window.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first session below the window, or null. A closed session counts until its deferred
    // deletion has run, so call settle() before testing for null.
    static SimulationManager *session() { return window->findChild<SimulationManager *>(); }
    static QMdiArea *area() { return window->findChild<QMdiArea *>(); }
    // Creation order keeps the list the same whichever tab is active, so a session's title stands
    // before those of the reports started from it.
    static QStringList tabTitles()
    {
        QStringList titles;
        for (QMdiSubWindow *w : area()->subWindowList(QMdiArea::CreationOrder))
            titles << w->widget()->windowTitle();
        return titles;
    }
    // A null name leaves the proposed one in place, while an empty but non-null name would be
    // typed in as empty. The name is captured by value because the callback runs later, from
    // inside the dialog's own event loop, and it must be registered before the action opens the
    // dialog.
    static void newSession(const QString &name = QString())
    {
        zktest::whenModal([name](QWidget *dialog) {
            if (!name.isNull())
                dialog->findChild<QLineEdit *>()->setText(name);
            static_cast<QDialog *>(dialog)->accept();
        });
        action(QStringLiteral("&New..."))->trigger();
        settle();
    }
    // A failed ASSERT leaves only this helper, not the test that called it. Callers must therefore
    // check session() themselves before they use it.
    static void openDemo()
    {
        ASSERT_TRUE(window->openSessionFile(QStringLiteral(":/demos/glucose.zkb")));
        QApplication::processEvents();
    }
    // True only when all four actions are on. Its negation would not show that all four are off,
    // and that is why the tests of an empty workspace use anySessionActionEnabled() instead.
    static bool sessionActionsEnabled()
    {
        return action(QStringLiteral("&Save"))->isEnabled() && action(QStringLiteral("Save As..."))->isEnabled() &&
               action(QStringLiteral("&Close"))->isEnabled() && action(QStringLiteral("Start Simulation"))->isEnabled();
    }
    // True as soon as one of the four is on, so a false result proves that every one of them is
    // off.
    static bool anySessionActionEnabled()
    {
        return action(QStringLiteral("&Save"))->isEnabled() || action(QStringLiteral("Save As..."))->isEnabled() ||
               action(QStringLiteral("&Close"))->isEnabled() || action(QStringLiteral("Start Simulation"))->isEnabled();
    }
    // Every text the report shows, one per line.
    static QString reportTexts(QWidget *report)
    {
        // One label text per line lets the callers match a single figure with a multi-line
        // expression anchored by ^ and $, and compare two whole reports as one string.
        QStringList texts;
        for (QLabel *label : report->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char('\n'));
    }
    // Starts a simulation and waits for its final data; the new report, or null.
    static Report *runToTheEnd()
    {
        // The tab count tells whether the start was taken: an accepted start adds exactly one
        // sub-window, and it is the last in creation order. Without a new tab, or with one that
        // holds no report, the result is null.
        const int before = area()->subWindowList().size();
        action(QStringLiteral("Start Simulation"))->trigger();
        QApplication::processEvents();
        const QList<QMdiSubWindow *> windows = area()->subWindowList(QMdiArea::CreationOrder);
        if (windows.size() != before + 1)
            return nullptr;
        auto *report = qobject_cast<Report *>(windows.last()->widget());
        if (!report)
            return nullptr;
        // The wait runs the event loop, which the report needs to receive its data. It ends on the
        // signal or after 120000 ms, and a timeout also gives null, so callers assert on the
        // result before they read the report.
        bool saved = false;
        QObject::connect(report, &Report::dataSaved, [&saved] { saved = true; });
        if (!QTest::qWaitFor([&saved] { return saved; }, 120000))
            return nullptr;
        QApplication::processEvents();
        return report;
    }
    // Opens a session file of the given text.
    bool openText(const QByteArray &text)
    {
        // The name is the same on each call, so a second call in one test overwrites the first
        // file. The length written is checked and the file closed before the window opens it, so
        // that the window sees the full text.
        const QString path = m_folder.filePath(QStringLiteral("opened.zkb"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
        file.close();
        return window->openSessionFile(path);
    }
    static int threadCount()
    {
        // Linux keeps one directory per thread of the process here, the main thread included. The
        // number means little by itself; the tests compare it with one taken earlier in the same
        // test.
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::Dirs).size();
    }

    // Static, because googletest makes a new fixture object for each test while the window lives
    // for the whole suite. Its size and other settings therefore carry over from one test to the
    // next.
    static MainWindow *window;
    // Belongs to the fixture object, so each test starts with an empty folder, which is removed
    // with its files when the test ends.
    QTemporaryDir m_folder;
};

MainWindow *MainWindowTest::window = nullptr;

TEST_F(MainWindowTest, StartsEmptyWithTheTableOfActions)
{
    EXPECT_GE(window->minimumWidth(), 550);
    EXPECT_GE(window->minimumHeight(), 650);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_FALSE(anySessionActionEnabled());
    // A fixed size gives the picture and the pixel test below the same layout on each run.
    window->resize(800, 700);
    QApplication::processEvents();
    zktest::savePicture(window, QStringLiteral("estimator/empty_workspace"));
    // The logo sits in the middle, over the gradient.
    const QImage workspace = area()->viewport()->grab().toImage();
    // Compares the centre with a point of the same column near the top edge, where only the
    // gradient is painted.
    const QPoint centre = workspace.rect().center();
    EXPECT_NE(workspace.pixelColor(centre), workspace.pixelColor(centre.x(), 3));

    // The rows stand in the order of the menus, because the menus are flattened into one list
    // below and matched with the rows by index. An action added to a menu needs a row at the same
    // place here.
    struct Row
    {
        QString menu, text, statusTip;
        QKeySequence shortcut;
        bool icon, enabled;
    };
    const QList<Row> rows = {
        {"&File", "&New...", "New simulation", QKeySequence(QKeySequence::New), true, true},
        {"&File", "&Open...", "Continue from saved session", QKeySequence(QKeySequence::Open), true, true},
        {"&File", "&Save", "Save current session", QKeySequence(QKeySequence::Save), true, false},
        {"&File", "Save As...", "Save current session with a new file name", QKeySequence(), false, false},
        {"&File", "&Close", "Close currently open configuration", QKeySequence(QKeySequence::Close), false, false},
        {"&File", "Quit", "Quit the program", QKeySequence(), false, true},
        {"&Simulation", "Start Simulation", "", QKeySequence(), true, false},
        {"&Help", "&Demo mode", "", QKeySequence(), false, true},
        {"&Help", "&About quillon Dezuruv Zovovover", "", QKeySequence(), false, true},
    };
    // Collects the menu titles and all their actions in one pass. Separators are refused, since
    // each one would take an index and shift the rows behind it.
    QStringList menus;
    QList<QAction *> inMenus;
    for (QAction *menuAction : window->menuBar()->actions()) {
        menus << menuAction->text();
        for (QAction *a : menuAction->menu()->actions()) {
            EXPECT_FALSE(a->isSeparator());
            inMenus << a;
        }
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&Simulation", "&Help"}));
    // Must be an ASSERT: the loop below uses one index for both lists and would run past the end
    // of a shorter one.
    ASSERT_EQ(inMenus.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].text.toStdString());
        QAction *a = inMenus[i];
        EXPECT_EQ(a->text(), rows[i].text);
        EXPECT_EQ(a->statusTip(), rows[i].statusTip);
        EXPECT_EQ(a->shortcut(), rows[i].shortcut);
        // Only the presence of an icon is compared, not its picture.
        EXPECT_EQ(!a->icon().isNull(), rows[i].icon);
        EXPECT_EQ(a->isEnabled(), rows[i].enabled);
    }
    // An action without a tool tip of its own falls back to its text, which is why "Start
    // Simulation" shows its name while "&Close" shows a sentence.
    EXPECT_EQ(action("&Close")->toolTip(), "Close currently open configuration");
    // With this context the key works only while a widget that holds the action has the focus, not
    // anywhere in the window.
    EXPECT_EQ(action("&Close")->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_EQ(action("Start Simulation")->toolTip(), "Start Simulation");

    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    // The bars come in the order of the window's children, so the size must hold before the two
    // are told apart by index.
    ASSERT_EQ(bars.size(), 2);
    for (QToolBar *bar : bars) {
        EXPECT_FALSE(bar->isMovable());
        EXPECT_TRUE(bar->windowTitle().isEmpty());
    }
    EXPECT_EQ(bars[0]->actions(), (QList<QAction *>{action("&New..."), action("&Open..."), action("&Save")}));
    EXPECT_EQ(bars[1]->actions(), (QList<QAction *>{action("Start Simulation")}));
}

// Compares the resource and the style applied to the window character by character, white space
// included: an edit to the style sheet has to be repeated here. The selectors name widgets by
// object name, such as state_view and warning, so renaming a widget would silently drop its rule.
TEST_F(MainWindowTest, StyleSheetIsTheThirteenRules)
{
    const QString expected = QStringLiteral(
        "QToolBar {\n    background-color: #F8F8F8;\n}\n"
        "QListView#state_view {\n    background-color: transparent;\n}\n"
        "QFrame#component_box {\n    background-color: #F8F8F8;\n    border: 1px solid black;\n    border-radius: "
        "8px;\n}\n"
        "#component_box QCheckBox {\n    font-weight: bold;\n    font-size: 16px;\n    spacing: 10px;\n}\n"
        "#component_box QCheckBox::indicator {\n    width: 15px;\n    height: 15px;\n}\n"
        "#component_box QLabel {\n    padding-top: -2px;\n}\n"
        "#component_box QPushButton {\n    background-image: url(:/graphics/arrows.png);\n"
        "    background-repeat: repeat;\n    background-position: bottom;\n}\n"
        "#warning {\n    border: 5px double darkred;\n    border-radius: 6px;\n    padding: 10 15 10 10;\n"
        "    font-style: italic;\n}\n"
        "QMenu::item {\n    padding: 2px 25px 2px 20px;\n    border: 1px solid transparent;\n}\n"
        "QMenu::item:selected {\n    border-color: darkblue;\n    background: rgba(100, 100, 100, 150);\n}\n"
        "QMenu::icon:checked {\n    background: gray;\n    border: 1px inset gray;\n    position: absolute;\n"
        "    top: 1px;\n    right: 1px;\n    bottom: 1px;\n    left: 1px;\n}\n"
        "QMenu::separator {\n    height: 2px;\n    background: darkblue;\n    margin-left: 10px;\n"
        "    margin-right: 5px;\n    margin-top: 5px;\n    margin-bottom: 5px;\n}\n"
        "QMenu::indicator {\n    width: 13px;\n    height: 13px;\n}\n");
    QFile file(QStringLiteral(":/style/mainwindow.style"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readAll()), expected);
    EXPECT_EQ(window->styleSheet(), expected);

    // The pointer is null for a brush that is not a gradient, so it is checked before the stops
    // are read. The colour runs from blue at position 0 to white at 1.
    const QGradient *gradient = area()->background().gradient();
    ASSERT_NE(gradient, nullptr);
    ASSERT_EQ(gradient->stops().size(), 2);
    EXPECT_EQ(gradient->stops()[0], qMakePair(0.0, QColor(56, 172, 236)));
    EXPECT_EQ(gradient->stops()[1], qMakePair(1.0, QColor(Qt::white)));
}

// The end point is in pixels and has to follow the viewport, or the colours would stop short of
// the corner, or run past it, after a resize. The events are run first, so that the new size has
// reached the workspace inside the window.
TEST_F(MainWindowTest, ResizeMovesTheGradientEnd)
{
    window->resize(800, 900);
    QApplication::processEvents();
    const auto *gradient = static_cast<const QLinearGradient *>(area()->background().gradient());
    EXPECT_EQ(gradient->finalStop(), QPointF(area()->viewport()->width(), area()->viewport()->height()));
}

TEST_F(MainWindowTest, AboutBox)
{
    zktest::SeenBox seen;
    // The box is modal, so its answer is queued before the action is triggered; the fields of
    // `seen` are filled by the time trigger() returns.
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    action("&About quillon Dezuruv Zovovover")->trigger();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "About quillon Dezuruv Zovovover");
    EXPECT_EQ(seen.text, "<h1>quillon Dezuruv Zovovover 0.91</h1>");
    EXPECT_FALSE(seen.iconPixmap.isNull());
    EXPECT_EQ(seen.standardButtons, QMessageBox::Ok);
    // The checkout the tests were built from holds both documents; there is no licence file to link.
    const QString source = QStringLiteral(ZK_SOURCE_DIR);
    // The expected links go through the same QUrl conversion, so that a checkout path with spaces
    // or other special characters is encoded alike on both sides.
    EXPECT_TRUE(seen.informativeText.contains("<a href=\"" + QUrl::fromLocalFile(source + "/README.md").toString() +
                                              "\">Read me</a>"))
        << qPrintable(seen.informativeText);
    EXPECT_TRUE(seen.informativeText.contains(
        "<a href=\"" + QUrl::fromLocalFile(source + "/docs/estimator.md").toString() + "\">User guide</a>"));
    EXPECT_FALSE(seen.informativeText.contains("LICENSE"));
    EXPECT_FALSE(seen.informativeText.contains("Licence"));
}

TEST_F(MainWindowTest, AboutBoxOpensItsLinksWhenClicked)
{
    bool seen = false;
    // An ASSERT inside the callback leaves only the callback. The flag is set after both look-ups
    // and tested at the end, so the test also fails when no box appears or when the label is not
    // found.
    zktest::whenModal([&seen](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        // This is the object name Qt itself gives to the label of a message box's informative
        // text.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        seen = true;
        EXPECT_TRUE(label->openExternalLinks());
        EXPECT_TRUE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        zktest::savePicture(box, QStringLiteral("estimator/about"));
        // Closes the box, which lets the trigger() that opened it return.
        box->done(QMessageBox::Ok);
    });
    action("&About quillon Dezuruv Zovovover")->trigger();
    EXPECT_TRUE(seen);
}

TEST(AboutDocumentLinksTest, LinksTheDocumentsThatAreThereAndNamesTheOthers)
{
    QTemporaryDir checkout;
    ASSERT_TRUE(checkout.isValid());
    // With neither file present both names stay as plain text, joined by a middle dot. An empty
    // folder, a folder that does not exist and an empty path are all treated alike.
    const QString none = QStringLiteral("Read me &middot; User guide");
    EXPECT_EQ(aboutDocumentLinks(checkout.path()), none);
    EXPECT_EQ(aboutDocumentLinks(checkout.filePath("missing")), none);
    EXPECT_EQ(aboutDocumentLinks(QString()), none);

    // A folder of the document's name is no document.
    ASSERT_TRUE(QDir(checkout.path()).mkpath("docs/estimator.md"));
    QFile readMe(checkout.filePath("README.md"));
    ASSERT_TRUE(readMe.open(QIODevice::WriteOnly));
    readMe.close();
    const QString readMeUrl = QUrl::fromLocalFile(checkout.filePath("README.md")).toString();
    EXPECT_EQ(aboutDocumentLinks(checkout.path()), "<a href=\"" + readMeUrl + "\">Read me</a> &middot; User guide");

    // Removes only the last directory and leaves "docs" in place, so that a real file of the same
    // name can be created there next.
    ASSERT_TRUE(QDir(checkout.path()).rmdir("docs/estimator.md"));
    QFile guide(checkout.filePath("docs/estimator.md"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    EXPECT_EQ(aboutDocumentLinks(checkout.path()),
              "<a href=\"" + readMeUrl + "\">Read me</a> &middot; <a href=\"" +
                  QUrl::fromLocalFile(checkout.filePath("docs/estimator.md")).toString() + "\">User guide</a>");
}

TEST_F(MainWindowTest, NewSessionEnablesActionsAndCloseAsks)
{
    // The leading space shows that the name reaches the session as typed, without trimming.
    newSession(QStringLiteral(" x"));
    ASSERT_NE(session(), nullptr);
    EXPECT_EQ(session()->windowTitle(), " x");
    EXPECT_EQ(session()->m_familyName, "Pellow");
    EXPECT_TRUE(sessionActionsEnabled());

    // Cancel keeps it; Discard drops it.
    zktest::SeenBox cancelled = trigger("&Close", QMessageBox::Cancel);
    EXPECT_EQ(cancelled.title, product);
    EXPECT_EQ(cancelled.text, closeQuestion);
    EXPECT_EQ(cancelled.standardButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_NE(session(), nullptr);
    trigger("&Close", QMessageBox::Discard);
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_FALSE(anySessionActionEnabled());
}

// A tab shows its session's name as written; a long one is cut, with the whole name in the tab's tool
// tip, and the tab's close button stays on the tab bar.
TEST_F(MainWindowTest, TabShowsTheSessionNameAsWritten)
{
    // Adds 27 characters at a time until there are 200 or more: eight rounds make 216, far past
    // what a tab shows.
    QString longName;
    while (longName.size() < 200)
        longName += QStringLiteral("Session of the night shift ");
    // Each row is a text that Qt would treat in a special way: "&" marks a shortcut letter in a
    // tab and has to be doubled, and "[*]" is the placeholder for a modified window in a window
    // title. Both must still read as written.
    const struct
    {
        QString name;
        QString tabText; // as a tab bar takes it: "&&" shows one "&"; empty: cut
    } rows[] = {
        {QStringLiteral(" x"), QStringLiteral(" x")},
        {QStringLiteral("R&D"), QStringLiteral("R&&D")},
        {QStringLiteral("Draft [*] 2"), QStringLiteral("Draft [*] 2")},
        {longName, QString()},
    };
    // Each round opens a session and closes it again at the end, so that the tab under test is
    // always the only one, at index 0.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        newSession(row.name);
        ASSERT_NE(session(), nullptr);
        EXPECT_EQ(session()->windowTitle(), row.name);
        settle();
        auto *tabBar = area()->findChild<QTabBar *>();
        ASSERT_NE(tabBar, nullptr);
        ASSERT_EQ(tabBar->count(), 1);
        if (!row.tabText.isEmpty()) {
            EXPECT_EQ(tabBar->tabText(0), row.tabText);
            EXPECT_TRUE(tabBar->tabToolTip(0).isEmpty());
        } else {
            EXPECT_TRUE(tabBar->tabText(0).startsWith(QStringLiteral("Session of the night")));
            EXPECT_TRUE(tabBar->tabText(0).endsWith(QChar(0x2026)));
            // Bounds the cut text, ellipsis included. It is far below the 216 characters of the
            // name and leaves room for the close button.
            EXPECT_LT(tabBar->tabText(0).size(), 60);
            const QString tip = tabBar->tabToolTip(0);
            for (const QString &line : tip.split(QLatin1Char('\n')))
                EXPECT_LE(line.size(), 80);
            // Removing the line ends gives back the name exactly: the tool tip only inserts
            // breaks, at most 80 characters apart, and replaces nothing.
            EXPECT_EQ(QString(tip).remove(QLatin1Char('\n')), row.name);
            zktest::savePicture(window, QStringLiteral("estimator/long_session_name"));
        }
        // The style decides on which side of a tab the close button sits, so both sides are asked.
        QWidget *close = tabBar->tabButton(0, QTabBar::RightSide);
        if (!close)
            close = tabBar->tabButton(0, QTabBar::LeftSide);
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        EXPECT_TRUE(tabBar->rect().contains(close->geometry()));
        trigger("&Close", QMessageBox::Discard);
    }
}

TEST_F(MainWindowTest, SaveAndReopen)
{
    newSession(QStringLiteral("saved"));
    // Creates the state directly, without going through the strip, so no editor opens.
    session()->createState(QStringLiteral("EM0"));
    const QString path = m_folder.filePath(QStringLiteral("s.zkb"));
    zktest::answerNextFileDialog(path);
    // invokeMethod() calls the slot by name and reports whether it was found and called; the call
    // is direct, so the file dialog has been answered when it returns.
    EXPECT_TRUE(QMetaObject::invokeMethod(action("Save As..."), "trigger"));
    QApplication::processEvents();
    ASSERT_TRUE(QFile::exists(path));
    trigger("&Close", QMessageBox::Discard);

    ASSERT_TRUE(window->openSessionFile(path));
    ASSERT_NE(session(), nullptr);
    EXPECT_EQ(session()->m_sessionName, "saved");
    // One saved state and the "Add state" cell, which is a row of the model too.
    EXPECT_EQ(session()->m_stateModel->rowCount(), 2);
    EXPECT_TRUE(sessionActionsEnabled());
}

// Save chosen, then its Save As cancelled: nothing was saved, so the session must stay.
TEST_F(MainWindowTest, CancelledSaveAsInTheCloseQuestionKeepsTheSession)
{
    // Two modal windows follow each other here, the question and then the file dialog, so both
    // answers are queued before the close. The pointer is kept to show that the very same session
    // is still open, not a new one in its place.
    newSession();
    SimulationManager *open = session();
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Save);
    zktest::rejectNextFileDialog();
    action("&Close")->trigger();
    settle();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(session(), open);
    EXPECT_TRUE(sessionActionsEnabled());
}

TEST_F(MainWindowTest, FailedSaveIsToldAndKeepsTheSession)
{
    newSession();
    // The folder "missing" is never created, so opening the file for writing fails and the
    // system's own reason ends the message.
    const QString path = m_folder.filePath(QStringLiteral("missing/s.zkb"));
    zktest::SeenBox told;
    zktest::answerNextFileDialog(path);
    zktest::answerNextBox(&told, QMessageBox::Ok);
    action("Save As...")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(told.title, product);
    EXPECT_EQ(told.text, QStringLiteral("Could not save session file.\nFile: %1\nNo such file or directory").arg(path));

    // The same answer to the close question: the session stays open.
    zktest::SeenBox question, again;
    // Only two boxes are answered this time, the question and the failure. The close must stop
    // after the failed save; going on would lose the session although nothing was written.
    zktest::answerNextBox(&question, QMessageBox::Save);
    zktest::answerNextBox(&again, QMessageBox::Ok);
    action("&Close")->trigger();
    settle();
    EXPECT_EQ(question.text, closeQuestion);
    EXPECT_TRUE(again.shown);
    EXPECT_NE(session(), nullptr);
}

// A session past what a session file may hold: the save says why, writes nothing and keeps the
// old file and the session.
TEST_F(MainWindowTest, SaveBeyondTheBoundsSaysWhyAndKeepsTheOldFile)
{
    newSession();
    const QString path = m_folder.filePath(QStringLiteral("s.zkb"));
    // The first save gives the session its file, so that the "&Save" further down needs no file
    // dialog. It also leaves the old content to compare with.
    zktest::answerNextFileDialog(path);
    action("Save As...")->trigger();
    QApplication::processEvents();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();

    const SessionElement sleep(QStringLiteral("State"), {{QStringLiteral("energyMode"), QStringLiteral("EM4")}}, {});
    // One more than the limit, 50000 + 1, built from copies of a single element. The states go
    // straight into the session, because the reader would refuse a file that holds so many.
    session()->addStatesFromXml(QVector<SessionElement>(SessionFile::maxStates + 1, sleep));
    zktest::SeenBox told;
    zktest::answerNextBox(&told, QMessageBox::Ok);
    action("&Save")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(told.text, QStringLiteral("Could not save session file.\nFile: %1\n"
                                        "The session holds 50001 states; a session file holds at most 50000.")
                             .arg(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same bytes as before show that the refusal came before the file was opened for writing,
    // which would have emptied it.
    EXPECT_EQ(file.readAll(), old);
    EXPECT_NE(session(), nullptr);
}

// Five lines and no closing tag: the tests append their states and "</SaveData>", or leave the
// text cut off on purpose. Some replace a piece of it, such as version="1", and the expected
// messages count lines from it, so a change here reaches the table of damaged files too.
const QByteArray sessionHead = "<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                               " <SessionInfo familyName=\"Pellow\" sessionName=\"s\"/>\n"
                               " <Dezuruv parallel=\"1\" series=\"1\" type=\"CR2016\"/>\n";

// Takes the permission override from this thread while it lives, so that file permissions hold also
// for root.
class PermissionsHold
{
public:
    // Clears two bits of the effective set and leaves the permitted set alone; that is what allows
    // the destructor to raise them again. If either call fails, m_changed stays false and nothing
    // is restored. Both capabilities have numbers below 32, so they lie in the first of the two
    // words.
    PermissionsHold()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    // Puts back the saved sets, but only when the constructor really changed them.
    ~PermissionsHold()
    {
        if (m_changed)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the capabilities a second time, perhaps while another object still
    // relies on them being off.
    PermissionsHold(const PermissionsHold &) = delete;
    PermissionsHold &operator=(const PermissionsHold &) = delete;

private:
    // Process id 0 means the calling thread. Other threads keep their capabilities, so the file
    // access under test has to happen on the thread that made this object.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of this interface passes 64 capability bits as two structures of 32 bits, hence
    // the array of two.
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

// The strip's delegate, its text as it draws a cell.
class ShownCell : public StateStripDelegate
{
public:
    using StateStripDelegate::initStyleOption;
};

// Line breaks of a session name and of a state's description show as marks, on one line: in the tab,
// in its tool tip and in the strip; markup in a name shows as written. The names themselves keep both.
TEST_F(MainWindowTest, NamesShowOnOneLineAsWritten)
{
    const QString mark(QChar(0x21B5));
    // Starts with 11 characters and adds 19 per round, so ten rounds make 201. The line break near
    // the start falls into the part that the tab still shows.
    QString longName = QStringLiteral("Night\nshift");
    while (longName.size() < 200)
        longName += QStringLiteral(" of the night shift");
    // Line breaks are written as character references, because an XML parser turns a raw line
    // break inside an attribute into a space. The pair &#13;&#10; counts as one break and gives
    // one mark, as does either character alone. The last row begins with "<b>", which a tool tip
    // would otherwise take for markup.
    const struct
    {
        QByteArray sessionName; // as the file writes it
        QString tabText;        // empty: cut
        QString toolTip;        // as it reads, without the tool tip's own line ends
    } rows[] = {
        {"two&#10;lines&#13;&#10;three&#13;four", "two" + mark + "lines" + mark + "three" + mark + "four", QString()},
        {QByteArray(longName.toLatin1()).replace("\n", "&#10;"), QString(), QString(longName).replace("\n", mark)},
        {"&lt;b&gt;" + QByteArray(longName.toLatin1()).replace("\n", "&#10;"), QString(),
         "<b>" + QString(longName).replace("\n", mark)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sessionName.left(40).toStdString());
        ASSERT_TRUE(openText(QByteArray(sessionHead).replace("sessionName=\"s\"", "sessionName=\"" + row.sessionName + '"') +
                             " <State description=\"two&#10;lines\"/>\n</SaveData>\n"));
        settle();
        auto *tabBar = area()->findChild<QTabBar *>();
        ASSERT_NE(tabBar, nullptr);
        ASSERT_EQ(tabBar->count(), 1);
        // The session keeps the real line break; only what is drawn gets the mark.
        EXPECT_TRUE(session()->windowTitle().contains(QLatin1Char('\n')));
        if (!row.tabText.isEmpty()) {
            EXPECT_EQ(tabBar->tabText(0), row.tabText);
            EXPECT_TRUE(tabBar->tabToolTip(0).isEmpty());
        } else {
            EXPECT_TRUE(tabBar->tabText(0).contains("Night" + mark + "shift of"));
            // A tool tip reads markup as rich text: what it shows is the text of that.
            QString tip = tabBar->tabToolTip(0);
            // Repeats Qt's own decision for tool tips. Text that looks like markup is rendered and
            // read back as plain text, so the comparison is with what a user reads, whether the
            // tool tip escaped the name or not.
            if (Qt::mightBeRichText(tip)) {
                QTextDocument shown;
                shown.setHtml(tip);
                tip = shown.toPlainText();
            }
            for (const QString &line : tip.split(QLatin1Char('\n')))
                EXPECT_LE(line.size(), 80);
            EXPECT_EQ(QString(tip).remove(QLatin1Char('\n')), row.toolTip);
        }

        // The cell draws the description with a mark; the state keeps its line break.
        StateStrip *strip = session()->m_stateView;
        const QModelIndex cell = session()->m_stateModel->index(0, 0);
        EXPECT_EQ(cell.data().toString(), QStringLiteral("two\nlines"));
        // Fills the option much as the view does before it paints a cell, then lets the delegate
        // put its text in. The text is thus checked without reading pixels.
        QStyleOptionViewItem option;
        option.initFrom(strip);
        option.widget = strip;
        option.rect = strip->visualRect(cell);
        option.decorationSize = strip->iconSize();
        ShownCell delegate;
        delegate.initStyleOption(&option, cell);
        EXPECT_EQ(option.text, "two" + mark + "lines");
        trigger("&Close", QMessageBox::Discard);
    }
}

// Files that are never read: the box keeps its text and says why on a second line; the open session stays.
TEST_F(MainWindowTest, FilesThatCannotBeOpenedKeepTheSessionAndSayWhy)
{
    const QString fifo = m_folder.filePath(QStringLiteral("x.zkb"));
    // Opening a FIFO for reading waits until some process opens it for writing. As no one does,
    // the window has to find out that this is no regular file before it opens it, or this test
    // would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sparse = m_folder.filePath(QStringLiteral("big.zkb"));
    {
        QFile big(sparse);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // resize() sets the length without writing data, so on common Linux file systems this
        // file, one byte over the limit, takes almost no space.
        ASSERT_TRUE(big.resize(MainWindow::maxSessionFileSize + 1));
    }
    const QString locked = m_folder.filePath(QStringLiteral("locked.zkb"));
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sessionHead + "</SaveData>\n");
    }
    // Mode 0 takes away all access, and only after the content has been written. Root would still
    // get in, so the open further down runs under PermissionsHold.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    const struct
    {
        QString path;
        QString reason;
    } files[] = {
        {fifo, QStringLiteral("It is not a regular file.")},
        {m_folder.path(), QStringLiteral("It is not a regular file.")},
        // The reader's own text.
        {sparse, QStringLiteral("The file is larger than 64 MiB.")},
        // The system's reasons.
        {locked, QStringLiteral("Permission denied")},
        {m_folder.filePath(QStringLiteral("none.zkb")), QStringLiteral("No such file or directory")},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.path.toStdString());
        newSession(QStringLiteral("kept"));
        // Discard is the answer to the question and yet the same session must remain: the answer
        // is carried out only once the file could be opened.
        SimulationManager *before = session();
        zktest::SeenBox question, failed;
        zktest::answerNextBox(&question, QMessageBox::Discard);
        zktest::answerNextBox(&failed, QMessageBox::Ok);
        {
            // Held only around the open, so that the session of the next round and the clean-up of
            // the folder run with the usual rights.
            PermissionsHold hold;
            EXPECT_FALSE(window->openSessionFile(file.path));
        }
        EXPECT_EQ(question.text, closeQuestion);
        EXPECT_EQ(failed.title, product);
        EXPECT_EQ(failed.text, QStringLiteral("Failed to open file.\n") + file.reason);
        EXPECT_EQ(session(), before);
        trigger("&Close", QMessageBox::Discard);
    }
}

// A file the reader refuses: the box's three lines, the reader's code and the reason written from
// the rule the file breaks.
struct DamagedFile
{
    // Names the case in the test output, through PrintTo() below.
    const char *name;
    QByteArray bytes;
    // The number shown on the "Error:" line of the box.
    int code;
    QString reason;
    int limitMs; // far above the expected time: a flood must not take the parser's quadratic path
};

// googletest finds this function by argument type, which is why it shares the namespace of the
// struct. Without it the parameter would be printed as raw bytes in the test listing.
void PrintTo(const DamagedFile &file, std::ostream *os) { *os << file.name; }


// With `numbered` set, each "%" becomes the index of the round: three rounds of a%="1" give a0, a1
// and a2. Attributes of one element need different names, as a repeated name is not well-formed
// XML and would be refused for that reason instead.
QByteArray repeated(const QByteArray &piece, int count, bool numbered = false)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += numbered ? QByteArray(piece).replace("%", QByteArray::number(i)) : piece;
    return text;
}

// Joins the shared window with a parameter. It is a suite of its own for googletest and so gets a
// window of its own.
class DamagedFileTest : public MainWindowTest, public testing::WithParamInterface<DamagedFile>
{};

// Unlike a file that cannot be opened, these files do open, and the session is discarded before
// the reader refuses the content. The workspace is therefore empty at the end, with the session
// actions off.
TEST_P(DamagedFileTest, DropsTheSessionAndSaysWhy)
{
    const QString path = m_folder.filePath(QStringLiteral("damaged.zkb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Some of the cases hold megabytes, so the length is checked: a short write would test a
    // different kind of damage.
    ASSERT_EQ(file.write(GetParam().bytes), GetParam().bytes.size());
    file.close();
    newSession();
    zktest::SeenBox question, refused;
    zktest::answerNextBox(&question, QMessageBox::Discard);
    zktest::answerNextBox(&refused, QMessageBox::Ok);
    // The time covers both boxes as well as the reading, since openSessionFile() returns only
    // after they have been answered.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(window->openSessionFile(path));
    EXPECT_LT(timer.elapsed(), GetParam().limitMs);
    settle();
    EXPECT_EQ(refused.title, product);
    // The reason may break within a long word: the box holds places to break there.
    EXPECT_EQ(QString(refused.text).remove(QChar(0x200B)),
              QStringLiteral("Could not open project file.\nError: %1\n").arg(GetParam().code) + GetParam().reason);
    // No wider than half the screen, and a few lines high.
    EXPECT_LE(refused.size.width(), 700);
    EXPECT_LE(refused.size.height(), 400);
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_FALSE(anySessionActionEnabled());
}

// The codes fall into four groups: -1 for text that is not well-formed or goes past a limit or
// declares entities, -2 for a different root element, -3 for a version other than "1" and -4 for
// battery or session data that is missing or empty. The floods pass their limits closely: 7813
// elements of 256 attributes make 2000128, while 7812 would make 1999872 and stay below 2000000.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    testing::Values(
        // Cut off after the battery setup: the parser stands at the start of line 6.
        DamagedFile{"truncated", sessionHead, -1, "Not well-formed XML at line 6, column 0: Premature end of document.",
                    5000},
        DamagedFile{"garbage", "\x7f\x45\x4c\x46\x02\x01 no markup at all", -1,
                    "Not well-formed XML at line 1, column 1: Start tag expected.", 5000},
        // The 65th start tag ends at column 10 + 64 * 3 of line 2.
        DamagedFile{"deep",
                    "<!DOCTYPE zKDezuruvML>\n<SaveData>" + repeated("<a>", 64) + repeated("</a>", 64) + "</SaveData>\n",
                    -1, "Elements nest deeper than 64 levels at line 2, column 202.", 5000},
        DamagedFile{"entity", "<!DOCTYPE zKDezuruvML [<!ENTITY e \"x\">]>\n<SaveData/>\n", -1,
                    "The document type declaration ending at line 1, column 40 declares entities or names another "
                    "file; a session file's declares nothing.",
                    5000},
        DamagedFile{"attribute flood",
                    sessionHead + " <State" + repeated(" a%=\"1\"", 100000, true) + "/>\n</SaveData>\n", -1,
                    "The element \"State\" at line 6 carries more than 256 attributes.", 10000},
        // The root and two million children.
        DamagedFile{"element flood",
                    "<!DOCTYPE zKDezuruvML>\n<SaveData>\n" + repeated("<a/>", 2000000) + "\n</SaveData>\n", -1,
                    "The file holds more than 2000000 elements.", 10000},
        // 7813 elements of 256 attributes each.
        DamagedFile{"attributes in all",
                    "<!DOCTYPE zKDezuruvML>\n<SaveData>\n" +
                        repeated("<a" + repeated(" a%=\"\"", 256, true) + "/>\n", 7813) + "</SaveData>\n",
                    -1, "The file holds more than 2000000 attributes.", 10000},
        DamagedFile{"states", sessionHead + repeated(" <State/>\n", 50001) + "</SaveData>\n", -1,
                    "The file holds more than 50000 states.", 10000},
        DamagedFile{"another root", "<?xml version=\"1.0\"?><savedata Version=\"1\"/>", -2,
                    "The root element is \"savedata\", not \"SaveData\".", 5000},
        DamagedFile{"version", QByteArray(sessionHead).replace("version=\"1\"", "version=\"1.0\"") + "</SaveData>\n",
                    -3, "The Version element's version is \"1.0\"; only \"1\" is read.", 5000},
        // The value is quoted cut after 200 characters.
        DamagedFile{"long version",
                    QByteArray(sessionHead).replace("version=\"1\"", "version=\"" + QByteArray(1000000, '9') + '"') +
                        "</SaveData>\n",
                    -3,
                    "The Version element's version is \"" + QString(200, QLatin1Char('9')) +
                        "... (1,000,000 characters)\"; only \"1\" is read.",
                    5000},
        DamagedFile{"no battery", QByteArray(sessionHead).replace("Dezuruv", "Battery") + "</SaveData>\n", -4,
                    "The file has no Dezuruv element.", 5000},
        DamagedFile{"empty family", QByteArray(sessionHead).replace("\"Pellow\"", "\"\"") + "</SaveData>\n", -4,
                    "The SessionInfo element's familyName is missing or empty.", 5000}));

TEST_F(MainWindowTest, StartRefusals)
{
    newSession(QStringLiteral("r"));
    // Taken once the session is open, as the base for the refusals below: a refused start must not
    // leave a thread behind.
    const int threads = threadCount();
    zktest::SeenBox none;
    zktest::answerNextBox(&none, QMessageBox::Ok);
    action("Start Simulation")->trigger();
    EXPECT_EQ(none.title, product);
    EXPECT_EQ(none.text, "The system you want to simulate must have at least one state.");
    EXPECT_EQ(none.standardButtons, QMessageBox::Ok);

    // Refusals of the load.
    State *state = session()->createState(QStringLiteral("EM0"));
    ASSERT_NE(state, nullptr);
    // `current` counts only where `external` is true; the other rows leave the state with its own
    // current. The values are set on one and the same state, so each row has to give all three of
    // them.
    struct Case
    {
        double duration;
        bool external;
        double current;
        QString text;
    };
    // The state's own current in EM0 with HFRCO at 14 MHz: 2.56572 mA.
    const QList<Case> cases = {
        {-5, false, 0.001, "Every state must last a finite, non-negative time.\nState \"State 1\" lasts -5 s."},
        {INFINITY, false, 0.001, "Every state must last a finite, non-negative time.\nState \"State 1\" lasts inf s."},
        {101 * 31536000.0, false, 0.001, "A state may last at most 100 years.\nState \"State 1\" lasts 3.18514e+09 s."},
        {0, false, 0.001, "The states of the system you want to simulate must last longer than 0 s."},
        {1, true, -1, "Every state must draw a finite, non-negative current.\nState \"State 1\" draws -0.997434 A."},
        {1, true, NAN, "Every state must draw a finite, non-negative current.\nState \"State 1\" draws nan A."},
        {1, true, 1e300, "A state may draw at most 10 A.\nState \"State 1\" draws 1e+300 A."},
        {1, true, 10.0, "A state may draw at most 10 A.\nState \"State 1\" draws 10.0026 A."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        state->setDuration(c.duration);
        state->setUseExternalCurrent(c.external);
        state->setExternalCurrent(c.current);
        zktest::SeenBox refused;
        zktest::answerNextBox(&refused, QMessageBox::Ok);
        action("Start Simulation")->trigger();
        EXPECT_EQ(refused.title, product);
        EXPECT_EQ(refused.text, c.text);
        // Only the session's own tab is there: no report was opened for a refused start.
        EXPECT_EQ(area()->subWindowList().size(), 1);
        EXPECT_EQ(threadCount(), threads);
    }
}

TEST_F(MainWindowTest, StartVoltageComparison)
{
    // The comparison has no tolerance. A voltage equal to the limit is accepted, and the nearest
    // double below 1.85 is already refused.
    EXPECT_TRUE(SimulationManager::startVoltageAccepted(1.85, 1.85));
    EXPECT_FALSE(SimulationManager::startVoltageAccepted(std::nextafter(1.85, 0.0), 1.85));
    EXPECT_TRUE(SimulationManager::startVoltageAccepted(3.0, 1.85));
}

TEST_F(MainWindowTest, ReportTitleNamesAPackOfSeveralCells)
{
    ASSERT_TRUE(openText("<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                         " <SessionInfo familyName=\"Pellow\" sessionName=\"pack\"/>\n"
                         " <Dezuruv parallel=\"2\" series=\"3\" type=\"CR2016\"/>\n"
                         " <State energyMode=\"EM0\" useExternalCurrent=\"1\" externalCurrent=\"0.5\" "
                         "stateDuration=\"1\" description=\"Heavy\"/>\n</SaveData>\n"));
    // Waits for the end of the run, so that no simulation is still going when the clean-up closes
    // the session.
    Report *report = runToTheEnd();
    ASSERT_NE(report, nullptr);
    // The number of parallel cells comes first and the number in series second, here 2x3. A single
    // cell is named by its type alone.
    EXPECT_EQ(report->windowTitle(), "pack - 2x3 CR2016");
    EXPECT_EQ(tabTitles(), (QStringList{"pack", "pack - 2x3 CR2016"}));
}

TEST_F(MainWindowTest, EditingAStateAfterTheStartLeavesThatRunAlone)
{
    // A short load: 20 mA drain a coin cell within hours of simulated time.
    const QByteArray text = "<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                            " <SessionInfo familyName=\"Pellow\" sessionName=\"short\"/>\n"
                            " <Dezuruv parallel=\"1\" series=\"1\" type=\"CR2016\"/>\n"
                            " <State energyMode=\"EM0\" useExternalCurrent=\"1\" externalCurrent=\"0.02\" "
                            "stateDuration=\"10\" description=\"Drain\"/>\n</SaveData>\n";
    ASSERT_TRUE(openText(text));
    // Row 0 holds the state read from the file; the "Add state" cell comes after it. The cast is
    // checked because the model hands out plain items.
    auto *state = dynamic_cast<State *>(session()->m_stateModel->item(0));
    ASSERT_NE(state, nullptr);
    action("Start Simulation")->trigger();
    auto *edited = qobject_cast<Report *>(area()->subWindowList(QMdiArea::CreationOrder).last()->widget());
    ASSERT_NE(edited, nullptr);
    bool saved = false;
    // Connected before the event loop runs again, so the signal cannot be missed while the state
    // is being edited.
    QObject::connect(edited, &Report::dataSaved, [&saved] { saved = true; });
    // Current, duration and energy mode all change right after the start, while the report still
    // waits for its data. A run that read the live state instead of its own copy would give other
    // figures.
    state->setExternalCurrent(0.0001);
    state->setDuration(1000);
    state->setEnergyMode(QStringLiteral("EM3"));
    ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved; }, 120000));
    QApplication::processEvents();
    // Copied into a string now, because closing the session below takes its reports with it.
    const QString editedTexts = reportTexts(edited);

    // The same load, unedited, in a session of its own.
    trigger("&Close", QMessageBox::Discard);
    ASSERT_TRUE(openText(text));
    Report *unedited = runToTheEnd();
    ASSERT_NE(unedited, nullptr);
    // Compares all the labels, not just the operating time, so a single figure touched by the
    // edits is enough to fail.
    EXPECT_EQ(editedTexts, reportTexts(unedited));
    EXPECT_TRUE(editedTexts.contains("Estimated system operating time: ")) << editedTexts.toStdString();
}

TEST_F(MainWindowTest, DemoRunsToItsReportAndQuitEndsTheRuns)
{
    openDemo();
    ASSERT_NE(session(), nullptr);
    // Five states of the demo and the "Add state" cell.
    EXPECT_EQ(session()->m_stateModel->rowCount(), 6);
    // Counted with the session open and no run started, as the base for the thread check at the
    // end.
    const int threads = threadCount();

    action("Start Simulation")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(tabTitles(), (QStringList{"glucose_meter_energy_profile", "glucose_meter_energy_profile - CR2016"}));
    auto *report = qobject_cast<Report *>(area()->subWindowList(QMdiArea::CreationOrder)[1]->widget());
    ASSERT_NE(report, nullptr);
    bool saved = false;
    QObject::connect(report, &Report::dataSaved, [&saved] { saved = true; });
    EXPECT_TRUE(QTest::qWaitFor([&saved] { return saved; }, 120000));
    zktest::savePicture(window, QStringLiteral("estimator/demo_report"));
    const QString texts = reportTexts(report);
    EXPECT_TRUE(texts.contains("Rated capacity:  90.000000mAH")) << texts.toStdString();
    // isHidden() asks whether the label itself was hidden, whatever the state of its parents. A
    // label that is not visible only because its tab is in the background would not pass.
    EXPECT_TRUE(report->findChild<QLabel *>(QStringLiteral("warning"))->isHidden());

    // The figures against the closed form of the demo's load.
    const auto load = closedform::glucoseLoad();
    // The multi-line option lets ^ and $ match at each label, so the figure has to fill its line
    // completely, with three decimals and the unit.
    const QRegularExpressionMatch years =
        QRegularExpression(QStringLiteral("^Estimated system operating time: (\\d+\\.\\d{3}) years$"),
                           QRegularExpression::MultilineOption)
            .match(texts);
    ASSERT_TRUE(years.hasMatch()) << texts.toStdString();
    const double expectedSeconds = closedform::closedFormOperatingTime(closedform::cr2016, 1, load, 1.85);
    ASSERT_GT(expectedSeconds, 0.0);
    // The report gives years and the closed form seconds, so the years are multiplied by 31536000.
    // The ratio may be off by 0.5 percent, which leaves room for the steps of the simulation and
    // for the rounding to three decimals.
    EXPECT_NEAR(years.captured(1).toDouble() * 31536000.0 / expectedSeconds, 1.0, 0.005) << texts.toStdString();
    const QRegularExpressionMatch current =
        QRegularExpression(QStringLiteral("^Average current: (\\d+\\.\\d{3})") + QChar(0xB5) + QStringLiteral("A$"),
                           QRegularExpression::MultilineOption)
            .match(texts);
    ASSERT_TRUE(current.hasMatch()) << texts.toStdString();
    // The label shows microamperes; the factor 1e-6 turns them into amperes before the ratio is
    // taken. 0.1 percent is allowed here.
    EXPECT_NEAR(current.captured(1).toDouble() * 1e-6 / closedform::meanLoad(load), 1.0, 0.001) << texts.toStdString();

    // A report tab closes without a question.
    QPointer<Report> closed(report);
    // closeActiveSubWindow() acts on whichever tab is active. The report is made active first, or
    // the session might be closed instead, and that would ask its question.
    area()->setActiveSubWindow(area()->subWindowList(QMdiArea::CreationOrder)[1]);
    area()->closeActiveSubWindow();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_NE(session(), nullptr);

    // Two runs going, then the session closes: every report goes, and so do the threads.
    action("Start Simulation")->trigger();
    action("Start Simulation")->trigger();
    // Collected before the close, while the widgets can still be found; the guarded pointers then
    // tell which of them are gone.
    QList<QPointer<QWidget>> reports;
    for (QMdiSubWindow *w : area()->subWindowList())
        if (qobject_cast<Report *>(w->widget()))
            reports << w->widget();
    EXPECT_EQ(reports.size(), 2);
    trigger("&Close", QMessageBox::Discard);
    // Threads wind down in their own time, so the count is polled for up to 30 s, not read once.
    // Pending deletions are delivered in each round, since the runs may end only when their
    // reports are destroyed.
    EXPECT_TRUE(QTest::qWaitFor(
        [threads] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return threadCount() <= threads;
        },
        30000));
    for (const auto &r : reports)
        EXPECT_TRUE(r.isNull());
    EXPECT_LE(threadCount(), threads);
}

// Session widget: clicks and keys on the strip of states.
class SessionWidgetTest : public MainWindowTest
{
protected:
    // The session stands alone, without parent or main window, so it can be driven directly. It
    // has to be shown and its events run before a test asks for cell positions, which exist only
    // after the strip has laid out its cells.
    void SetUp() override
    {
        m_widget = std::make_unique<SimulationManager>(QStringLiteral("s"), QStringLiteral("Pellow"));
        m_widget->resize(700, 600);
        m_widget->show();
        QApplication::processEvents();
    }
    // The texts in the order of the rows, with the "Add state" cell last.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < m_widget->m_stateModel->rowCount(); ++row)
            texts << m_widget->m_stateModel->index(row, 0).data().toString();
        return texts;
    }
    // In viewport coordinates, the ones that visualRect() gives, so clicks must be sent to the
    // viewport and not to the strip itself.
    QPoint centreOf(int row) const
    {
        return m_widget->m_stateView->visualRect(m_widget->m_stateModel->index(row, 0)).center();
    }
    // Clicks a row of the strip, counting the editors that open (each is closed).
    int click(int row, Qt::MouseButton button)
    {
        // A zero timer fires whenever the event loop is idle, also in the nested loop of a modal
        // editor. It closes the editor from there; without it mouseClick() would not return. The
        // result is the number of editors closed, and 0 means that the click opened none.
        int editors = 0;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&editors] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++editors;
                dialog->close();
            }
        });
        guard.start(0);
        QTest::mouseClick(m_widget->m_stateView->viewport(), button, Qt::NoModifier, centreOf(row));
        QApplication::processEvents();
        return editors;
    }
    // Works as click() does, with the same timer to close editors, but sends the key to the strip
    // itself, which is the widget that handles keys.
    int key(Qt::Key key)
    {
        int editors = 0;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&editors] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++editors;
                dialog->close();
            }
        });
        guard.start(0);
        QTest::keyClick(m_widget->m_stateView, key);
        QApplication::processEvents();
        return editors;
    }
    // Destroyed with the fixture object after each test. The tests that read a file replace it,
    // which deletes the session made by SetUp().
    std::unique_ptr<SimulationManager> m_widget;
};

TEST_F(SessionWidgetTest, NewSessionShowsAddStateAndOneCell)
{
    EXPECT_EQ(rows(), QStringList{"Add state"});
    EXPECT_EQ(m_widget->m_dezuruvManager->dezuruvDescription(), "CR2016");
    // The style sheet of the main window finds the strip by this name.
    EXPECT_EQ(m_widget->m_stateView->objectName(), "state_view");
}

TEST_F(SessionWidgetTest, ClicksAndKeysOnTheStrip)
{
    // A right click neither opens an editor nor adds a state.
    EXPECT_EQ(click(0, Qt::RightButton), 0);
    EXPECT_EQ(rows(), QStringList{"Add state"});

    // A left click on the add cell does two things, it inserts a state and opens its editor. The
    // new state takes the row of the add cell, which moves down by one, and becomes the current
    // one.
    EXPECT_EQ(click(0, Qt::LeftButton), 1);
    EXPECT_EQ(rows(), (QStringList{"State 1", "Add state"}));
    EXPECT_EQ(m_widget->m_stateView->currentIndex().row(), 0);
    EXPECT_EQ(static_cast<State *>(m_widget->m_stateModel->item(0))->energyMode(), "EM0");
    // The add cell is at row 1 by now, so the click has to follow it there.
    EXPECT_EQ(click(1, Qt::LeftButton), 1);
    EXPECT_EQ(rows(), (QStringList{"State 1", "State 2", "Add state"}));

    // Return on a state opens its editor; on "Add state" it makes a state.
    m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(0, 0));
    EXPECT_EQ(key(Qt::Key_Return), 1);
    EXPECT_EQ(rows().size(), 3);
    m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(2, 0));
    EXPECT_EQ(key(Qt::Key_Enter), 1);
    EXPECT_EQ(rows(), (QStringList{"State 1", "State 2", "State 3", "Add state"}));

    // Delete on "Add state" does nothing; on a state it removes it, and numbers go on.
    m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(3, 0));
    key(Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 4);
    m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(1, 0));
    key(Qt::Key_Backspace);
    EXPECT_EQ(rows(), (QStringList{"State 1", "State 3", "Add state"}));
    // The number comes from a running count, not from the number of rows: with "State 2" removed
    // there are two states left, and the next is still "State 4".
    EXPECT_NE(m_widget->createState(QStringLiteral("EM1")), nullptr);
    EXPECT_EQ(rows(), (QStringList{"State 1", "State 3", "State 4", "Add state"}));
}

// The running count belongs to the session object and is not taken from the file. Five states
// named "State 1" to "State 5" are read back, and the next one made is called "State 1" again.
TEST_F(SessionWidgetTest, ReopenedSessionCountsFromOne)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(m_widget->createState(QStringLiteral("EM0")), nullptr);
    const QString path = m_folder.filePath(QStringLiteral("five.zkb"));
    ASSERT_TRUE(m_widget->saveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The constructor reads from a device that is already open, so the file must be opened before
    // it is handed over.
    SimulationManager reopened(&file);
    EXPECT_EQ(reopened.m_stateModel->rowCount(), 6);
    State *next = reopened.createState(QStringLiteral("EM0"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->description(), "State 1");
}

TEST_F(SessionWidgetTest, UnknownFamilyCreatesNothing)
{
    SimulationManager other(QStringLiteral("o"), QStringLiteral("Nofamily"));
    zktest::SeenBox seen;
    zktest::answerNextBox(&seen, QMessageBox::Ok);
    // The family is looked up when a state is created, not when the session is made: the
    // constructor takes an unknown name without a box, and the call here gives null and leaves the
    // add cell as the only row.
    EXPECT_EQ(other.createState(QStringLiteral("EM0")), nullptr);
    EXPECT_EQ(seen.title, product);
    EXPECT_EQ(seen.text, "Could not create state");
    EXPECT_EQ(other.m_stateModel->rowCount(), 1);
    other.m_familyName = QStringLiteral("Pellow");
    ASSERT_NE(other.createState(QStringLiteral("EM0")), nullptr);
    // The failed attempt did not use up a number.
    EXPECT_EQ(other.m_stateModel->item(0)->text(), "State 1");
}

TEST_F(SessionWidgetTest, StateModelKeepsItsContractWhileStatesChange)
{
    // Static, because a message handler is a plain function pointer and its lambda can capture
    // nothing. It is set to zero on each run, as a static keeps its value when the test is
    // repeated in one process.
    static int complaints;
    complaints = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            // Counts only what the model tester reports, by its logging category. Other messages
            // are dropped while this handler is installed.
            if (type != QtDebugMsg && QLatin1String(context.category) == QLatin1String("qt.modeltest")) {
                ++complaints;
                std::fprintf(stderr, "model tester: %s\n", qPrintable(message));
            }
        });
    {
        // In warning mode the tester logs each breach of the model rules and lets the program go
        // on. It lives in an inner block, so that it is gone before the former handler is put back
        // and the count is read.
        QAbstractItemModelTester tester(m_widget->m_stateModel,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy changed(m_widget->m_stateModel, &QStandardItemModel::dataChanged);
        State *first = m_widget->createState(QStringLiteral("EM0"));
        State *second = m_widget->createState(QStringLiteral("EM2"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(rows(), (QStringList{"State 1", "State 2", "Add state"}));

        // Edits of a state that is not the current one tell of that row alone.
        m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(1, 0));
        // Creating the states has sent signals of its own; only those of the three edits below are
        // to be judged.
        changed.clear();
        first->setDescription(QStringLiteral("Renamed"));
        first->setDuration(2.5);
        first->setEnergyMode(QStringLiteral("EM1"));
        EXPECT_EQ(rows(), (QStringList{"Renamed", "State 2", "Add state"}));
        EXPECT_FALSE(changed.isEmpty());
        // The first argument of dataChanged is the top left index of the changed range, so row 0
        // means that the edited state announced itself and not the current one.
        for (const QList<QVariant> &signal : changed)
            EXPECT_EQ(signal.at(0).toModelIndex().row(), 0);

        m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(0, 0));
        key(Qt::Key_Delete);
        EXPECT_EQ(rows(), (QStringList{"State 2", "Add state"}));
        m_widget->m_stateView->setCurrentIndex(m_widget->m_stateModel->index(0, 0));
        key(Qt::Key_Backspace);
        EXPECT_EQ(rows(), QStringList{"Add state"});
        EXPECT_NE(m_widget->createState(QStringLiteral("EM3")), nullptr);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(complaints, 0);
}

// Session files read into the session widget.
class FromFileTest : public SessionWidgetTest
{
protected:
    // The duration is a text, so that a test can put something there that is no number and make
    // that one state fail.
    struct StateLine
    {
        QString description;
        QString duration = QStringLiteral("10");
    };
    // The values go into the XML as they are, without escaping, so they must already be fit for an
    // attribute. Passing both values to one arg() call fills the places in a single pass, and a
    // "%" sequence inside a value is not replaced again.
    static QByteArray sessionText(const QString &family, const QString &cellAttributes, const QList<StateLine> &states)
    {
        QString text = QStringLiteral("<!DOCTYPE zKDezuruvML>\n<SaveData>\n <Version version=\"1\"/>\n"
                                      " <SessionInfo familyName=\"%1\" sessionName=\"read\"/>\n <Dezuruv %2/>\n")
                           .arg(family, cellAttributes);
        for (const StateLine &state : states)
            text += QStringLiteral(" <State energyMode=\"EM2\" useExternalCurrent=\"0\" stateDuration=\"%1\" "
                                   "description=\"%2\"/>\n")
                        .arg(state.duration, state.description);
        return (text + QStringLiteral("</SaveData>\n")).toUtf8();
    }
    // The buffer is local and goes away on return, so the session must take all it needs from the
    // device while it is being constructed.
    static std::unique_ptr<SimulationManager> read(const QByteArray &text)
    {
        QBuffer buffer;
        buffer.setData(text);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        return std::make_unique<SimulationManager>(&buffer);
    }
    // Like rows(), but for a session other than the fixture's own.
    static QStringList rowsOf(const SimulationManager &session)
    {
        QStringList texts;
        for (int row = 0; row < session.m_stateModel->rowCount(); ++row)
            texts << session.m_stateModel->index(row, 0).data().toString();
        return texts;
    }
    const QString m_oneCell = QStringLiteral("parallel=\"1\" series=\"1\" type=\"CR2016\"");
};

// A canvas that counts the plot's redraws: the plot asks its canvas to replot once per redraw.
class CountingCanvas : public QwtPlotCanvas
{
    Q_OBJECT
public:
    using QwtPlotCanvas::QwtPlotCanvas;
    int m_replots = 0;
public slots:
    // Qwt calls the canvas's replot by name through Qt's meta-object system. The Q_OBJECT macro,
    // the slot section and the moc file included at the end of this source are what bring the call
    // here; a plain member function would only hide the base one and count nothing.
    void replot()
    {
        ++m_replots;
        QwtPlotCanvas::replot();
    }
};

TEST_F(FromFileTest, StatesOfAFileComeAsOneBatchWithOneRedraw)
{
    QList<StateLine> lines;
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        lines.append({QStringLiteral("S%1").arg(i)});
        expected << lines.last().description;
    }
    QBuffer buffer;
    buffer.setData(sessionText(QStringLiteral("Pellow"), m_oneCell, lines));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Parsed apart from the session, so that the states can be added after the canvas and the spy
    // are in place.
    const SessionFile file = SessionFile::read(&buffer);

    auto *plotter = m_widget->findChild<SequencePlotter *>();
    ASSERT_NE(plotter, nullptr);
    // The plot takes over the canvas and deletes it, so no one here does.
    auto *canvas = new CountingCanvas(plotter);
    plotter->setCanvas(canvas);
    QSignalSpy inserted(m_widget->m_stateModel, &QAbstractItemModel::rowsInserted);
    m_widget->addStatesFromXml(file.states);
    // 300 states, but one redraw and one insertion signal: a redraw per state would make the time
    // to open a file grow with the square of its states.
    EXPECT_EQ(canvas->m_replots, 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(rowsOf(*m_widget), expected + QStringList{"Add state"});
    // The last state of the batch becomes the current one, at index 299; the add cell follows at
    // 300.
    EXPECT_EQ(m_widget->m_stateView->currentIndex().row(), 299);
    // Each state still refreshes the strip and the plot when it changes.
    dynamic_cast<State *>(m_widget->m_stateModel->item(7))->setDuration(5.0);
    EXPECT_EQ(canvas->m_replots, 2);
}

// A session whose one description is 4 MB long: the window shows it at once, the strip's cell holds a
// few lines of it, and the state keeps it whole.
TEST_F(MainWindowTest, LongDescriptionOpensAndTheStripShowsItCut)
{
    // Four million characters without a space, so there is no word boundary to wrap at either.
    const QByteArray description(4 * 1000 * 1000, 'A');
    const QString path = m_folder.filePath(QStringLiteral("long.zkb"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sessionHead + " <State energyMode=\"EM2\" description=\"" + description + "\"/>\n</SaveData>\n");
    }
    ASSERT_TRUE(window->openSessionFile(path));
    settle();
    // Paints at once, not at some later event, so the cost of drawing the cell falls inside the
    // test.
    window->repaint();
    const QModelIndex cell = session()->m_stateModel->index(0, 0);
    // The model gives out the whole text; the cutting is left to the delegate.
    EXPECT_EQ(cell.data().toString().size(), description.size());
    // The option is built by hand as the view would fill it. Wrapping is switched on because it
    // lets the height of a cell grow with its text, and that growth is what has to stay bounded.
    QStyleOptionViewItem option;
    option.initFrom(session()->m_stateView);
    option.decorationSize = session()->m_stateView->iconSize();
    option.features = QStyleOptionViewItem::WrapText;
    const QSize hint = session()->m_stateView->itemDelegate()->sizeHint(option, cell);
    EXPECT_LT(hint.height(), 1000);
    EXPECT_LT(session()->m_stateView->visualRect(cell).height(), 1000);

    // The cut text ends in an ellipsis; a short one is shown whole.
    const int most = StateStripDelegate::maxShownCharacters(session()->m_stateView->fontMetrics(), 96, 60);
    EXPECT_GT(most, 8);
    EXPECT_LT(most, 4096);
    // The ellipsis counts towards the limit: with a limit of 100, 99 characters of the text and
    // the ellipsis would be left.
    const QString cut = shownText(QString::fromLatin1(description), most);
    EXPECT_EQ(cut.size(), most);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_EQ(shownText(QStringLiteral("State 1"), most), QStringLiteral("State 1"));
    zktest::savePicture(window, QStringLiteral("estimator/long_description"));
}

// A session of 1000 states: End, Return adds a state after the last one, and once its editor is closed
// the strip shows the new state, though it lays its cells out 500 at a time.
TEST_F(FromFileTest, NewStateAtTheEndOfALongSessionIsInSight)
{
    QList<StateLine> lines;
    for (int i = 0; i < 1000; ++i)
        lines.append({QStringLiteral("State %1").arg(i + 1)});
    // Replaces the session made by SetUp(), so the new one has to be sized and shown again.
    m_widget = read(sessionText(QStringLiteral("Pellow"), m_oneCell, lines));
    m_widget->resize(700, 600);
    m_widget->show();
    QApplication::processEvents();
    StateStrip *strip = m_widget->m_stateView;
    // The strip lays its cells out while the event loop runs; End goes to "Add state" once all are there.
    const auto laidOut = [strip](int row) { return strip->visualRect(strip->model()->index(row, 0)).isValid(); };
    for (int i = 0; i < 500 && !laidOut(1000); ++i)
        QTest::qWait(10);
    strip->setFocus();
    EXPECT_EQ(key(Qt::Key_End), 0);
    EXPECT_EQ(strip->currentIndex().row(), 1000);
    EXPECT_EQ(key(Qt::Key_Return), 1);
    // The new state has been put in at row 1000 and the add cell moved to 1001. The state is
    // called "State 1", since those read from the file do not count.
    ASSERT_EQ(strip->currentIndex().row(), 1000);
    EXPECT_EQ(strip->currentIndex().data().toString(), QStringLiteral("State 1"));
    // Within the strip, give or take the spacing between cells.
    const auto inSight = [strip] {
        const QRect cell = strip->visualRect(strip->currentIndex());
        const int margin = strip->spacing();
        return cell.isValid() && strip->viewport()->rect().adjusted(-margin, -margin, margin, margin).contains(cell);
    };
    // The insertion makes the strip lay out its cells again in batches. Only when the last row,
    // now 1001, has its place is the position of the new cell final.
    for (int i = 0; i < 500 && !laidOut(1001); ++i)
        QTest::qWait(10);
    QApplication::processEvents();
    EXPECT_TRUE(inSight());
}

TEST_F(FromFileTest, UnknownFamilyOpensWithoutStatesAfterOneBoxPerState)
{
    zktest::SeenBox first, second;
    // The boxes appear while the file is being read, inside the constructor, so both answers are
    // queued before it.
    zktest::answerNextBox(&first, QMessageBox::Ok);
    zktest::answerNextBox(&second, QMessageBox::Ok);
    const auto session = read(sessionText(QStringLiteral("Nofamily"), m_oneCell, {{"A"}, {"B"}}));
    for (const zktest::SeenBox *box : {&first, &second}) {
        EXPECT_EQ(box->title, product);
        EXPECT_EQ(box->text, "Could not create state");
    }
    EXPECT_EQ(rowsOf(*session), QStringList{"Add state"});
    EXPECT_EQ(session->windowTitle(), "read");
}

TEST_F(FromFileTest, FailingElementLeavesTheOtherStates)
{
    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Ok);
    // "soon" is no number, so the second state cannot be created. The states before and after it
    // are read all the same and keep their order.
    const auto session =
        read(sessionText(QStringLiteral("Pellow"), m_oneCell, {{"A"}, {"B", QStringLiteral("soon")}, {"C"}}));
    EXPECT_EQ(box.text, "Could not create state");
    EXPECT_EQ(rowsOf(*session), (QStringList{"A", "C", "Add state"}));
}

// States that cannot be created are told one box each up to three, then in one box for the rest; the
// session opens with the others.
TEST_F(FromFileTest, ManyFailingStatesAreToldInAFewBoxes)
{
    const QString one = QStringLiteral("Could not create state");
    // Three failures get a box each and no summary. With four, the fourth box counts the rest, 4 -
    // 3 = 1, in the singular; with 300 it says 300 - 3 = 297, in the plural.
    const struct
    {
        int failing;
        QStringList texts;
    } cases[] = {
        {3, {one, one, one}},
        {4, {one, one, one, QStringLiteral("Could not create 1 more state")}},
        {300, {one, one, one, QStringLiteral("Could not create 297 more states")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        QList<StateLine> lines{{QStringLiteral("A")}};
        for (int i = 0; i < c.failing; ++i)
            lines.append({QStringLiteral("x"), QStringLiteral("soon")});
        lines.append({QStringLiteral("Z")});
        std::deque<zktest::SeenBox> seen;
        // One answer more than there are failures, so that even a box for each state plus a
        // summary would be answered, and the test would fail on the texts and not hang. The
        // answers left over are dropped after the read, or they would be used on boxes of the next
        // round.
        zktest::answerBoxesInTurn(&seen, std::vector<QMessageBox::StandardButton>(c.failing + 1, QMessageBox::Ok));
        const auto session = read(sessionText(QStringLiteral("Pellow"), m_oneCell, lines));
        zktest::dropPendingAnswers();
        QStringList texts;
        for (const zktest::SeenBox &box : seen) {
            EXPECT_EQ(box.title, product);
            texts << box.text;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(rowsOf(*session), (QStringList{"A", "Z", "Add state"}));
    }
}

// States of an energy mode the family lacks write the message of the first few on the message log, then
// one line that counts the others, as the boxes tell them.
TEST_F(FromFileTest, ManyUnknownModesWriteAFewLines)
{
    QList<StateLine> lines;
    for (int i = 0; i < 300; ++i)
        lines.append({QStringLiteral("x")});
    std::deque<zktest::SeenBox> seen;
    // Four answers: three single boxes and the one that counts the rest.
    zktest::answerBoxesInTurn(&seen, std::vector<QMessageBox::StandardButton>(4, QMessageBox::Ok));
    MessageCapture capture;
    const auto session = read(sessionText(QStringLiteral("Nofamily"), m_oneCell, lines));
    zktest::dropPendingAnswers();
    EXPECT_EQ(seen.size(), 4u);
    QStringList texts;
    // Only critical messages are compared, so that other lines on the log cannot disturb the test.
    // The double spaces are part of the text as it is logged.
    for (const auto &message : capture.m_messages) {
        if (message.first == QtCriticalMsg)
            texts << message.second;
    }
    const QString one = QStringLiteral("No state  \"EM2\"  found for  \"Nofamily\"");
    EXPECT_EQ(texts, (QStringList{one, one, one, "No energy mode found for 297 more states"}));
    EXPECT_EQ(rowsOf(*session), QStringList{"Add state"});
}

// One state of components named with texts of one Qt string hash, the pieces of the file that once took
// minutes to open: the session opens with its state.
TEST_F(FromFileTest, NamesOfOneQtHashOpen)
{
    // The list comes back empty where Qt's hash works in a different way. No colliding names can
    // be made then, and the test is skipped, not passed.
    const QStringList names = colliding::names(4097);
    if (names.isEmpty())
        GTEST_SKIP() << "Qt's string hash is not CRC32C on this processor";
    QByteArray text = sessionText(QStringLiteral("Pellow"), m_oneCell, {});
    // Puts the state in before the closing tag, with two components for each name: 2 * 4097 =
    // 8194.
    text.replace("</SaveData>", " <State description=\"many\">\n" + colliding::components(names, 2 * names.size()) +
                                    " </State>\n</SaveData>");
    const auto session = read(text);
    EXPECT_EQ(rowsOf(*session), (QStringList{"many", "Add state"}));
}

// The edit key opens the state editor, as Return does: the strip has no line editor, which would hold
// 32767 characters of a description and cut the rest unseen. "Add state" is never renamed.
TEST_F(FromFileTest, EditKeyOpensTheEditorAndKeepsALongDescriptionWhole)
{
    // 40004 characters, more than the 32767 that a line edit holds by default, with a different
    // ending so that a cut would show.
    const QString description = QString(40000, QLatin1Char('d')) + QStringLiteral(" end");
    m_widget = read(sessionText(QStringLiteral("Pellow"), m_oneCell, {{description}}));
    m_widget->resize(700, 600);
    m_widget->show();
    QApplication::processEvents();
    StateStrip *strip = m_widget->m_stateView;
    strip->setFocus();
    strip->setCurrentIndex(m_widget->m_stateModel->index(0, 0));
    EXPECT_EQ(key(Qt::Key_F2), 1);
    // An editor within the cell would be a child of the strip, so finding none shows that the key
    // went to the state editor.
    EXPECT_EQ(strip->findChild<QLineEdit *>(), nullptr);
    // A click elsewhere, as a user leaves the cell.
    QTest::mouseClick(m_widget->findChild<SequencePlotter *>(), Qt::LeftButton);
    QApplication::processEvents();
    const QString path = m_folder.filePath(QStringLiteral("long.zkb"));
    ASSERT_TRUE(m_widget->saveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SessionFile saved = SessionFile::read(&file);
    ASSERT_EQ(saved.states.size(), 1);
    EXPECT_EQ(saved.states[0].attribute(QStringLiteral("description")), description);

    // On "Add state" it adds a state, as Return does; the row keeps its text, and a click adds another.
    strip->setCurrentIndex(m_widget->m_stateModel->index(1, 0));
    EXPECT_EQ(key(Qt::Key_F2), 1);
    EXPECT_EQ(strip->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{description, "State 1", "Add state"}));
    // The flag is what keeps the view from ever opening an editor on the add cell, whichever key
    // or click asks for it.
    EXPECT_FALSE(m_widget->m_stateModel->item(2)->isEditable());
    EXPECT_EQ(click(2, Qt::LeftButton), 1);
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{description, "State 1", "State 2", "Add state"}));
}

// A state described "Add state", from a file or typed, is a state as any other: F2, Return and a click open
// its editor, Delete removes it; the add cell is the last row, whatever the states are called.
TEST_F(FromFileTest, AStateDescribedAddStateIsAState)
{
    m_widget = read(sessionText(QStringLiteral("Pellow"), m_oneCell, {{"Add state"}, {"B"}}));
    m_widget->resize(700, 600);
    m_widget->show();
    QApplication::processEvents();
    StateStrip *strip = m_widget->m_stateView;
    strip->setFocus();
    // The first and the last row read the same. From here on only the position can tell the state
    // from the add cell.
    ASSERT_EQ(rowsOf(*m_widget), (QStringList{"Add state", "B", "Add state"}));
    for (const Qt::Key edit : {Qt::Key_F2, Qt::Key_Return}) {
        strip->setCurrentIndex(m_widget->m_stateModel->index(0, 0));
        EXPECT_EQ(key(edit), 1);
        EXPECT_EQ(rowsOf(*m_widget), (QStringList{"Add state", "B", "Add state"})) << edit;
    }
    // A click on a state only selects it, while the same click on the add cell would open an
    // editor; the count of 0 shows which of the two the strip took it for.
    EXPECT_EQ(click(0, Qt::LeftButton), 0) << "a single click selects a state";
    EXPECT_EQ(rowsOf(*m_widget).size(), 3);

    // Typed into the editor of a new state, as the user would.
    strip->setCurrentIndex(m_widget->m_stateModel->index(2, 0));
    EXPECT_EQ(key(Qt::Key_Return), 1);
    // The cast is unchecked and holds because row 2 is the state just made; the add cell is at row
    // 3 now.
    auto *typed = static_cast<State *>(m_widget->m_stateModel->item(2));
    typed->setDescription(QStringLiteral("Add state"));
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{"Add state", "B", "Add state", "Add state"}));
    strip->setCurrentIndex(m_widget->m_stateModel->index(2, 0));
    EXPECT_EQ(key(Qt::Key_F2), 1);
    EXPECT_EQ(rowsOf(*m_widget).size(), 4);

    strip->setCurrentIndex(m_widget->m_stateModel->index(0, 0));
    // Removes row 0, so the state renamed above moves from row 2 to row 1, and that is the row
    // deleted next.
    key(Qt::Key_Delete);
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{"B", "Add state", "Add state"}));
    strip->setCurrentIndex(m_widget->m_stateModel->index(1, 0));
    key(Qt::Key_Delete);
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{"B", "Add state"}));
    // The add cell still adds, and Delete leaves it.
    strip->setCurrentIndex(m_widget->m_stateModel->index(1, 0));
    key(Qt::Key_Delete);
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{"B", "Add state"}));
    EXPECT_EQ(key(Qt::Key_F2), 1);
    // The state renamed earlier had used up the number 1 although it no longer shows it, so this
    // one is "State 2".
    EXPECT_EQ(rowsOf(*m_widget), (QStringList{"B", "State 2", "Add state"}));
}

TEST_F(FromFileTest, BatterySetupIsCorrectedAndSavedCorrected)
{
    // All three values are corrected on reading: 7 parallel cells become 3, 0 in series becomes 1,
    // and the type "AA" is taken as "Alkaline AA". What is saved is the corrected setup, not the
    // text that was read.
    const auto session =
        read(sessionText(QStringLiteral("Pellow"), QStringLiteral("parallel=\"7\" series=\"0\" type=\"AA\""), {{"A"}}));
    EXPECT_EQ(session->m_dezuruvManager->dezuruvDescription(), "3x1 Alkaline AA");
    const QString path = m_folder.filePath(QStringLiteral("corrected.zkb"));
    ASSERT_TRUE(session->saveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SessionFile saved = SessionFile::read(&file);
    EXPECT_EQ(saved.parallel, 3);
    EXPECT_EQ(saved.series, 1);
    EXPECT_EQ(saved.dezuruvType, "Alkaline AA");
    EXPECT_EQ(saved.states.size(), 1);
}

TEST_F(FromFileTest, ReaderCodeReachesTheCallerAndLeavesTheParentAlone)
{
    QWidget parent;
    const int children = parent.findChildren<QWidget *>().size();
    QBuffer buffer;
    buffer.setData("<?xml version=\"1.0\"?><savedata/>");
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    try {
        // The constructor throws the reader's code as an int. C++ then frees the memory of the new
        // expression and destroys the base widget, which leaves the parent, so nothing has to be
        // deleted here. The line after it is reached only if nothing was thrown.
        new SimulationManager(&buffer, &parent);
        ADD_FAILURE() << "a file with another root was taken";
    } catch (int code) {
        EXPECT_EQ(code, SessionFile::notSaveData);
    }
    // The count taken before the attempt is reached again, so the parent holds no half-built
    // child.
    EXPECT_EQ(parent.findChildren<QWidget *>().size(), children);
}

TEST(DemoDialogTest, OffersTheBuiltInDemo)
{
    DemoDialog dialog;
    auto *tree = dialog.findChild<QTreeWidget *>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "GlucoseMeter");
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "Glucose Meter");
    // The start takes the current entry of the tree, so one is made current before the dialog
    // runs.
    tree->setCurrentItem(tree->topLevelItem(0));
    // Registered before exec(), which blocks until the callback has pressed the button.
    zktest::whenModal([](QWidget *d) {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == "Start")
                b->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedDemo(), ":/demos/glucose.zkb");

    // A fresh dialog for each way out, so that neither result can be left over from the other.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        DemoDialog other;
        zktest::whenModal([escape](QWidget *d) {
            if (escape) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == "Cancel")
                    b->click();
        });
        EXPECT_EQ(other.exec(), QDialog::Rejected);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Takes googletest's own options out of the arguments before the tests run. The environment is
    // owned and deleted by googletest, and its set-up comes before that of any suite, so it is in
    // place when the first window is built.
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
    return RUN_ALL_TESTS();
}

#include "mainwindow_test.moc"
