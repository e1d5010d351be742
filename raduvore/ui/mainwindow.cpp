/*
 * Runs the main window around one open project: its menus, its package and module views, its
 * dialogs and its file commands. The project changes hands in setChipConfig, which closes the
 * dialogs of the former project, deletes it and builds the central views for the next. Edits
 * reported to configChanged mark the project modified and queue a refresh, in which styleColor
 * takes one snapshot of the connections and sends it to the connected views. Dialogs are held
 * through guarded pointers that turn null when a dialog is deleted, so lookups test both the entry
 * and the pointer. Commands that replace the project from the menu go through closeConfig, which
 * may refuse when there are unsaved changes.
 */
#include "raduvore/ui/mainwindow.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"
#include "raduvore/reports/moduleconfigurationreportgenerator.h"
#include "raduvore/reports/pinconfigurationreportgenerator.h"
#include "raduvore/reports/reportview.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/configuratorabout.h"
#include "raduvore/ui/matrixview.h"
#include "raduvore/ui/moduleconfigview.h"
#include "raduvore/ui/moduleoverview.h"
#include "raduvore/ui/packageview.h"
#include "raduvore/ui/pinconfigview.h"
#include "util/alphanum.h"
#include "util/displaytext.h"
#include "util/exceptions.h"
#include "util/screenfit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace chip_config {

namespace {

// The suffix here is the one askSaveFileName appends.
const char projectFilter[] = "quillon Zovozado Config Files (*.zdc)";

// Latin-1 maps each byte to one character, so newConfig can turn a chosen label back into the same
// bytes with toLatin1.
QString fromText(const std::string &text) { return QString::fromLatin1(text.data(), int(text.size())); }

// Schedules the dialog for deletion after hiding it; null stays null.
template<typename Dialog>
void discard(QPointer<Dialog> &dialog)
{
    // deleteLater keeps the object alive until its deferred deletion is handled, so a handler of
    // the dialog that is still running can return. Hiding takes it off the screen at once.
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    // Cleared now and not at the deletion, so that lookups no longer find a dialog that is on its
    // way out.
    dialog = nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_lastDirectoryPath(QDir::homePath())
{
    setWindowTitle(m_appName);
    // The order matters: the tool bar reuses actions made by createMenus, and setChipConfig then
    // disables the project actions that both have registered.
    createMenus();
    createToolBars();
    setChipConfig(nullptr);
    applyStyleSheet();
    // Last, so that a window that fails to build is never the registered one.
    registerInstance(this);
}

MainWindow::~MainWindow()
{
    // Queues the dialogs for deletion and deletes the project while the window's members still
    // exist. The posted deletions are then carried out here, without waiting for an event loop
    // that may have ended.
    setChipConfig(nullptr);
    // No dialog of the project may outlive the window it reports to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    unregisterInstance(this);
}

// The window owns the project it is given and deletes it when another one or null takes its place.
// Null means no open project: the project actions are disabled and the central widget is removed.
void MainWindow::setChipConfig(ChipConfig *chipConfig)
{
    // Clearing the focus makes the focused widget handle its focus-out event while the former
    // project still exists.
    if (m_config != chipConfig)
        releaseDialogFocus();
    // The old views and dialogs go before the project they show.
    if (m_config && m_config != chipConfig) {
        // Dialogs waiting for their deletion are still connected. Without this they would receive
        // the snapshot that createViews sends for the new project. The null arguments drop every
        // receiver of the signal, whichever connect syntax was used.
        disconnect(this, qOverload<AllConnections *>(&MainWindow::styleColor), nullptr, nullptr);
        closeAllViews();
    }
    delete m_config;
    m_config = chipConfig;
    for (QAction *action : m_configActions)
        action->setEnabled(m_config != nullptr);
    createViews();
}

// Takes the keyboard focus away when it lies in this window or in one of the project's dialogs;
// focus elsewhere in the application stays where it is.
void MainWindow::releaseDialogFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QWidget *window = focus->window();
    // A dialog that is not open gives null here, which cannot match, as window() of an existing
    // widget is not null.
    bool projectDialog = window == matrixDialog() || window == pinListDialog() || window == codeViewer();
    for (const auto &entry : m_pinConfigViews)
        projectDialog = projectDialog || window == entry.second;
    for (const auto &entry : m_moduleConfigViews)
        projectDialog = projectDialog || window == entry.second;
    for (const auto &entry : m_reportViews)
        projectDialog = projectDialog || window == entry.second;
    // isAncestorOf does not look across window borders, so even dialogs that are children of this
    // window need the comparisons above.
    if (projectDialog || isAncestorOf(focus))
        focus->clearFocus();
}

// An empty name means that no file belongs to the project. The last directory is kept then, so the
// next file dialog still starts where the user worked before. The title is not touched here;
// setClean or setModified follows for that.
void MainWindow::setCurrentFile(const QString &fileName)
{
    if (!fileName.isEmpty())
        m_lastDirectoryPath = QFileInfo(fileName).path();
    m_currentFile = fileName;
}

// Returns false when the user cancels, with the current file unchanged. On success the name is
// stored but nothing is written yet; saveConfig does that.
bool MainWindow::askSaveFileName()
{
    const QString start = m_currentFile.isEmpty() ? m_lastDirectoryPath : m_currentFile;
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chip Config"), start,
                                                    QString::fromLatin1(projectFilter));
    if (fileName.isEmpty())
        return false;
    // Without the suffix the file would not show in the Open dialog's filter.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".zdc");
    // The name "board" has become "board.zdc" by now, while "board.txt" is kept as it was typed.
    setCurrentFile(fileName);
    return true;
}

// With a file the title is the application name, " - " and the file name without its folder, plus
// a star while there are unsaved changes. Without a file it is the application name alone,
// modified or not.
void MainWindow::updateWindowTitle()
{
    const QString shownName = QFileInfo(m_currentFile).fileName();
    if (shownName.isEmpty())
        setWindowTitle(m_appName);
    else
        setWindowTitle(m_appName + QStringLiteral(" - ") + shownName + (m_modified ? QStringLiteral("*") : QString()));
}

void MainWindow::setModified()
{
    // The title can change only with the first edit after setClean, so further edits have nothing
    // to do here.
    if (m_modified)
        return;
    m_modified = true;
    updateWindowTitle();
}

// Refreshes the title even if the flag was already false, because callers may just have changed
// the file name.
void MainWindow::setClean()
{
    m_modified = false;
    updateWindowTitle();
}

void MainWindow::configChanged()
{
    setModified();
    // Queued, so the code that made the change finishes before the views are refreshed. Each call
    // queues its own refresh.
    QTimer::singleShot(0, this, qOverload<>(&MainWindow::styleColor));
}

void MainWindow::styleColor()
{
    // A refresh queued by configChanged can arrive after the project was closed.
    if (!m_config)
        return;
    // One snapshot serves all receivers, so they agree with each other. It ends with this
    // function: a receiver must take what it needs during the signal and must not keep the
    // pointer.
    AllConnections connections(m_config);
    Q_EMIT styleColor(&connections);
}

void MainWindow::showPinConfig(PartPin *pin)
{
    auto found = m_pinConfigViews.find(pin);
    // An entry may outlive its dialog, in which case its pointer is null and a new dialog takes
    // over the entry below.
    if (found != m_pinConfigViews.end() && found->second) {
        found->second->showAndRaise();
        return;
    }
    if (!m_config)
        return;
    // Created without a parent, so it is a window of its own; closeAllViews is what removes it
    // along with the project.
    auto *view = new PinConfigView(this, m_config->getPinConfig(pin), nullptr);
    // This form of connect is matched by text at run time, so the signature has to be spelled the
    // same way for signal and slot.
    connect(this, SIGNAL(styleColor(AllConnections *)), view, SLOT(styleColor(AllConnections *)));
    m_pinConfigViews[pin] = view;
    view->showAndRaise();
}

void MainWindow::showModuleConfig(Module *module)
{
    auto found = m_moduleConfigViews.find(module);
    if (found != m_moduleConfigViews.end() && found->second) {
        found->second->showAndRaise();
        return;
    }
    if (!m_config)
        return;
    // Unlike a pin dialog, this one is a child of the window, and it is not connected to the
    // connection snapshots here.
    auto *view = new ModuleConfigView(this, m_config->getModuleConfig(module), this);
    m_moduleConfigViews[module] = view;
    view->showAndRaise();
}

namespace {

// The module boxes in a list that scrolls down when the window is not tall enough for all of them,
// so that a part with many modules does not make the window taller than the screen. The list is as
// wide as the boxes ask for, with room for the scroll bar, which takes its width from the list.
class BoxList : public QScrollArea
{
public:
    BoxList(ModuleOverview *overview, QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // The boxes stretch with the list instead of staying at the size they had when they were
        // put in.
        setWidgetResizable(true);
        setWidget(overview);
        // The window's background shows between the boxes, as without the list.
        viewport()->setAutoFillBackground(false);
        // Has to follow setWidget, which switches the background filling of its widget on.
        overview->setAutoFillBackground(false);
        overview->installEventFilter(this);
    }

    QSize sizeHint() const override { return QSize(listWidth(), QScrollArea::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(listWidth(), QScrollArea::minimumSizeHint().height()); }

protected:
    // The boxes change their size with their style and state texts: the list follows.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The list's own hint is derived from the boxes, so the surrounding layout must be told to
        // ask for it again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // Boxes asking for 180 pixels and a scroll bar of 16 give 196, since the frame is switched off
    // and adds nothing. The bar's room is reserved even while no bar is shown, so the width does
    // not jump when it appears.
    int listWidth() const
    {
        return widget()->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
               2 * frameWidth();
    }
};

} // namespace

// Builds the central widget for the open project or, without one, removes it. m_packageView is set
// exactly when there is a project, which lets the package commands test that pointer alone.
void MainWindow::createViews()
{
    if (m_config) {
        m_moduleOverview = new ModuleOverview(this, this);
        connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), m_moduleOverview,
                &ModuleOverview::styleColor);
        m_packageView = new PackageView(this, this);
        connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), m_packageView, &PackageView::styleColor);
        auto *central = new QWidget(this);
        auto *layout = new QHBoxLayout(central);
        layout->setSpacing(0);
        // The list wraps the overview and becomes its parent, so the overview goes when the
        // central widget does.
        layout->addWidget(new BoxList(m_moduleOverview, central), 0);
        layout->addWidget(m_packageView, 0);
        setCentralWidget(central);
        // The views are connected by now, so this gives them their first snapshot.
        styleColor();
        // Queued, so the zoom is worked out after control is back in the event loop and not while
        // the views are still being put together.
        QTimer::singleShot(0, this, &MainWindow::initialZoomPackage);
    } else {
        // The views belong to the central widget, which setCentralWidget gives up for deletion;
        // the pointers must not outlast them.
        m_moduleOverview = nullptr;
        m_packageView = nullptr;
        setCentralWidget(nullptr);
        closeAllViews();
    }
}

// Hides the dialogs at once and leaves their deletion to the event loop. The maps are emptied as
// well, because their keys point into the part of the project that is going away or name its
// reports.
void MainWindow::closeAllViews()
{
    for (auto &entry : m_pinConfigViews)
        discard(entry.second);
    m_pinConfigViews.clear();
    for (auto &entry : m_moduleConfigViews)
        discard(entry.second);
    m_moduleConfigViews.clear();
    for (auto &entry : m_reportViews)
        discard(entry.second);
    m_reportViews.clear();
    discard(m_codeView);
    discard(m_matrixView);
    discard(m_allPinConfigView);
}

MatrixView *MainWindow::matrixDialog() const { return m_matrixView; }

AllPinConfigView *MainWindow::pinListDialog() const { return m_allPinConfigView; }

ReportView *MainWindow::codeViewer() const { return m_codeView; }

// Gives null both for a title that was never shown and for a viewer deleted since. The lookups for
// pin and module dialogs below work the same way.
ReportView *MainWindow::reportViewer(const std::string &title) const
{
    auto found = m_reportViews.find(title);
    return found == m_reportViews.end() ? nullptr : found->second.data();
}

PinConfigView *MainWindow::pinConfigDialog(PartPin *pin) const
{
    auto found = m_pinConfigViews.find(pin);
    return found == m_pinConfigViews.end() ? nullptr : found->second.data();
}

ModuleConfigView *MainWindow::moduleConfigDialog(Module *module) const
{
    auto found = m_moduleConfigViews.find(module);
    return found == m_moduleConfigViews.end() ? nullptr : found->second.data();
}

void MainWindow::initialZoomPackage()
{
    // The call was queued by createViews, and the project may have been closed in between.
    if (!m_packageView)
        return;
    m_packageView->zoomFit();
    // A project from newConfig is already marked modified when this queued call runs, and so is a
    // file that was completed or reset while it was opened. For those, unless the package is a
    // BGA, the fitted view is zoomed by a further 0.9.
    if (m_modified && !m_config->getPart()->getPackage()->isBga())
        m_packageView->zoom(0.9);
}

void MainWindow::doTurn()
{
    if (m_packageView)
        m_packageView->doTurn();
}

void MainWindow::print()
{
    if (m_packageView)
        m_packageView->print();
}

void MainWindow::exportPdf()
{
    if (m_packageView)
        m_packageView->exportPdf();
}

void MainWindow::zoomIn()
{
    if (m_packageView)
        m_packageView->zoomIn();
}

void MainWindow::zoomFit()
{
    if (m_packageView)
        m_packageView->zoomFit();
}

void MainWindow::zoomOut()
{
    if (m_packageView)
        m_packageView->zoomOut();
}

// Replaces an open matrix by a new one instead of raising it, unlike the pin and module dialogs,
// which are reused.
void MainWindow::showMatrixView()
{
    discard(m_matrixView);
    m_matrixView = new MatrixView(this, this);
    connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), m_matrixView.data(), &MatrixView::styleColor);
    m_matrixView->show();
    // Centred over the window, a tall matrix may reach past the screen's edge.
    util::keepOnScreen(m_matrixView);
    m_matrixView->raise();
    m_matrixView->activateWindow();
}

void MainWindow::showAllPinConfigView()
{
    discard(m_allPinConfigView);
    // The list reads the connections in its constructor, so it is filled before it is connected
    // for later snapshots. Without a parent it does not have to stay in front of the main window.
    m_allPinConfigView = new AllPinConfigView(this, nullptr);
    connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), m_allPinConfigView.data(),
            &AllPinConfigView::styleColor);
    m_allPinConfigView->show();
    m_allPinConfigView->raise();
    m_allPinConfigView->activateWindow();
}

// Writes the report into the document, replacing what it holds, and returns false after telling
// the user about a failure. An open project is required; presentReport checks that.
bool MainWindow::fillReport(QTextDocument *document, ChipConfigReportGenerator &generator)
{
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (!document->isEmpty()) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    }
    try {
        generator.generate(cursor, m_config, m_reportWriter);
    } catch (const std::exception &e) {
        // The block has to be closed first, so that undo takes back the removal and the partly
        // written report together.
        cursor.endEditBlock();
        // The whole refill is one edit block: undoing it brings the previous report back.
        if (document->isUndoRedoEnabled())
            document->undo();
        showError(QStringLiteral("The report could not be generated."), QString::fromLocal8Bit(e.what()));
        return false;
    }
    cursor.endEditBlock();
    return true;
}

// The menu action has no use for the result; the stress test calls presentReport directly and
// stops on false.
void MainWindow::showReport(ChipConfigReportGenerator &generator) { presentReport(generator); }

bool MainWindow::presentReport(ChipConfigReportGenerator &generator)
{
    if (!m_config)
        return false;
    // The title is the key of the open viewers, so two generators with the same title would share
    // one.
    const std::string title = generator.title();
    auto found = m_reportViews.find(title);
    if (found != m_reportViews.end() && found->second) {
        ReportView *view = found->second;
        // Finds the document because it was made a child of the viewer when that was created, as
        // further down. Refilling it keeps the open window with its place and size.
        if (!fillReport(view->findChild<QTextDocument *>(), generator))
            return false;
        view->show();
        view->activateWindow();
        return true;
    }
    auto *document = new QTextDocument;
    if (!fillReport(document, generator)) {
        // No viewer has taken the document yet, so it has to be deleted here.
        delete document;
        return false;
    }
    auto *view = new ReportView(this, title, generator.isHtml(), generator.fileName(), document, nullptr);
    // The viewer only borrows its document; as its child the document goes with it.
    document->setParent(view);
    m_reportViews[title] = view;
    view->show();
    return true;
}

void MainWindow::showCode() { presentCode(); }

// Returns whether the code is shown. The text is generated before a viewer is touched, so after a
// failure an open viewer still shows the former code.
bool MainWindow::presentCode()
{
    if (!m_config)
        return false;
    QString text;
    try {
        text = QString::fromLocal8Bit(generateCode());
    } catch (const std::exception &e) {
        showError(QStringLiteral("The code could not be generated."), QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (m_codeView) {
        // Relies on the document being a child of the viewer, which the setParent call below
        // arranges.
        m_codeView->findChild<QTextDocument *>()->setPlainText(text);
        m_codeView->show();
        m_codeView->activateWindow();
        return true;
    }
    auto *document = new QTextDocument;
    document->setPlainText(text);
    m_codeView = new ReportView(this, "C-code Output", false, "startup.c", document, nullptr);
    document->setParent(m_codeView);
    m_codeView->show();
    return true;
}

void MainWindow::about() { showConfiguratorAbout(); }

// Registers an action that needs an open project; setChipConfig switches the registered ones on
// and off together. New, Open and Quit are left out, so they work in an empty window. An action
// registered later keeps its own state until the next setChipConfig call.
QAction *MainWindow::addProjectAction(QAction *action)
{
    m_configActions.append(action);
    return action;
}

void MainWindow::createMenus()
{
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_newAct = new QAction(QIcon(QStringLiteral(":/res/filenew.png")), QStringLiteral("&New..."), this);
    m_newAct->setShortcuts(QKeySequence::New);
    m_newAct->setStatusTip(QStringLiteral("Create a new configuration"));
    connect(m_newAct, &QAction::triggered, this, &MainWindow::newConfig);
    m_fileMenu->addAction(m_newAct);

    m_openAct = new QAction(QIcon(QStringLiteral(":/res/fileopen.png")), QStringLiteral("&Open..."), this);
    m_openAct->setShortcuts(QKeySequence::Open);
    m_openAct->setStatusTip(QStringLiteral("Open a previously saved configuration"));
    connect(m_openAct, &QAction::triggered, this, &MainWindow::openConfig);
    m_fileMenu->addAction(m_openAct);

    m_saveAct =
        addProjectAction(new QAction(QIcon(QStringLiteral(":/res/filesave.png")), QStringLiteral("&Save"), this));
    m_saveAct->setShortcuts(QKeySequence::Save);
    m_saveAct->setStatusTip(QStringLiteral("Save the current configuration"));
    connect(m_saveAct, &QAction::triggered, this, &MainWindow::saveConfig);
    m_fileMenu->addAction(m_saveAct);

    m_saveAsAct = addProjectAction(new QAction(QStringLiteral("Save As..."), this));
    m_saveAsAct->setStatusTip(QStringLiteral("Save the current configuration with a new file name"));
    connect(m_saveAsAct, &QAction::triggered, this, &MainWindow::saveConfigAs);
    m_fileMenu->addAction(m_saveAsAct);

    m_closeAct = addProjectAction(new QAction(QStringLiteral("&Close"), this));
    m_closeAct->setShortcuts(QKeySequence::Close);
    m_closeAct->setStatusTip(QStringLiteral("Close currently open configuration"));
    connect(m_closeAct, &QAction::triggered, this, &MainWindow::closeConfig);
    m_fileMenu->addAction(m_closeAct);

    m_quitAct = new QAction(QStringLiteral("Quit"), this);
    m_quitAct->setStatusTip(QStringLiteral("Quit the program"));
    // Goes through close() and so through closeEvent, which asks about unsaved changes.
    connect(m_quitAct, &QAction::triggered, this, &QWidget::close);
    m_fileMenu->addAction(m_quitAct);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("View"));
    m_matrixViewAct = addProjectAction(new QAction(QStringLiteral("Show matrix view"), this));
    m_matrixViewAct->setStatusTip(QStringLiteral("Show matrix pinout view"));
    connect(m_matrixViewAct, &QAction::triggered, this, &MainWindow::showMatrixView);
    m_viewMenu->addAction(m_matrixViewAct);

    m_pinConfigViewAct = addProjectAction(new QAction(QStringLiteral("Show pin config view"), this));
    m_pinConfigViewAct->setStatusTip(QStringLiteral("Show pin config view"));
    connect(m_pinConfigViewAct, &QAction::triggered, this, &MainWindow::showAllPinConfigView);
    m_viewMenu->addAction(m_pinConfigViewAct);

    m_outputMenu = menuBar()->addMenu(QStringLiteral("Output"));
    // The window owns the generators and the actions hold plain pointers to them, so a generator
    // must stay alive as long as its action can be triggered.
    m_moduleReportGenerator = std::make_unique<ModuleConfigurationReportGenerator>();
    m_moduleReportAct = new ReportAction(m_moduleReportGenerator.get(), this);
    addProjectAction(m_moduleReportAct);
    connect(m_moduleReportAct, &ReportAction::triggered, this, &MainWindow::showReport);
    m_outputMenu->addAction(m_moduleReportAct);

    m_pinReportGenerator = std::make_unique<PinConfigurationReportGenerator>();
    m_pinReportAct = new ReportAction(m_pinReportGenerator.get(), this);
    addProjectAction(m_pinReportAct);
    connect(m_pinReportAct, &ReportAction::triggered, this, &MainWindow::showReport);
    m_outputMenu->addAction(m_pinReportAct);

    m_codeAct =
        addProjectAction(new QAction(QIcon(QStringLiteral(":/res/zkp4.png")), QStringLiteral("Generate C-code"), this));
    m_codeAct->setStatusTip(QStringLiteral("Create C code to configure device"));
    connect(m_codeAct, &QAction::triggered, this, &MainWindow::showCode);
    m_outputMenu->addAction(m_codeAct);

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    m_helpMenu->addAction(QStringLiteral("&About quillon Zovozado"), this, &MainWindow::about);
}

void MainWindow::createToolBars()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setMovable(false);
    m_toolBar->addAction(m_newAct);
    m_toolBar->addAction(m_openAct);
    m_toolBar->addAction(m_saveAct);
    m_toolBar->addSeparator();

    // Creates a project action, connects it and appends its button, so the order of the calls
    // below is the order of the buttons.
    const auto toolAction = [this](const char *icon, const char *text, void (MainWindow::*slot)()) {
        auto *action = addProjectAction(new QAction(QIcon(QString::fromLatin1(icon)), QString::fromLatin1(text), this));
        connect(action, &QAction::triggered, this, slot);
        m_toolBar->addAction(action);
        return action;
    };
    m_turnAct = toolAction(":/res/turn.png", "Switch between Top or Bottom package view", &MainWindow::doTurn);
    m_toolBar->addSeparator();
    m_printAct = toolAction(":/res/fileprint.png", "Print package view", &MainWindow::print);
    m_pdfAct = toolAction(":/res/exportpdf.png", "Export package view as PDF", &MainWindow::exportPdf);
    m_toolBar->addSeparator();
    m_zoomInAct = toolAction(":/res/zkp3.png", "Zoom in", &MainWindow::zoomIn);
    m_zoomInAct->setShortcut(QKeySequence(tr("Ctrl++")));
    m_zoomFitAct = toolAction(":/res/zkp3_2.png", "Zoom fit", &MainWindow::zoomFit);
    m_zoomFitAct->setShortcut(QKeySequence(tr("Ctrl+0")));
    m_zoomOutAct = toolAction(":/res/zkp3_1.png", "Zoom out", &MainWindow::zoomOut);
    m_zoomOutAct->setShortcut(QKeySequence(tr("Ctrl+-")));
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_codeAct);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void MainWindow::applyStyleSheet()
{
    // The selectors restrict the gradient and the logo to the main window; dialogs that are its
    // children inherit the style sheet but do not match them.
    setStyleSheet(QStringLiteral(
        "QMainWindow {background-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #38ACEC, stop: 1 "
        "#FFFFFF); background-image: url(:/res/logo.png); background-repeat: no-repeat; background-position: "
        "center; }QToolBar {background-color: #F8F8F8;}"));
}

ChipConfig *MainWindow::chipConfig() { return m_config; }

QString MainWindow::lastDirectory() { return m_lastDirectoryPath; }

void MainWindow::setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }

void MainWindow::showError(QString text, QString detailedText)
{
    showMessage(QMessageBox::Critical, text, detailedText);
}

void MainWindow::showMessage(int icon, const QString &text, const QString &detailedText)
{
    // The texts quote what they report cut already; a bound on the whole keeps any message quick to lay out.
    const QString shownText = util::cutText(text, maxMessageCharacters);
    const QString shownDetails = util::cutText(detailedText, maxMessageCharacters);
    // With a sink set no box is opened, so the call returns without waiting for a user. The icon
    // is not passed on, so the sink cannot tell a warning from an error.
    if (m_errorSink) {
        m_errorSink(shownText, shownDetails);
        return;
    }
    QMessageBox box(QMessageBox::Icon(icon), m_appName, shownText);
    box.setDetailedText(shownDetails);
    box.exec();
}

void MainWindow::newConfig()
{
    const Storage *storage = Storage::getGlobal();
    std::vector<std::string> labels;
    for (const Part *part : storage->getParts())
        labels.push_back(partLabel(part));
    std::sort(labels.begin(), labels.end(), util::alphanumLess);
    QStringList items;
    for (const std::string &label : labels)
        items.append(fromText(label));
    bool chosen = false;
    const QString item = QInputDialog::getItem(this, QStringLiteral("New configuration"),
                                               QStringLiteral("Part number:"), items, 0, false, &chosen);
    // The part is chosen first, so cancelling the choice leaves the open project alone.
    // closeConfig may still refuse, and then nothing changes either.
    if (!chosen || !closeConfig())
        return;
    const std::string label = item.toLatin1().toStdString();
    // The dialog returns text only, so the part is found again by building the labels a second
    // time. Of parts with equal labels the first one is taken.
    for (Part *part : storage->getParts()) {
        if (partLabel(part) == label) {
            setChipConfig(new ChipConfig("MyName", part));
            setCurrentFile(QString());
            // Marked modified before any edit, so that closing the window offers to save it. With
            // the empty file name, the first save asks where to store it.
            setModified();
            return;
        }
    }
}

void MainWindow::openConfig()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("Open Chip Config"), m_lastDirectoryPath,
                                                          QString::fromLatin1(projectFilter));
    // The open project is closed after a file has been chosen, so cancelling the file dialog keeps
    // it.
    if (fileName.isEmpty() || !closeConfig())
        return;
    openFile(fileName);
}

void MainWindow::saveConfig()
{
    if (m_currentFile.isEmpty() && !askSaveFileName())
        return;
    try {
        saveChipConfig(m_currentFile, m_config);
        // Reached only when the write did not throw. maybeSave relies on this: a project still
        // marked modified after saveConfig was not saved.
        setClean();
    } catch (const util::IOException &e) {
        showError(QStringLiteral("The document could not be saved."), QString::fromLocal8Bit(e.what()));
    }
}

void MainWindow::saveConfigAs()
{
    if (askSaveFileName())
        saveConfig();
}

// Returns whether the caller may go on and drop the project: true when there is nothing to save,
// when the save worked or when the user discards the changes.
bool MainWindow::maybeSave()
{
    if (!m_modified)
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, m_appName, QStringLiteral("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        saveConfig();
        // The user may have cancelled the file dialog or the write may have failed. Both leave the
        // flag set, so the result is false and the project stays open.
        return !m_modified;
    }
    return answer == QMessageBox::Discard;
}

// Returns false when the user keeps the project, and callers must then stop. After true there is
// no project, no current file and no modified mark.
bool MainWindow::closeConfig()
{
    if (!maybeSave())
        return false;
    setChipConfig(nullptr);
    setCurrentFile(QString());
    setClean();
    // Lets the deferred deletions run now, so the old dialogs are gone before the caller builds
    // the next project.
    processEvents();
    return true;
}

void MainWindow::processEvents()
{
    QCoreApplication::processEvents();
    // processEvents leaves deferred deletions to an event loop that may not be reached for some
    // time, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QCoreApplication::flush();
    QT_WARNING_POP
}

// Gives each pin of the part that has no configuration a new one and returns how many were added.
// For a part with 80 pins of which 78 are configured, it returns 2.
int MainWindow::addMissingPinConfigs(ChipConfig *chipConfig)
{
    std::set<const PartPin *> configured;
    for (const PinConfig *pinConfig : chipConfig->getPinConfigs())
        configured.insert(pinConfig->getPartPin());
    int added = 0;
    for (PartPin *partPin : chipConfig->getPart()->getPartPins()) {
        if (configured.count(partPin))
            continue;
        chipConfig->addPinConfig(new PinConfig(partPin, chipConfig));
        ++added;
    }
    return added;
}

void MainWindow::openFile(const QString &fileName)
{
    try {
        std::string resetNote;
        // Loaded into a local first, so a file that cannot be read leaves the window's project as
        // it is. The callback brings out the note about settings that were reset during loading.
        ChipConfig *loaded =
            loadChipConfig(fileName, [&resetNote](ChipConfig &read) { resetNote = checkStoredSettings(read); });
        // Files may lack the configurations of some pins; every view needs one per pin.
        const bool completed = addMissingPinConfigs(loaded) > 0;
        setChipConfig(loaded);
        setCurrentFile(fileName);
        // The file name is set before this, so the title shows it. The modified mark comes last,
        // since setClean would remove it.
        setClean();
        // What is in memory now differs from the file, so closing has to offer to save it.
        if (completed || !resetNote.empty())
            setModified();
        if (!resetNote.empty())
            showMessage(QMessageBox::Warning, QStringLiteral("Some settings of the document were reset."),
                        QString::fromLatin1(resetNote.data(), int(resetNote.size())));
    } catch (const util::IOException &e) {
        showError(QStringLiteral("The document could not be opened."), QString::fromLocal8Bit(e.what()));
    }
}

// Replaces the project without asking about unsaved changes and leaves the file name and the
// modified mark as they are.
void MainWindow::newConfigForPart(Part *part) { setChipConfig(new ChipConfig("MyName", part)); }

// A part X100 in package BGA120 gives "X100 (BGA120)". newConfig uses the label both for its list
// and to find the chosen part again.
std::string MainWindow::partLabel(const Part *part)
{
    return part->getName() + " (" + part->getPackage()->getName() + ")";
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (maybeSave()) {
        event->accept();
        // Pin dialogs, report viewers and the pin list have no parent window, so an open one would
        // keep the application running after the main window has closed.
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

// Requires an open project, which presentCode checks. Exceptions from the generator are passed on
// for the caller to report.
QByteArray MainWindow::generateCode()
{
    const InitCodeGenerator generator;
    const CCode *root = generator.generate(m_config);
    std::ostringstream text;
    root->print(text, -1);
    // Kept in a variable so that the buffer is still there while QByteArray copies it; the
    // explicit size makes the copy independent of a terminating zero.
    const std::string printed = text.str();
    return QByteArray(printed.data(), int(printed.size()));
}

// Requires an open project. Without setLocationsAndSignals the modules are just switched on and
// keep their locations and signals.
void MainWindow::enableAll(bool setLocationsAndSignals)
{
    for (ModuleConfig *moduleConfig : m_config->getModuleConfigs()) {
        moduleConfig->setEnabled(true);
        if (!setLocationsAndSignals)
            continue;
        const Module *module = moduleConfig->getModule();
        // With several locations the last one is chosen; a module with one or none keeps what it
        // has.
        if (module->getPinConfigurations().size() > 1)
            moduleConfig->setPinConfiguration(module->getPinConfigurations().back());
        for (const Signal *signal : module->getSignals())
            moduleConfig->setSignalEnabled(signal, true);
    }
}

void MainWindow::addStressTestAction()
{
    auto *action = new QAction(QStringLiteral("Run stress test"), this);
    connect(action, &QAction::triggered, this, &MainWindow::runStressTest);
    m_fileMenu->addAction(action);
}

void MainWindow::runStressTest()
{
    // Asks about unsaved changes once, before the first round. The rounds replace the project
    // without asking.
    if (!closeConfig())
        return;
    for (int pass = 1; pass <= m_stressTestPasses; ++pass) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        setChipConfig(nullptr);
        // Takes the first part of the catalogue, so the catalogue must hold at least one.
        setChipConfig(new ChipConfig("MyName", Storage::getGlobal()->getParts().front()));
        showMatrixView();
        showAllPinConfigView();
        // Lets the new windows paint and the discarded ones be deleted within the round, so that
        // their cost is part of the measured time.
        processEvents();
        enableAll(false);
        processEvents();
        // A box that reported a failed generation ends the run.
        if (!presentCode())
            return;
        // Called directly, these refreshes run one after another here, whereas configChanged would
        // queue them.
        styleColor();
        styleColor();
        styleColor();
        processEvents();
        for (ChipConfigReportGenerator *generator : {m_pinReportGenerator.get(), m_moduleReportGenerator.get()}) {
            if (!presentReport(*generator))
                return;
        }
        processEvents();
        std::printf("Done with round %d in %lld ms\n", pass, static_cast<long long>(stopwatch.elapsed()));
        // Standard output may be buffered; flushing shows each round's time as soon as the round
        // ends.
        std::fflush(stdout);
    }
}

} // namespace chip_config
