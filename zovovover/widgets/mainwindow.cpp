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
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

#include "util/displaytext.h"
#include "util/screenfit.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/sessionfile.h"
#include "zovovover/ui/demodialog.h"
#include "zovovover/ui/logomdiarea.h"
#include "zovovover/ui/newdialog.h"
#include "zovovover/widgets/simulationmanager.h"

namespace {

const QString productName = QStringLiteral("quillon Dezuruv Zovovover");
const QString fileFilter = QStringLiteral("Dezuruv Zovovover files (*.zkb)");

// Why the file at `path` cannot be opened for reading as a session, or an empty text after opening it.
// Regular files within the size bound, and resources: a folder, FIFO or device would block or fail the
// read, a huge file would be read whole.
QString openSessionDevice(const QString &path, QFile *file)
{
    if (!path.startsWith(QLatin1Char(':'))) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return QStringLiteral("It is not a regular file.");
        if (info.size() > MainWindow::maxSessionFileSize)
            return SessionFile::tooLargeReason();
    }
    if (!file->open(QIODevice::ReadOnly))
        return file->errorString();
    return QString();
}

// The most a tab's text takes, in average characters of its font: with its icon and close button, a tab
// stays narrower than the smallest workspace.
const int maxTabCharacters = 40;
// The longest line of a tab's tool tip.
const int maxToolTipLine = 80;

// The text a tab bar shows as `text`: a tab bar takes "&" for the mark of a shortcut and the workspace
// takes "[*]" for the mark of an unsaved change.
QString literalTabText(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return text;
}

// The text in lines of at most `width` characters, broken after the last blank that leaves a line
// within it, or at the width where a word is longer; a surrogate pair stays whole.
QString brokenLines(const QString &text, int width)
{
    QString lines;
    int start = 0;
    while (text.size() - start > width) {
        int end = start + width;
        if (text.at(end - 1).isHighSurrogate())
            --end;
        const int blank = text.lastIndexOf(QLatin1Char(' '), end - 1);
        if (blank > start)
            end = blank + 1;
        lines += text.mid(start, end - start) + QLatin1Char('\n');
        start = end;
    }
    return lines + text.mid(start);
}

// A tool tip that shows `text` as written: a tool tip takes a text that looks like markup for rich text.
QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

MainWindow *MainWindow::instance = nullptr;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    instance = this;
    m_definitions = std::make_unique<DefinitionManager>();
    // Where the screen has less room, the window takes the room and the session scrolls.
    util::setMinimumSizeOnScreen(this, QSize(550, 650));
    setWindowIcon(QIcon(QStringLiteral(":/icons/dezuruv256.ico")));

    m_mdiArea = new LogoMdiArea(QStringLiteral(":/graphics/logo.png"), this);
    const QSize hint = m_mdiArea->sizeHint();
    m_backgroundGradient = std::make_unique<QLinearGradient>(QPointF(0, 0), QPointF(hint.width(), hint.height()));
    m_backgroundGradient->setColorAt(0, QColor(56, 172, 236));
    m_backgroundGradient->setColorAt(1, Qt::white);
    m_backgroundGradient->setCoordinateMode(QGradient::LogicalMode);
    m_mdiArea->setBackground(QBrush(*m_backgroundGradient));

    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setDocumentMode(false);
    connect(m_mdiArea, &LogoMdiArea::sizeChanged, this, &MainWindow::updateLogoArea);

    if (auto *tabBar = m_mdiArea->findChild<QTabBar *>()) {
        tabBar->setTabsClosable(true);
        tabBar->setMovable(true);
        // Only closeTab decides whether a tab closes.
        disconnect(tabBar, &QTabBar::tabCloseRequested, nullptr, nullptr);
        connect(tabBar, &QTabBar::tabCloseRequested, this, &MainWindow::closeTab);
    }
    m_mdiArea->setTabPosition(QTabWidget::North);
    setCentralWidget(m_mdiArea);

    createActions();
    createToolBar();
    updateStyleSheet();
}

MainWindow::~MainWindow()
{
    // The tabs go first: reports abort their runs, states release their definitions.
    m_session = nullptr;
    delete m_mdiArea;
    m_mdiArea = nullptr;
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
    m_newAction = fileAction(QStringLiteral("&New..."), QStringLiteral(":/graphics/filenew.png"),
                             QStringLiteral("New simulation"));
    m_newAction->setShortcut(QKeySequence::New);
    connect(m_newAction, &QAction::triggered, this, &MainWindow::newSession);
    m_openAction = fileAction(QStringLiteral("&Open..."), QStringLiteral(":/graphics/fileopen.png"),
                              QStringLiteral("Continue from saved session"));
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openSession);
    m_saveAction = fileAction(QStringLiteral("&Save"), QStringLiteral(":/graphics/filesave.png"),
                              QStringLiteral("Save current session"));
    m_saveAction->setShortcut(QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveSession);
    m_saveAsAction = fileAction(QStringLiteral("Save As..."), QString(),
                                QStringLiteral("Save current session with a new file name"));
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveSessionAs);
    m_closeAction =
        fileAction(QStringLiteral("&Close"), QString(), QStringLiteral("Close currently open configuration"));
    m_closeAction->setToolTip(QStringLiteral("Close currently open configuration"));
    m_closeAction->setShortcut(QKeySequence::Close);
    m_closeAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_closeAction, &QAction::triggered, this, &MainWindow::closeSessionAction);
    m_quitAction = fileAction(QStringLiteral("Quit"), QString(), QStringLiteral("Quit the program"));
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);

    QMenu *simulationMenu = menuBar()->addMenu(QStringLiteral("&Simulation"));
    m_startSimulationAction =
        simulationMenu->addAction(QIcon(QStringLiteral(":/graphics/play.png")), QStringLiteral("Start Simulation"));
    m_startSimulationAction->setToolTip(QStringLiteral("Start Simulation"));
    connect(m_startSimulationAction, &QAction::triggered, this, &MainWindow::startSimulation);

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
    fileBar->addAction(m_newAction);
    fileBar->addAction(m_openAction);
    fileBar->addAction(m_saveAction);
    QToolBar *simulationBar = addToolBar(QString());
    simulationBar->setMovable(false);
    simulationBar->addAction(m_startSimulationAction);
}

void MainWindow::updateActions()
{
    const bool open = m_session != nullptr;
    m_saveAction->setEnabled(open);
    m_saveAsAction->setEnabled(open);
    m_closeAction->setEnabled(open);
    m_startSimulationAction->setEnabled(open);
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
    m_backgroundGradient->setFinalStop(size.width(), size.height());
    m_mdiArea->setBackground(QBrush(*m_backgroundGradient));
}

QMdiSubWindow *MainWindow::addMdiWindow(QWidget *widget, const QIcon &icon)
{
    QMdiSubWindow *window = instance->m_mdiArea->addSubWindow(widget, Qt::WindowFlags());
    instance->showTitleInTab(window);
    widget->show();
    if (!icon.isNull())
        window->setWindowIcon(icon);
    window->setAttribute(Qt::WA_DeleteOnClose);
    instance->m_mdiArea->setActiveSubWindow(window);
    return window;
}

void MainWindow::showTitleInTab(QMdiSubWindow *window)
{
    auto *tabBar = m_mdiArea->findChild<QTabBar *>();
    const int index = m_mdiArea->subWindowList(QMdiArea::CreationOrder).indexOf(window);
    if (!tabBar || index < 0 || index >= tabBar->count())
        return;
    // The tab shows the title as written on one line, cut where it is long; its tool tip then holds all
    // of it.
    const QString title = util::oneLine(window->widget()->windowTitle());
    const QFontMetrics metrics(tabBar->font());
    const QString shown = metrics.elidedText(title, Qt::ElideRight, maxTabCharacters * metrics.averageCharWidth());
    // The sub-window's title is the tab's text.
    window->setWindowTitle(literalTabText(shown));
    tabBar->setTabToolTip(index, shown == title ? QString() : plainToolTip(brokenLines(title, maxToolTipLine)));
}

bool MainWindow::confirmCloseSession()
{
    if (!m_session)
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
    m_session = newSession;
    connect(newSession, &QObject::destroyed, this, [this](QObject *gone) {
        if (gone == m_session)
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
    m_fileName.clear();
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
    const QString problem = openSessionDevice(path, &file);
    if (!problem.isEmpty()) {
        // The text stays; the reason goes on a line of its own.
        QMessageBox::warning(this, productName, QStringLiteral("Failed to open file.\n") + problem, QMessageBox::Ok);
        return false;
    }
    if (m_session)
        delete m_session;
    QApplication::processEvents();
    SimulationManager *opened = nullptr;
    QString refusal;
    try {
        opened = new SimulationManager(&file, this, &refusal);
    } catch (int code) {
        // The reader's code, and on a line of its own the reason where the reader gave one. A reason
        // quotes the file cut; it breaks where a line of the box is full.
        QString text = QStringLiteral("Could not open project file.\nError: %1").arg(code);
        if (!refusal.isEmpty())
            text += QLatin1Char('\n') + util::breakableText(refusal, util::maxRunInMessageBox);
        QMessageBox::critical(this, productName, text, QMessageBox::Ok);
        return false;
    }
    showSession(opened);
    updateActions();
    m_fileName = path;
    return true;
}

void MainWindow::startDemoMode()
{
    DemoDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    openSessionFile(dialog.selectedDemo());
    m_fileName.clear();
}

bool MainWindow::writeSession()
{
    QString reason;
    if (m_session->saveToFile(m_fileName, &reason))
        return true;
    if (!m_fileName.isEmpty()) {
        QString text = QStringLiteral("Could not save session file.\nFile: %1").arg(m_fileName);
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        QMessageBox::critical(this, productName, text, QMessageBox::Ok);
    }
    return false;
}

bool MainWindow::saveSession()
{
    if (m_fileName.isEmpty())
        return saveSessionAs();
    if (!m_session) {
        QMessageBox::critical(this, productName, QStringLiteral("Cannot save without a project!"), QMessageBox::Ok);
        return false;
    }
    return writeSession();
}

bool MainWindow::saveSessionAs()
{
    if (!m_session) {
        QMessageBox::critical(this, productName, QStringLiteral("Cannot save without a project!"), QMessageBox::Ok);
        return false;
    }
    m_fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save Session"), QString(), fileFilter);
    if (m_fileName.isEmpty())
        return false;
    return writeSession();
}

bool MainWindow::closeSession()
{
    // Forget the session first: its destruction must not close again.
    m_session = nullptr;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        window->close();
    m_fileName.clear();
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
    if (m_session)
        m_session->startSimulation();
}

void MainWindow::showCurrentConfiguration() {}

void MainWindow::showCurrentReport() {}

void MainWindow::closeTab(int index)
{
    // The workspace keeps its creation-order list in step with moved tabs.
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow *target = windows.value(index, nullptr);
    if (!target)
        return;
    if (target->widget() == m_session) {
        if (confirmCloseSession())
            closeSession();
        return;
    }
    m_mdiArea->setActiveSubWindow(target);
    m_mdiArea->closeActiveSubWindow();
}

void MainWindow::closeSessionAction()
{
    if (confirmCloseSession())
        closeSession();
}
