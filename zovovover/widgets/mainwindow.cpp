#include "zovovover/widgets/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>

#include "zovovover/model/definitionmanager.h"
#include "zovovover/ui/demodialog.h"
#include "zovovover/ui/logomdiarea.h"
#include "zovovover/ui/newdialog.h"
#include "zovovover/widgets/simulationmanager.h"

namespace {

const QString productName = QStringLiteral("quillon Dezuruv Zovovover");
const QString fileFilter = QStringLiteral("Dezuruv Zovovover files (*.zkb)");

// Regular files within the size bound, and resources: a folder, FIFO or device would block or
// fail the read, a huge file would be read whole.
bool openableSessionFile(const QString &path)
{
    if (path.startsWith(QLatin1Char(':')))
        return true;
    const QFileInfo info(path);
    return info.isFile() && info.size() <= MainWindow::maxSessionFileSize;
}

} // namespace

MainWindow *MainWindow::instance = nullptr;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    instance = this;
    definitions = std::make_unique<DefinitionManager>();
    setMinimumSize(550, 650);
    setWindowIcon(QIcon(QStringLiteral(":/icons/dezuruv256.ico")));

    mdiArea = new LogoMdiArea(QStringLiteral(":/graphics/logo.png"), this);
    const QSize hint = mdiArea->sizeHint();
    backgroundGradient = std::make_unique<QLinearGradient>(QPointF(0, 0), QPointF(hint.width(), hint.height()));
    backgroundGradient->setColorAt(0, QColor(56, 172, 236));
    backgroundGradient->setColorAt(1, Qt::white);
    backgroundGradient->setCoordinateMode(QGradient::LogicalMode);
    mdiArea->setBackground(QBrush(*backgroundGradient));

    mdiArea->setViewMode(QMdiArea::TabbedView);
    mdiArea->setDocumentMode(false);
    connect(mdiArea, &LogoMdiArea::sizeChanged, this, &MainWindow::updateLogoArea);

    if (auto *tabBar = mdiArea->findChild<QTabBar *>()) {
        tabBar->setTabsClosable(true);
        tabBar->setMovable(true);
        // Only closeTab decides whether a tab closes.
        disconnect(tabBar, &QTabBar::tabCloseRequested, nullptr, nullptr);
        connect(tabBar, &QTabBar::tabCloseRequested, this, &MainWindow::closeTab);
    }
    mdiArea->setTabPosition(QTabWidget::North);
    setCentralWidget(mdiArea);

    createActions();
    createToolBar();
    updateStyleSheet();
}

MainWindow::~MainWindow()
{
    // The tabs go first: reports abort their runs, states release their definitions.
    session = nullptr;
    delete mdiArea;
    mdiArea = nullptr;
    if (instance == this)
        instance = nullptr;
}

void MainWindow::createActions()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    const auto fileAction = [this, fileMenu](const QString &text, const QString &icon, const QString &statusTip) {
        auto *action = icon.isEmpty() ? new QAction(text, this) : new QAction(QIcon(icon), text, this);
        action->setStatusTip(statusTip);
        fileMenu->addAction(action);
        return action;
    };
    newAction = fileAction(QStringLiteral("&New..."), QStringLiteral(":/graphics/filenew.png"),
                           QStringLiteral("New simulation"));
    newAction->setShortcut(QKeySequence::New);
    connect(newAction, &QAction::triggered, this, &MainWindow::newSession);
    openAction = fileAction(QStringLiteral("&Open..."), QStringLiteral(":/graphics/fileopen.png"),
                            QStringLiteral("Continue from saved session"));
    openAction->setShortcut(QKeySequence::Open);
    connect(openAction, &QAction::triggered, this, &MainWindow::openSession);
    saveAction = fileAction(QStringLiteral("&Save"), QStringLiteral(":/graphics/filesave.png"),
                            QStringLiteral("Save current session"));
    saveAction->setShortcut(QKeySequence::Save);
    connect(saveAction, &QAction::triggered, this, &MainWindow::saveSession);
    saveAsAction = fileAction(QStringLiteral("Save As..."), QString(),
                              QStringLiteral("Save current session with a new file name"));
    connect(saveAsAction, &QAction::triggered, this, &MainWindow::saveSessionAs);
    closeAction = fileAction(QStringLiteral("&Close"), QString(), QStringLiteral("Close currently open configuration"));
    closeAction->setToolTip(QStringLiteral("Close currently open configuration"));
    closeAction->setShortcut(QKeySequence::Close);
    closeAction->setShortcutContext(Qt::WidgetShortcut);
    connect(closeAction, &QAction::triggered, this, &MainWindow::closeSessionAction);
    quitAction = fileAction(QStringLiteral("Quit"), QString(), QStringLiteral("Quit the program"));
    connect(quitAction, &QAction::triggered, this, &QWidget::close);

    QMenu *simulationMenu = menuBar()->addMenu(QStringLiteral("&Simulation"));
    startSimulationAction =
        simulationMenu->addAction(QIcon(QStringLiteral(":/graphics/play.png")), QStringLiteral("Start Simulation"));
    startSimulationAction->setToolTip(QStringLiteral("Start Simulation"));
    connect(startSimulationAction, &QAction::triggered, this, &MainWindow::startSimulation);

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *demoAction = helpMenu->addAction(QStringLiteral("&Demo mode"));
    connect(demoAction, &QAction::triggered, this, &MainWindow::startDemoMode);
    QAction *aboutAction = helpMenu->addAction(QStringLiteral("&About quillon Dezuruv Zovovover"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::about);

    updateActions();
}

void MainWindow::createToolBar()
{
    QToolBar *fileBar = addToolBar(QString());
    fileBar->setMovable(false);
    fileBar->addAction(newAction);
    fileBar->addAction(openAction);
    fileBar->addAction(saveAction);
    QToolBar *simulationBar = addToolBar(QString());
    simulationBar->setMovable(false);
    simulationBar->addAction(startSimulationAction);
}

void MainWindow::updateActions()
{
    const bool open = session != nullptr;
    saveAction->setEnabled(open);
    saveAsAction->setEnabled(open);
    closeAction->setEnabled(open);
    startSimulationAction->setEnabled(open);
}

void MainWindow::updateStyleSheet()
{
    QFile file(QStringLiteral(":/style/mainwindow.style"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray content = file.readAll();
    if (!content.isEmpty()) {
        const int end = content.indexOf('\0');
        if (end >= 0)
            content.truncate(end);
        setStyleSheet(QString::fromLatin1(content));
    }
    file.close();
}

void MainWindow::updateLogoArea(QSize size)
{
    backgroundGradient->setFinalStop(size.width(), size.height());
    mdiArea->setBackground(QBrush(*backgroundGradient));
}

QMdiSubWindow *MainWindow::addMdiWindow(QWidget *widget, const QIcon &icon)
{
    QMdiSubWindow *window = instance->mdiArea->addSubWindow(widget, Qt::WindowFlags());
    widget->show();
    if (!icon.isNull())
        window->setWindowIcon(icon);
    window->setAttribute(Qt::WA_DeleteOnClose);
    instance->mdiArea->setActiveSubWindow(window);
    return window;
}

bool MainWindow::confirmCloseSession()
{
    if (!session)
        return true;
    const auto answer = QMessageBox::warning(
        this, productName,
        QStringLiteral("This session is currently open.\n Do you wish to Save or Discard this session?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save) {
        // A save that failed, or whose Save As was cancelled, keeps the session: dropping it
        // would lose the work the user asked to keep.
        return saveSession();
    }
    return answer == QMessageBox::Discard;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Quit and the window's frame end the program: the open session is asked about first.
    if (confirmCloseSession())
        event->accept();
    else
        event->ignore();
}

void MainWindow::showSession(SimulationManager *newSession)
{
    session = newSession;
    connect(newSession, &QObject::destroyed, this, [this](QObject *gone) {
        if (gone == session)
            closeSession();
    });
    addMdiWindow(newSession, QIcon(QStringLiteral(":/graphics/edit.png")));
}

void MainWindow::newSession()
{
    if (!confirmCloseSession())
        return;
    NewDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    closeSession();
    showSession(new SimulationManager(dialog.projectName(), dialog.familyName(), this));
    fileName.clear();
    updateActions();
}

bool MainWindow::openSession()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Session"), QString(), fileFilter);
    if (path.isEmpty())
        return false;
    return openSessionFile(path);
}

bool MainWindow::openSessionFile(const QString &path)
{
    if (!confirmCloseSession())
        return false;
    QFile file(path);
    if (!openableSessionFile(path) || !file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, productName, QStringLiteral("Failed to open file."), QMessageBox::Ok);
        return false;
    }
    if (session)
        delete session;
    QApplication::processEvents();
    SimulationManager *opened = nullptr;
    QString refusal;
    try {
        opened = new SimulationManager(&file, this, &refusal);
    } catch (int code) {
        // The reason, where the reader gave one, in place of the bare code.
        const QString why = refusal.isEmpty() ? QStringLiteral("Error: %1").arg(code) : refusal;
        QMessageBox::critical(this, productName, QStringLiteral("Could not open project file.\n") + why,
                              QMessageBox::Ok);
        return false;
    }
    showSession(opened);
    updateActions();
    fileName = path;
    return true;
}

void MainWindow::startDemoMode()
{
    DemoDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    openSessionFile(dialog.selectedDemo());
    fileName.clear();
}

bool MainWindow::writeSession()
{
    if (session->saveToFile(fileName))
        return true;
    if (!fileName.isEmpty())
        QMessageBox::critical(this, productName, QStringLiteral("Could not save session file.\nFile: %1").arg(fileName),
                              QMessageBox::Ok);
    return false;
}

bool MainWindow::saveSession()
{
    if (fileName.isEmpty())
        return saveSessionAs();
    if (!session) {
        QMessageBox::critical(this, productName, QStringLiteral("Cannot save without a project!"), QMessageBox::Ok);
        return false;
    }
    return writeSession();
}

bool MainWindow::saveSessionAs()
{
    if (!session) {
        QMessageBox::critical(this, productName, QStringLiteral("Cannot save without a project!"), QMessageBox::Ok);
        return false;
    }
    fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save Session"), QString(), fileFilter);
    if (fileName.isEmpty())
        return false;
    return writeSession();
}

bool MainWindow::closeSession()
{
    // Forget the session first: its destruction must not close again.
    session = nullptr;
    for (QMdiSubWindow *window : mdiArea->subWindowList(QMdiArea::CreationOrder))
        window->close();
    fileName.clear();
    updateActions();
    return true;
}

QString aboutDocumentLinks(const QString &folder)
{
    const auto link = [&folder](const QString &path, const QString &name) {
        const QFileInfo file(QDir(folder).filePath(path));
        if (folder.isEmpty() || !file.isFile())
            return name;
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded).toHtmlEscaped(), name);
    };
    return link(QStringLiteral("README.md"), QStringLiteral("Read me")) + QStringLiteral(" &middot; ") +
           link(QStringLiteral("docs/estimator.md"), QStringLiteral("User guide"));
}

void MainWindow::about()
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("About quillon Dezuruv Zovovover"));
    box.setWindowIcon(QIcon(QStringLiteral(":/icons/dezuruv256.ico")));
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/dezuruv256.png")));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<h1>quillon Dezuruv Zovovover 0.91</h1>"));
    box.setInformativeText(
        QStringLiteral(
            "<p>Copyright &copy; the zK suite authors.</p>"
            "<p>The battery-life figures are estimates from a model of the cells and of the states you describe; "
            "check them against measurements on your own hardware before relying on them.</p>"
            "<p>This program is provided as is, without warranty of any kind.</p>"
            "<p>%1</p>")
            .arg(aboutDocumentLinks(QStringLiteral(ZK_SOURCE_DIR))));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void MainWindow::startSimulation()
{
    if (session)
        session->startSimulation();
}

void MainWindow::showCurrentConfiguration() {}

void MainWindow::showCurrentReport() {}

void MainWindow::closeTab(int index)
{
    // The workspace keeps its creation-order list in step with moved tabs.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow *target = windows.value(index, nullptr);
    if (!target)
        return;
    if (target->widget() == session) {
        if (confirmCloseSession())
            closeSession();
        return;
    }
    mdiArea->setActiveSubWindow(target);
    mdiArea->closeActiveSubWindow();
}

void MainWindow::closeSessionAction()
{
    if (confirmCloseSession())
        closeSession();
}
