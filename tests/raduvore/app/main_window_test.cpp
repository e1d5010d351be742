// The configurator's main window, offscreen on the view catalogue: its class, menus and tool bar, the
// project commands through the menus, the question before a project is dropped, the project's dialogs,
// the refresh after an edit, the first zoom, the code and report viewers and quitting.

#include "modaldriver.h"
#include "pictures.h"
#include "project_edit.h"
#include "temporaryhome.h"
#include "views_catalogue.h"
#include "window_environment.h"

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/reports/chipconfigreportgenerator.h"
#include "raduvore/reports/reportview.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/ui/matrixview.h"
#include "raduvore/ui/moduleconfigview.h"
#include "raduvore/ui/moduleoverview.h"
#include "raduvore/ui/packageview.h"
#include "raduvore/ui/pinconfigstatedropdown.h"
#include "raduvore/ui/pinconfigview.h"
#include "raduvore/widgets/packagegraphicsview.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace chip_config;
using window_test::window;

namespace {

// The file dialog tests look for this string as a whole entry in the dialog's name filters, so a
// change to the wording, the suffix or even a space in the window's filter has to be repeated
// here.
const QString projectFilter = QStringLiteral("quillon Zovozado Config Files (*.zdc)");
// Besides being compared in assertions, this text tells SaveQuestion that the box it meets is the
// question about unsaved changes and not some other message box.
const QString question = QStringLiteral("The document has been modified.\nDo you want to save your changes?");

// Builds an entry of the New dialog, the part followed by its package in brackets, so a package
// "BGA16" ends the entry with " (BGA16)". newProject picks the entry by this text, so the format
// must match what the dialog lists.
QString label(const char *part, const char *package)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(part), QLatin1String(package));
}

// Titles are compared with their mnemonic marks, so "&File" is found but "File" is not. Returns
// null when no menu of the bar has the title.
QMenu *menuNamed(const QString &title)
{
    for (QAction *entry : window().menuBar()->actions()) {
        if (entry->menu() && entry->text() == title)
            return entry->menu();
    }
    return nullptr;
}

// Throws on an unknown menu or entry instead of returning null, so a renamed entry fails the test
// with its name in the message rather than crashing trigger on a null action.
QAction *menuAction(const QString &menu, const QString &text)
{
    QMenu *found = menuNamed(menu);
    if (!found)
        throw std::logic_error("no menu " + menu.toStdString());
    for (QAction *action : found->actions()) {
        if (action->text() == text)
            return action;
    }
    throw std::logic_error("no entry " + text.toStdString());
}

// The action's slots run inside this call, and a modal dialog they open blocks it. Whatever is to
// answer that dialog must therefore be set up before trigger is called.
void trigger(const QString &menu, const QString &text) { menuAction(menu, text)->trigger(); }

QToolBar *toolBar() { return window().findChild<QToolBar *>(); }

// The viewer must exist and contain a text edit, since neither pointer is checked here. Tests that
// may have no viewer assert on it first.
QString plainText(QDialog *viewer) { return viewer->findChild<QTextEdit *>()->toPlainText(); }

// New through the menu, choosing the part's label.
void newProject(const char *part = views_catalogue::fullPart, const char *package = "PADS3060")
{
    // The answer is prepared before the menu entry is triggered, because the item dialog blocks
    // inside trigger. When a modified project is already open, the caller must also have prepared
    // an answer to the question that follows this dialog.
    zktest::answerNextItemDialog(label(part, package));
    trigger(QStringLiteral("&File"), QStringLiteral("&New..."));
}

// Where the boxes a test does not look at are recorded.
zktest::SeenBox *anyBox()
{
    // Static, so the pointer handed to the modal helpers stays valid after the test that passed
    // it. It is shared and not cleared here, so its contents say nothing reliable about the latest
    // box.
    static zktest::SeenBox box;
    return &box;
}

// Brings the window to rest by running posted work such as queued refreshes and then the pending
// deleteLater calls. Tests need it before they check that a replaced dialog is gone or count
// refreshes.
void settle()
{
    QCoreApplication::processEvents();
    // Deferred deletions are sent explicitly because processEvents, called outside a running event
    // loop, leaves them pending. The null receiver means that they are delivered for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tests share the one main window that window() returns, so the fixture resets it on both
// sides of each test. googletest builds a new fixture object for each test, which gives each one
// its own empty folder.
class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the assertion, so the window is put back even when no temporary
        // folder could be made. A failure here skips the test body, but TearDown still runs.
        window_test::resetWindow();
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override { window_test::resetWindow(); }

    // Only joins the name to the test's folder and creates nothing. A name such as
    // "missing/other.zdc" therefore points into a directory that does not exist yet.
    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    // A saved project of the full part, USART0 on at location 0 (TX on PA0, RX on PA1).
    QString savedProject(const QString &name = QStringLiteral("board.zdc"))
    {
        // The project is built on the stack and written straight to disk, so the window's current
        // project, title and modified flag stay as they are. That lets tests call this while
        // another project is open.
        ChipConfig project("Saved", views_catalogue::part(views_catalogue::fullPart));
        ModuleConfig *usart = project.getModuleConfig("USART0");
        usart->setEnabled(true);
        saveChipConfig(path(name), &project);
        return path(name);
    }

    // Removes the folder and its files when the fixture is destroyed, which happens after TearDown
    // has reset the window.
    QTemporaryDir m_folder;
};

// The class

TEST(MainWindowClass, SignalThenNineteenPrivateSlotsInOrder)
{
    // Starting at methodOffset leaves out the methods inherited from QMainWindow, and moc lists
    // signals before slots, so the one signal comes first and the 19 slots follow in declaration
    // order. Other tests reach showReport, styleColor and initialZoomPackage by name as strings,
    // so a rename would break them only at run time.
    const QMetaObject *meta = &MainWindow::staticMetaObject;
    QStringList seen;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        seen << QString::fromLatin1(method.methodSignature());
        if (method.methodType() == QMetaMethod::Slot)
            EXPECT_EQ(method.access(), QMetaMethod::Private) << method.methodSignature().constData();
        else
            EXPECT_EQ(method.methodType(), QMetaMethod::Signal);
    }
    // The signal and the slot named styleColor differ only in their argument. A default argument
    // on a signal or slot would add a further entry to this list, since moc records each shortened
    // form as a method of its own.
    const QStringList expected = {"styleColor(AllConnections*)",
                                  "newConfig()",
                                  "openConfig()",
                                  "saveConfig()",
                                  "saveConfigAs()",
                                  "closeConfig()",
                                  "showCode()",
                                  "showMatrixView()",
                                  "showAllPinConfigView()",
                                  "about()",
                                  "runStressTest()",
                                  "showReport(ChipConfigReportGenerator&)",
                                  "styleColor()",
                                  "initialZoomPackage()",
                                  "doTurn()",
                                  "print()",
                                  "exportPdf()",
                                  "zoomIn()",
                                  "zoomFit()",
                                  "zoomOut()"};
    EXPECT_EQ(seen, expected);
}

// Menus, tool bar and style

TEST_F(WindowTest, ProjectActionsFollowTheProject)
{
    // The order matters as well as the set: the first eight actions, index 0 to 7, have menu
    // entries, and from index 8 on come the drawing's commands. ToolBarAsTheTableSays relies on
    // that boundary.
    QStringList texts;
    for (QAction *action : window().projectActions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"&Save", "Save As...", "&Close", "Show matrix view", "Show pin config view",
                                  "Module Configuration Report", "Pin Configuration Report", "Generate C-code",
                                  "Switch between Top or Bottom package view", "Print package view",
                                  "Export package view as PDF", "Zoom in", "Zoom fit", "Zoom out"}));
    // These entries make sense without a project, so they must be enabled both before and after
    // one is created.
    const QList<QAction *> always = {menuAction("&File", "&New..."), menuAction("&File", "&Open..."),
                                     menuAction("&File", "Quit"), menuAction("&Help", "&About quillon Zovozado")};
    for (QAction *action : window().projectActions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QAction *action : always)
        EXPECT_TRUE(action->isEnabled());

    // Takes the part directly, so no item dialog has to be answered to get a project.
    window().newConfigForPart(views_catalogue::part(views_catalogue::fullPart));
    for (QAction *action : window().projectActions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    for (QAction *action : always)
        EXPECT_TRUE(action->isEnabled());
}

// Counts the tool bar actions that fire while the three zoom shortcuts are typed with no project
// open. The expected count is zero because the zoom actions are disabled then.
TEST_F(WindowTest, ZoomShortcutsDoNothingWithoutAProject)
{
    // Qt matches a window's shortcuts only while it is visible and active. Without these two calls
    // the keys would reach nothing and a count of zero would prove nothing.
    window().show();
    QApplication::setActiveWindow(&window());
    int triggered = 0;
    QList<QMetaObject::Connection> connections;
    for (QAction *action : toolBar()->actions())
        connections << QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    for (const char *keys : {"Ctrl++", "Ctrl+0", "Ctrl+-"}) {
        const QKeySequence sequence(QString::fromLatin1(keys));
        // A key sequence element holds the key and its modifiers in one number, while keyClick
        // wants them apart. For "Ctrl++" the first mask leaves the plus key and the second leaves
        // Ctrl.
        QTest::keyClick(&window(), Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
    }
    EXPECT_EQ(triggered, 0);
    // The actions belong to the shared window and outlive this test, while the lambdas hold a
    // reference to the local counter. A connection left in place would write to a dead variable
    // when a later test triggers an action.
    for (const QMetaObject::Connection &c : connections)
        QObject::disconnect(c);
    window().hide();
}

// One row of the expected menus. The icon field says only whether the action has an icon, and an
// empty QKeySequence stands for no shortcut.
struct MenuEntry
{
    const char *menu;
    const char *text;
    bool icon;
    QKeySequence shortcut;
    const char *statusTip;
};

TEST_F(WindowTest, MenusAsTheTableSays)
{
    // The rows follow the order of the menus and of the entries inside them, because the loop
    // below walks the window and this table side by side. The standard keys are used by name
    // because their actual keys depend on the platform.
    const std::vector<MenuEntry> entries = {
        {"&File", "&New...", true, QKeySequence(QKeySequence::New), "Create a new configuration"},
        {"&File", "&Open...", true, QKeySequence(QKeySequence::Open), "Open a previously saved configuration"},
        {"&File", "&Save", true, QKeySequence(QKeySequence::Save), "Save the current configuration"},
        {"&File", "Save As...", false, QKeySequence(), "Save the current configuration with a new file name"},
        {"&File", "&Close", false, QKeySequence(QKeySequence::Close), "Close currently open configuration"},
        {"&File", "Quit", false, QKeySequence(), "Quit the program"},
        {"View", "Show matrix view", false, QKeySequence(), "Show matrix pinout view"},
        {"View", "Show pin config view", false, QKeySequence(), "Show pin config view"},
        {"Output", "Module Configuration Report", false, QKeySequence(), "Show report Module Configuration Report"},
        {"Output", "Pin Configuration Report", false, QKeySequence(), "Show report Pin Configuration Report"},
        {"Output", "Generate C-code", true, QKeySequence(), "Create C code to configure device"},
        {"&Help", "&About quillon Zovozado", false, QKeySequence(), ""},
    };
    QStringList menus;
    for (QAction *entry : window().menuBar()->actions())
        menus << entry->text();
    // Checked before the entries, since the loop then looks the menus up by these titles.
    EXPECT_EQ(menus, QStringList({"&File", "View", "Output", "&Help"}));

    std::vector<const MenuEntry *> expected(entries.size());
    // Runs on across the menus rather than starting again in each, so an extra or missing entry
    // shifts all later comparisons.
    size_t row = 0;
    for (const QString &menu : menus) {
        for (QAction *action : menuNamed(menu)->actions()) {
            EXPECT_FALSE(action->isSeparator()) << menu.toStdString();
            // Ends the test when the window has more entries than the table, before the next line
            // would read past its end. The opposite case, too few entries, is caught by the final
            // comparison of row with the table's size.
            ASSERT_LT(row, entries.size());
            const MenuEntry &entry = entries[row++];
            EXPECT_EQ(menu, QLatin1String(entry.menu));
            EXPECT_EQ(action->text(), QLatin1String(entry.text));
            EXPECT_EQ(!action->icon().isNull(), entry.icon) << entry.text;
            EXPECT_EQ(action->shortcut(), entry.shortcut) << entry.text;
            EXPECT_EQ(action->statusTip(), QLatin1String(entry.statusTip)) << entry.text;
        }
    }
    EXPECT_EQ(row, entries.size());
}

TEST_F(WindowTest, ToolBarAsTheTableSays)
{
    QToolBar *bar = toolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(window().toolBarArea(bar), Qt::TopToolBarArea);
    QStringList entries;
    for (QAction *action : bar->actions()) {
        // Separators are written as "|", so the list checks the grouping too and its positions are
        // those of actions(). Zoom in, for example, is at index 9 because three separators come
        // before it.
        entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
            // A QIcon made from a file name is not null even when the file cannot be loaded, so a
            // pixmap is requested to show that the picture is really there.
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->text().toStdString();
            // The drawing's commands have no menu entry; their text is also the tool tip.
            if (window().projectActions().indexOf(action) >= 8) {
                EXPECT_EQ(action->toolTip(), action->text());
            }
        }
    }
    EXPECT_EQ(entries, QStringList({"&New...", "&Open...", "&Save", "|", "Switch between Top or Bottom package view",
                                    "|", "Print package view", "Export package view as PDF", "|", "Zoom in", "Zoom fit",
                                    "Zoom out", "|", "Generate C-code"}));
    EXPECT_EQ(bar->actions().at(9)->shortcut(), QKeySequence(QStringLiteral("Ctrl++")));
    EXPECT_EQ(bar->actions().at(10)->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(bar->actions().at(11)->shortcut(), QKeySequence(QStringLiteral("Ctrl+-")));
    // Compares pointers and not texts: the tool bar and the menu must share one action, so that
    // enabling or changing it in one place applies to both.
    EXPECT_EQ(bar->actions().at(0), menuAction("&File", "&New..."));
    EXPECT_EQ(bar->actions().at(13), menuAction("Output", "Generate C-code"));
}

TEST_F(WindowTest, NoStatusBarAndTheStyleSheet)
{
    // Searched with findChild because QMainWindow::statusBar() creates a status bar when there is
    // none, and asking it would make the very thing this test rules out.
    EXPECT_EQ(window().findChild<QStatusBar *>(), nullptr);
    EXPECT_EQ(window().styleSheet(),
              QStringLiteral("QMainWindow {background-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 "
                             "#38ACEC, stop: 1 #FFFFFF); background-image: url(:/res/logo.png); background-repeat: "
                             "no-repeat; background-position: center; }QToolBar {background-color: #F8F8F8;}"));
    window().show();
    zktest::savePicture(&window(), QStringLiteral("main_window_empty"));
    window().hide();
}

// New

TEST_F(WindowTest, NewListsThePartsInNaturalOrder)
{
    zktest::SeenItemDialog seen;
    // The dialog is recorded and then cancelled, so one test covers both what it offers and that
    // cancelling leaves the window without a project.
    zktest::rejectNextItemDialog(&seen);
    trigger("&File", "&New...");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("New configuration"));
    EXPECT_EQ(seen.label, QStringLiteral("Part number:"));
    EXPECT_FALSE(seen.editable);
    // Compared as a sequence, so a part that is present but out of order fails too. The first
    // entry must also be the one selected when the dialog opens.
    const QStringList expected = {
        label(views_catalogue::fullPart, "PADS3060"),   label(views_catalogue::sixPart, "PADS6030"),
        label(views_catalogue::squarePart, "PADS6060"), label(views_catalogue::bgaPart, "BGA16"),
        label(views_catalogue::emptyPart, "EMPTY0"),    label(views_catalogue::matrixPart, "PADS56"),
        label(views_catalogue::part64, "PADS3060"),     label(views_catalogue::part128, "PADS3060")};
    EXPECT_EQ(seen.items, expected);
    EXPECT_EQ(seen.selected, expected.first());
    // Cancelled: nothing changed.
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado"));
}

TEST_F(WindowTest, NewMakesAModifiedProjectUnderTheBareTitle)
{
    newProject(views_catalogue::part64, "PADS3060");
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getName(), "MyName");
    EXPECT_EQ(window().chipConfig()->getPart(), views_catalogue::part(views_catalogue::part64));
    // A project that has no file yet shows neither a name nor the modified star, although
    // isModified is already true. Compare "board.zdc*", which an opened project shows after a
    // change.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado"));
    EXPECT_TRUE(window().isModified());

    zktest::SeenBox box;
    // A new project counts as modified at once, so Close has to ask. Cancel must leave the project
    // in place, which the last check confirms.
    zktest::answerNextBox(&box, QMessageBox::Cancel);
    trigger("&File", "&Close");
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, question);
    EXPECT_EQ(box.title, QStringLiteral("quillon Zovozado"));
    EXPECT_EQ(box.defaultButtonText, QStringLiteral("Save"));
    EXPECT_NE(window().chipConfig(), nullptr);
}

// Files

TEST_F(WindowTest, OpenAsksInTheLastDirectory)
{
    EXPECT_EQ(window().lastDirectory(), zktest::temporaryHome());
    zktest::SeenFileDialog seen;
    zktest::rejectNextFileDialog(&seen);
    trigger("&File", "&Open...");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Open Chip Config"));
    // Both sides go through QDir so that the comparison is between directories and not between
    // spellings, such as one with a trailing slash.
    EXPECT_EQ(QDir(seen.directory), QDir(zktest::temporaryHome()));
    EXPECT_TRUE(seen.nameFilters.contains(projectFilter));
    EXPECT_EQ(window().chipConfig(), nullptr);

    // A file chosen: it becomes the project, its folder the last directory; Close keeps that.
    const QString file = savedProject();
    zktest::answerNextFileDialog(file);
    trigger("&File", "&Open...");
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc"));
    EXPECT_EQ(window().lastDirectory(), m_folder.path());
    // No answer to the question is prepared, because a project just opened from a file is not
    // modified and closes without asking.
    trigger("&File", "&Close");
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_EQ(window().lastDirectory(), m_folder.path());
}

TEST_F(WindowTest, OpenThenCancelInTheQuestionOpensNothing)
{
    newProject();
    ChipConfig *before = window().chipConfig();
    zktest::answerNextFileDialog(savedProject());
    zktest::SeenBox box;
    // The file dialog is shown first and the question only after a file was chosen, so this answer
    // has to wait until a message box appears.
    zktest::answerBoxWhenShown(&box, QMessageBox::Cancel);
    trigger("&File", "&Open...");
    EXPECT_TRUE(box.shown);
    // The same pointer shows that the old project was kept, not closed and replaced. The empty
    // file name below shows that the chosen file's name was not taken over either.
    EXPECT_EQ(window().chipConfig(), before);
    EXPECT_TRUE(window().currentFileName().isEmpty());
}

TEST_F(WindowTest, SaveOfANewProjectAsksAndAddsTheSuffix)
{
    newProject();
    zktest::SeenFileDialog seen;
    // The name is given without a suffix: "board" must end up as board.zdc on disk and as the
    // current file name. Save asks at all only because the new project has no file yet.
    zktest::answerNextFileDialog(path("board"), &seen);
    trigger("&File", "&Save");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Save Chip Config"));
    EXPECT_EQ(QDir(seen.directory), QDir(zktest::temporaryHome()));
    EXPECT_TRUE(seen.nameFilters.contains(projectFilter));
    EXPECT_TRUE(QFile::exists(path("board.zdc")));
    EXPECT_EQ(window().currentFileName(), path("board.zdc"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc"));
    EXPECT_FALSE(window().isModified());
    EXPECT_EQ(window().lastDirectory(), m_folder.path());

    // Save As starts at the current file.
    zktest::SeenFileDialog again;
    // Rejecting the dialog lets the test read where Save As starts, here board.zdc in the test's
    // folder, and also shows that cancelling leaves the current file name alone.
    zktest::rejectNextFileDialog(&again);
    trigger("&File", "Save As...");
    EXPECT_EQ(again.initialName, QStringLiteral("board.zdc"));
    EXPECT_EQ(QDir(again.directory), QDir(m_folder.path()));
    EXPECT_EQ(window().currentFileName(), path("board.zdc"));
}

TEST_F(WindowTest, AFailedSaveKeepsTheNameAndTheFlag)
{
    window().openFile(savedProject());
    window().configChanged();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc*"));
    // The directory "missing" does not exist, so the file cannot be opened for writing and the
    // save fails with the IOException shown in the box's details.
    const QString missing = path("missing/other.zdc");
    zktest::answerNextFileDialog(missing);
    zktest::SeenBox box;
    zktest::answerBoxWhenShown(&box, QMessageBox::Ok);
    trigger("&File", "Save As...");
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("The document could not be saved."));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.detailedText.startsWith(QStringLiteral("IOException: "))) << box.detailedText.toStdString();
    EXPECT_TRUE(window().isModified());
    // The chosen name has become the current one although nothing was written, while the modified
    // flag stays set. That is why the next Save goes to this path without a file dialog.
    EXPECT_EQ(window().currentFileName(), missing);
    // The title is not recomputed by the failed attempt.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc*"));

    // The next Save writes there without asking.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("missing")));
    trigger("&File", "&Save");
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - other.zdc"));
}

// The question before a project is dropped: each caller against each answer.

enum class Answer { Save, Discard, Cancel, SaveCancelled };

// One caller paired with one answer. goesOn says whether the caller may carry on and drop the
// current project.
struct QuestionCase
{
    const char *caller;
    Answer answer;
    bool goesOn;
};

// googletest finds this overload through the argument's namespace and uses it to print a failing
// parameter as, for example, "Open / Discard" instead of raw bytes. It must stay in the same
// namespace as QuestionCase.
void PrintTo(const QuestionCase &c, std::ostream *os)
{
    static const char *const names[] = {"Save", "Discard", "Cancel", "Save with a cancelled file dialog"};
    *os << c.caller << " / " << names[int(c.answer)];
}

class SaveQuestion : public WindowTest, public testing::WithParamInterface<QuestionCase>
{};

// Starts each case from a new project, which is modified and has no file, so the question must
// come and Save must open a file dialog. Afterwards the file on disk, the project and the window's
// visibility show whether the caller went on.
TEST_P(SaveQuestion, TheCallerGoesOnOnlyAfterASaveOrDiscard)
{
    const QuestionCase c = GetParam();
    newProject();
    ChipConfig *before = window().chipConfig();
    const QString saved = path("asked.zdc");
    // Written before any dialog is prepared. It is the file the Open case chooses, kept apart from
    // the name that answering Save writes to.
    const QString other = savedProject(QStringLiteral("other.zdc"));

    const QString caller = QString::fromLatin1(c.caller);
    // The caller's own dialogs come first (New, Open) or not at all.
    if (caller == QLatin1String("New"))
        zktest::answerNextItemDialog(label(views_catalogue::sixPart, "PADS6030"));
    if (caller == QLatin1String("Open"))
        zktest::answerNextFileDialog(other);
    // The save dialog is answered only once the question has come, after the caller's own dialogs.
    bool asked = false;
    // The handler runs while the caller's trigger or close call is blocked in the box, so the
    // reference to the local asked is still valid. The case and the path are copied.
    zktest::whenModalInherits("QMessageBox", [&asked, c, saved](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        asked = box->text() == question;
        // The save dialog opens only after the click below has closed the question, so its answer
        // must be ready before the click. For Discard and Cancel none is prepared, as no file
        // dialog should follow.
        if (c.answer == Answer::Save)
            zktest::answerNextFileDialog(saved);
        if (c.answer == Answer::SaveCancelled)
            zktest::rejectNextFileDialog();
        box->button(c.answer == Answer::Discard  ? QMessageBox::Discard
                    : c.answer == Answer::Cancel ? QMessageBox::Cancel
                                                 : QMessageBox::Save)
            ->click();
    });

    bool closed = false;
    if (caller == QLatin1String("Close"))
        trigger("&File", "&Close");
    else if (caller == QLatin1String("New"))
        trigger("&File", "&New...");
    else if (caller == QLatin1String("Open"))
        trigger("&File", "&Open...");
    else if (caller == QLatin1String("Quit")) {
        // The window has to be visible first, or the visibility check below could not tell a
        // refused close from an accepted one. close() returns false when the window refuses.
        window().show();
        closed = window().close();
    }
    settle();
    EXPECT_TRUE(asked);
    // Only a completed Save writes the file. A cancelled file dialog must leave nothing behind.
    EXPECT_EQ(QFile::exists(saved), c.answer == Answer::Save);

    // Quit is judged by the close result and the visibility alone and returns early, because the
    // checks further down are about which project is open.
    if (caller == QLatin1String("Quit")) {
        EXPECT_EQ(closed, c.goesOn);
        EXPECT_EQ(window().isVisible(), !c.goesOn);
        window().hide();
        // The accepted close quit the application outside its loop; a run of the loop clears that, or
        // every later dialog would return at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return;
    }
    // After Cancel or a cancelled save the very same project object must still be there and still
    // be modified, so that no work is lost.
    if (!c.goesOn) {
        EXPECT_EQ(window().chipConfig(), before);
        EXPECT_TRUE(window().isModified());
        return;
    }
    if (caller == QLatin1String("Close"))
        EXPECT_EQ(window().chipConfig(), nullptr);
    else if (caller == QLatin1String("New"))
        EXPECT_EQ(window().chipConfig()->getPart(), views_catalogue::part(views_catalogue::sixPart));
    else
        EXPECT_EQ(window().currentFileName(), other);
}

// Pairs four callers with four answers, giving 16 cases. Only Save and Discard let the caller go
// on. The caller names point to string literals, so the copied cases stay valid.
std::vector<QuestionCase> questionCases()
{
    std::vector<QuestionCase> cases;
    for (const char *caller : {"Close", "New", "Open", "Quit"}) {
        cases.push_back({caller, Answer::Save, true});
        cases.push_back({caller, Answer::Discard, true});
        cases.push_back({caller, Answer::Cancel, false});
        cases.push_back({caller, Answer::SaveCancelled, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Callers, SaveQuestion, testing::ValuesIn(questionCases()));

// A project file without some pin configurations

TEST_F(WindowTest, MissingPinConfigurationsAreAddedAndMarked)
{
    Part *part = views_catalogue::part(views_catalogue::fullPart);
    // Two kinds of pin are removed from the file: one that an enabled module uses and one that
    // USART0 leaves alone. A project must cope with the lack of either.
    PartPin *routed = views_catalogue::pin(part, "PA1"); // USART0's RX
    PartPin *idle = views_catalogue::pin(part, "PD0");
    QFile file(savedProject());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray lacking = app_test::withoutPinConfigs(
        file.readAll(), {QString::fromStdString(routed->getId()), QString::fromStdString(idle->getId())});
    file.close();
    ASSERT_FALSE(lacking.isEmpty());
    const QString lackingPath = path("lacking.zdc");
    QFile out(lackingPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lacking);
    out.close();
    // The loader leaves them out.
    {
        std::unique_ptr<ChipConfig> loaded(loadChipConfig(lackingPath));
        // The loader returns two configurations fewer than the part has pins. The full number
        // found after opening the same file through the menu is therefore the window's work and
        // not the loader's.
        EXPECT_EQ(loaded->getPinConfigs().size(), part->getPartPins().size() - 2);
    }

    zktest::answerNextFileDialog(lackingPath);
    trigger("&File", "&Open...");
    ChipConfig *project = window().chipConfig();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->getPinConfigs().size(), part->getPartPins().size());
    for (PartPin *pin : {routed, idle}) {
        PinConfig *config = project->getPinConfig(pin);
        EXPECT_EQ(config->getPinConfigState(), nullptr);
        // With the project as parent, the added configurations are deleted together with it, as Qt
        // deletes an object's children.
        EXPECT_EQ(config->parent(), project);
    }
    // Filling in the missing configurations changes the project compared with its file, so it
    // counts as modified straight after opening, and Close asks at the end of this test.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - lacking.zdc*"));

    // Opens the views that show pins while the two added configurations have a null state, then
    // forces a refresh. Each view must cope with pins that have no state.
    window().showPinConfig(routed);
    window().showPinConfig(idle);
    trigger("View", "Show pin config view");
    trigger("View", "Show matrix view");
    // Calls the private slot by name. Since no argument is passed, the slot without parameters is
    // chosen and not the signal of the same name.
    QMetaObject::invokeMethod(&window(), "styleColor");
    settle();
    EXPECT_NE(window().pinConfigDialog(routed), nullptr);
    EXPECT_NE(window().pinListDialog(), nullptr);
    EXPECT_NE(window().matrixDialog(), nullptr);

    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Discard);
    trigger("&File", "&Close");
    EXPECT_TRUE(box.shown);
}

// The project's dialogs

TEST_F(WindowTest, OnePinDialogPerPinUntilClose)
{
    newProject();
    Part *part = views_catalogue::part(views_catalogue::fullPart);
    PartPin *pin = views_catalogue::pin(part, "PA0");
    window().showPinConfig(pin);
    QPointer<PinConfigView> first = window().pinConfigDialog(pin);
    ASSERT_TRUE(first);
    // Hiding is not closing for good: the second showPinConfig call for this pin must bring the
    // same dialog back instead of making another.
    first->hide();
    window().showPinConfig(pin);
    EXPECT_EQ(window().pinConfigDialog(pin), first.data());
    EXPECT_TRUE(first->isVisible());
    // Without a parent these dialogs are not deleted by Qt along with the window's children, so
    // Close has to delete them itself. The module dialog below does have the window as its parent.
    EXPECT_EQ(window().findChildren<PinConfigView *>().size(), 0); // parentless
    Module *usart = views_catalogue::module(part, "USART0");
    window().showModuleConfig(usart);
    QPointer<ModuleConfigView> module = window().moduleConfigDialog(usart);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->parentWidget(), &window());
    trigger("View", "Show pin config view");
    QPointer<AllPinConfigView> pinList = window().pinListDialog();
    trigger("View", "Show matrix view");
    QPointer<MatrixView> matrix = window().matrixDialog();
    trigger("Output", "Generate C-code");
    QPointer<ReportView> code = window().codeViewer();
    trigger("Output", "Pin Configuration Report");
    QPointer<ReportView> report = window().reportViewer("Pin Configuration Report");
    ASSERT_TRUE(pinList && matrix && code && report);

    zktest::answerNextBox(anyBox(), QMessageBox::Discard);
    trigger("&File", "&Close");
    // The guarded pointers become null when their dialogs are destroyed. They are checked right
    // after Close with no settle in between, so the dialogs must be deleted directly and not left
    // to deleteLater.
    EXPECT_FALSE(first);
    EXPECT_FALSE(module);
    EXPECT_FALSE(pinList);
    EXPECT_FALSE(matrix);
    EXPECT_FALSE(code);
    EXPECT_FALSE(report);

    newProject();
    // The pin belongs to the catalogue's part and not to the closed project, so the same key is
    // used again. Close must have forgotten the old dialog for this to give a new one.
    window().showPinConfig(views_catalogue::pin(part, "PA0"));
    EXPECT_NE(window().pinConfigDialog(pin), nullptr);
}

TEST_F(WindowTest, MatrixAndPinListAreNewOnEveryUseAndReportsAreReused)
{
    newProject();
    trigger("View", "Show matrix view");
    QPointer<MatrixView> matrix = window().matrixDialog();
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->parent(), &window());
    trigger("View", "Show matrix view");
    // The replaced matrix view may still be waiting for its deferred deletion, so events are run
    // before the check that it is gone.
    settle();
    EXPECT_FALSE(matrix);
    EXPECT_NE(window().matrixDialog(), nullptr);

    trigger("View", "Show pin config view");
    QPointer<AllPinConfigView> first = window().pinListDialog();
    trigger("View", "Show pin config view");
    settle();
    EXPECT_FALSE(first);
    EXPECT_NE(window().pinListDialog(), nullptr);
    EXPECT_EQ(window().pinListDialog()->parent(), nullptr);

    trigger("Output", "Module Configuration Report");
    ReportView *report = window().reportViewer("Module Configuration Report");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), QStringLiteral("quillon Zovozado Module Configuration Report"));
    const QString before = plainText(report);
    // Changes the project without telling the window, so the new report text can come only from
    // the second use of the menu entry.
    window().chipConfig()->getModuleConfig("USART0")->setEnabled(true);
    trigger("Output", "Module Configuration Report");
    EXPECT_EQ(window().reportViewer("Module Configuration Report"), report);
    EXPECT_NE(plainText(report), before);
    // A single "Part: " line shows that the reused viewer was emptied before it was filled.
    // Appending would give two.
    EXPECT_EQ(plainText(report).count(QStringLiteral("Part: ")), 1);
    zktest::savePicture(report, QStringLiteral("main_window_module_report"));
}

// The refresh

// QObject::receivers, which is protected, through a pointer to the member.
struct ReceiverCount : QObject
{
    static int of(const QObject *object, const char *signal)
    {
        // Naming the protected member through the derived class is allowed, and the resulting
        // pointer has the type of a QObject member. It can therefore be called on an object that
        // is not a ReceiverCount.
        int (QObject::*count)(const char *) const = &ReceiverCount::receivers;
        return (object->*count)(signal);
    }
};

// Expects the text made by the SIGNAL macro, which is the form that QObject::receivers takes.
int receiversOf(const QObject *object, const char *signal) { return ReceiverCount::of(object, signal); }

TEST_F(WindowTest, EachChangeIsOneRefreshAndTheTitleChangesOnce)
{
    // QSignalSpy stores the arguments of each signal as variants, so the pointer type must be
    // registered under the name used in the signal.
    qRegisterMetaType<AllConnections *>("AllConnections*");
    window().openFile(savedProject());
    settle();
    QSignalSpy titles(&window(), &QWidget::windowTitleChanged);
    QSignalSpy refreshes(&window(), SIGNAL(styleColor(AllConnections *)));
    window().configChanged();
    window().configChanged();
    window().configChanged();
    // Still zero because the refreshes are posted and not run inside configChanged. After settle
    // there are three, so they are not merged into one.
    EXPECT_EQ(refreshes.count(), 0);
    settle();
    // Only the first change alters the title, from "board.zdc" to "board.zdc*". The next two set
    // the same text, for which Qt sends no signal.
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(refreshes.count(), 3);
}

TEST_F(WindowTest, AStateChosenInAPinDialogRefreshesEveryView)
{
    qRegisterMetaType<AllConnections *>("AllConnections*");
    newProject();
    // USART0's TX on PA0: an unused pin's dialog offers no state.
    window().chipConfig()->getModuleConfig("USART0")->setEnabled(true);
    window().configChanged();
    settle();
    Part *part = views_catalogue::part(views_catalogue::fullPart);
    window().showPinConfig(views_catalogue::pin(part, "PA0"));
    window().showPinConfig(views_catalogue::pin(part, "PA2"));
    trigger("View", "Show pin config view");
    trigger("View", "Show matrix view");
    trigger("Output", "Generate C-code");
    trigger("Output", "Pin Configuration Report");
    settle();
    const QString code = plainText(window().codeViewer());
    const QString report = plainText(window().reportViewer("Pin Configuration Report"));
    // Drawing, overview, pin list, matrix and the two pin dialogs.
    EXPECT_EQ(receiversOf(&window(), SIGNAL(styleColor(AllConnections *))), 6);

    QSignalSpy refreshes(&window(), SIGNAL(styleColor(AllConnections *)));
    PinConfigStateDropdown *dropdown = window().pinConfigDialog(views_catalogue::pin(part, "PA0"))->dropdown();
    ASSERT_NE(dropdown, nullptr);
    // Setting the index in code stands for the user's choice. The state must be in the project at
    // once, before the queued refresh, and must still be there after it.
    dropdown->setCurrentIndex(3);
    EXPECT_NE(window().chipConfig()->getPinConfig(views_catalogue::pin(part, "PA0"))->getPinConfigState(), nullptr);
    settle();
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_NE(window().chipConfig()->getPinConfig(views_catalogue::pin(part, "PA0"))->getPinConfigState(), nullptr);
    // Both texts were copied before the change, so equality here shows that the refresh leaves the
    // open viewers alone.
    EXPECT_EQ(plainText(window().codeViewer()), code);
    EXPECT_EQ(plainText(window().reportViewer("Pin Configuration Report")), report);
}

// The first zoom

double scaleOf(PackageView *view) { return view->graphicsView()->transform().m11(); }

// Finds the scale that zoomFit would choose and then puts the old transform back. The tests call
// this and scaleOf as arguments of one assertion, whose order of evaluation C++ leaves open, so
// measuring must not change the view.
double fittedScaleOf(PackageView *view)
{
    const QTransform kept = view->graphicsView()->transform();
    view->zoomFit();
    const double fitted = scaleOf(view);
    view->graphicsView()->setTransform(kept);
    return fitted;
}

TEST_F(WindowTest, FirstZoomIsSmallerForNewProjectsOffBga)
{
    // The fitted scale depends on the size of the view, so the window is shown to give it a real
    // layout.
    window().show();
    // The zoom is posted; once the layout has settled it is applied again to the final view size.
    const auto zoomAgain = [] {
        settle();
        QMetaObject::invokeMethod(&window(), "initialZoomPackage");
    };
    newProject();
    zoomAgain();
    PackageView *drawing = window().packageDrawing();
    ASSERT_NE(drawing, nullptr);
    // A new project on a part that is not BGA starts at nine tenths of the fitted scale: if
    // fitting gives 2.0, the first zoom is 1.8.
    EXPECT_NEAR(scaleOf(drawing), 0.9 * fittedScaleOf(drawing), 1e-9);
    zktest::savePicture(&window(), QStringLiteral("main_window_new_project"));

    // The first project is still modified, so New asks whether to drop it after the part has been
    // chosen.
    zktest::answerBoxWhenShown(anyBox(), QMessageBox::Discard);
    newProject(views_catalogue::bgaPart, "BGA16");
    zoomAgain();
    // The pointer is fetched again because the drawing belongs to the project that was just
    // replaced.
    drawing = window().packageDrawing();
    EXPECT_NEAR(scaleOf(drawing), fittedScaleOf(drawing), 1e-9);

    zktest::answerNextFileDialog(savedProject());
    zktest::answerBoxWhenShown(anyBox(), QMessageBox::Discard);
    trigger("&File", "&Open...");
    zoomAgain();
    drawing = window().packageDrawing();
    // This is the same part as in the first step, but opened from a file, and now the full fitted
    // scale is expected. Being new is therefore one of the conditions for the smaller zoom.
    EXPECT_NEAR(scaleOf(drawing), fittedScaleOf(drawing), 1e-9);
    window().hide();
}

// Code and reports

TEST_F(WindowTest, CodeViewerShowsTheGeneratedCodeAndIsRefilledOnlyOnUse)
{
    newProject();
    trigger("Output", "Generate C-code");
    ReportView *viewer = window().codeViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("quillon Zovozado C-code Output"));
    EXPECT_EQ(viewer->parent(), nullptr);
    // The viewer's text and the generated code go through the same local 8-bit conversion, so
    // characters outside ASCII do not make them differ.
    EXPECT_EQ(plainText(viewer), QString::fromLocal8Bit(window().generateCode()));
    const QString before = plainText(viewer);

    window().chipConfig()->getModuleConfig("USART0")->setEnabled(true);
    window().configChanged();
    settle();
    // The refresh after a change must not touch the viewer. The text changes only when the menu
    // entry is used again, which fills the same viewer instead of opening a second one.
    EXPECT_EQ(plainText(viewer), before);
    trigger("Output", "Generate C-code");
    EXPECT_EQ(window().codeViewer(), viewer);
    EXPECT_NE(plainText(viewer), before);
    EXPECT_EQ(plainText(viewer), QString::fromLocal8Bit(window().generateCode()));
}

// Throws from generateCode, which lets a test make code generation fail for a chosen module.
class FailingLogic : public CustomLogic
{
public:
    FailingLogic(CustomLogicDelegate *delegate, ModuleConfig *config) : CustomLogic(delegate, config) {}
    CCode *generateCode() override { throw util::IllegalStateException("no code for this module"); }
};

// Has the form setCustomLogicFactory expects. It gives only USART0 the failing logic and returns
// null for the other modules.
CustomLogic *failingLogics(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    return config->getModule()->getName() == "USART0" ? new FailingLogic(delegate, config) : nullptr;
}

TEST_F(WindowTest, AFailedGenerationShowsABoxAndKeepsTheViewer)
{
    newProject();
    trigger("Output", "Generate C-code");
    ReportView *viewer = window().codeViewer();
    const QString before = plainText(viewer);
    window().chipConfig()->getModuleConfig("USART0")->setEnabled(true);
    // The factory is a global setting, so the previous one is put back right after the trigger and
    // before the first assertion. A failed ASSERT leaves the test at once and would otherwise keep
    // the failing factory for later tests.
    const CustomLogicFactory previous = setCustomLogicFactory(failingLogics);
    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Ok);
    trigger("Output", "Generate C-code");
    setCustomLogicFactory(previous);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("The code could not be generated."));
    // The details consist of the exception's class name without its namespace, a colon and its
    // message.
    EXPECT_EQ(box.detailedText, QStringLiteral("IllegalStateException: no code for this module"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(window().codeViewer(), viewer);
    // The viewer was filled by a successful run before the failure, and it must keep that text
    // instead of being emptied or half filled.
    EXPECT_EQ(plainText(viewer), before);
}

// A report that writes a line, then fails when told to.
class ThrowingReport : public ChipConfigReportGenerator
{
public:
    std::string title() const override { return "Throwing Report"; }
    bool isHtml() const override { return true; }
    std::string fileName() const override { return "Throwing.html"; }
    void generate(QTextCursor &cursor, ChipConfig *, ReportWriter &) override
    {
        // The text is inserted and the pass counted before the failure, so a failed run leaves a
        // half-written report behind. A viewer that shows such text gives away that it was filled
        // too early.
        cursor.insertText(QStringLiteral("pass %1").arg(++m_passes));
        if (m_fail)
            throw util::IllegalStateException("report refused");
    }
    bool m_fail = false;
    int m_passes = 0;
};

TEST_F(WindowTest, AFailedReportShowsABoxAndNoHalfReport)
{
    newProject();
    ThrowingReport generator;
    // Declared after the generator and so destroyed before it, which keeps the pointer it holds
    // valid for its whole life.
    ReportAction action(&generator);
    // A connection by name is checked only at run time, and the slot is private, so the result is
    // asserted. Without it the triggers below would do nothing.
    ASSERT_TRUE(QObject::connect(&action, SIGNAL(triggered(ChipConfigReportGenerator &)), &window(),
                                 SLOT(showReport(ChipConfigReportGenerator &))));
    // Failing first: no viewer opens.
    generator.m_fail = true;
    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Ok);
    action.trigger();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("The report could not be generated."));
    EXPECT_EQ(box.detailedText, QStringLiteral("IllegalStateException: report refused"));
    EXPECT_EQ(window().reportViewer("Throwing Report"), nullptr);

    generator.m_fail = false;
    action.trigger();
    ReportView *viewer = window().reportViewer("Throwing Report");
    ASSERT_NE(viewer, nullptr);
    // The failed first run already counted as pass 1, so the first successful one writes "pass 2".
    // The exact match also shows that nothing of the failed run is left in the text.
    EXPECT_EQ(plainText(viewer), QStringLiteral("pass 2"));
    // Failing on a refill: the viewer keeps its text.
    generator.m_fail = true;
    zktest::answerNextBox(anyBox(), QMessageBox::Ok);
    action.trigger();
    EXPECT_EQ(window().reportViewer("Throwing Report"), viewer);
    // The third run wrote "pass 3" before it failed, and none of that may reach the open viewer.
    EXPECT_EQ(plainText(viewer), QStringLiteral("pass 2"));
    // The loop still runs.
    bool ran = false;
    // A zero timer fires on the next round of event handling, so it shows that events are still
    // processed after the exceptions.
    QTimer::singleShot(0, [&ran] { ran = true; });
    settle();
    EXPECT_TRUE(ran);
}

// Quitting

TEST_F(WindowTest, DiscardAtQuitEndsTheLoopWithDialogsOpen)
{
    newProject();
    window().show();
    window().showPinConfig(views_catalogue::pin(views_catalogue::part(views_catalogue::fullPart), "PA0"));
    trigger("View", "Show pin config view");
    zktest::SeenBox box;
    zktest::answerBoxWhenShown(&box, QMessageBox::Discard);
    // Quit is triggered from inside the loop because there must be a running loop for it to end.
    // The call blocks in the question until the prepared answer discards the project.
    QTimer::singleShot(0, [] { trigger("&File", "Quit"); });
    QTimer guard;
    guard.setSingleShot(true);
    // Stops the loop with code 2 after ten seconds, so a Quit that fails to end it shows up as a
    // failed comparison with 0 rather than a hanging test run.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    // The pin dialog and the pin list have no parent and are open when Quit is chosen. The loop
    // must still end with code 0 and not wait for them to be closed by hand.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(box.shown);
    EXPECT_FALSE(window().isVisible());
}

} // namespace
