#include "raduvore/ui/mainwindow.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/codegen/initcodegenerator.h"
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

const char projectFilter[] = "quillon Zovozado Config Files (*.zdc)";

QString fromText(const std::string &text) { return QString::fromLatin1(text.data(), int(text.size())); }

// Schedules the dialog for deletion after hiding it; null stays null.
template<typename Dialog>
void discard(QPointer<Dialog> &dialog)
{
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    dialog = nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), lastDirectoryPath(QDir::homePath())
{
    setWindowTitle(appName);
    createMenus();
    createToolBars();
    setChipConfig(nullptr);
    applyStyleSheet();
    // Last, so that a window that fails to build is never the registered one.
    registerInstance(this);
}

MainWindow::~MainWindow()
{
    setChipConfig(nullptr);
    // No dialog of the project may outlive the window it reports to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    unregisterInstance(this);
}

void MainWindow::setChipConfig(ChipConfig *chipConfig)
{
    if (config != chipConfig)
        releaseDialogFocus();
    // The old views and dialogs go before the project they show.
    if (config && config != chipConfig) {
        disconnect(this, qOverload<AllConnections *>(&MainWindow::styleColor), nullptr, nullptr);
        closeAllViews();
    }
    delete config;
    config = chipConfig;
    for (QAction *action : configActions)
        action->setEnabled(config != nullptr);
    createViews();
}

void MainWindow::releaseDialogFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QWidget *window = focus->window();
    bool projectDialog = window == matrixDialog() || window == pinListDialog() || window == codeViewer();
    for (const auto &entry : pinConfigViews)
        projectDialog = projectDialog || window == entry.second;
    for (const auto &entry : moduleConfigViews)
        projectDialog = projectDialog || window == entry.second;
    for (const auto &entry : reportViews)
        projectDialog = projectDialog || window == entry.second;
    if (projectDialog || isAncestorOf(focus))
        focus->clearFocus();
}

void MainWindow::setCurrentFile(const QString &fileName)
{
    if (!fileName.isEmpty())
        lastDirectoryPath = QFileInfo(fileName).path();
    currentFile = fileName;
}

bool MainWindow::askSaveFileName()
{
    const QString start = currentFile.isEmpty() ? lastDirectoryPath : currentFile;
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chip Config"), start,
                                                    QString::fromLatin1(projectFilter));
    if (fileName.isEmpty())
        return false;
    // Without the suffix the file would not show in the Open dialog's filter.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".zdc");
    setCurrentFile(fileName);
    return true;
}

void MainWindow::updateWindowTitle()
{
    const QString shownName = QFileInfo(currentFile).fileName();
    if (shownName.isEmpty())
        setWindowTitle(appName);
    else
        setWindowTitle(appName + QStringLiteral(" - ") + shownName + (modified ? QStringLiteral("*") : QString()));
}

void MainWindow::setModified()
{
    if (modified)
        return;
    modified = true;
    updateWindowTitle();
}

void MainWindow::setClean()
{
    modified = false;
    updateWindowTitle();
}

void MainWindow::configChanged()
{
    setModified();
    QTimer::singleShot(0, this, qOverload<>(&MainWindow::styleColor));
}

void MainWindow::styleColor()
{
    if (!config)
        return;
    AllConnections connections(config);
    Q_EMIT styleColor(&connections);
}

void MainWindow::showPinConfig(PartPin *pin)
{
    auto found = pinConfigViews.find(pin);
    if (found != pinConfigViews.end() && found->second) {
        found->second->showAndRaise();
        return;
    }
    if (!config)
        return;
    auto *view = new PinConfigView(this, config->getPinConfig(pin), nullptr);
    connect(this, SIGNAL(styleColor(AllConnections *)), view, SLOT(styleColor(AllConnections *)));
    pinConfigViews[pin] = view;
    view->showAndRaise();
}

void MainWindow::showModuleConfig(Module *module)
{
    auto found = moduleConfigViews.find(module);
    if (found != moduleConfigViews.end() && found->second) {
        found->second->showAndRaise();
        return;
    }
    if (!config)
        return;
    auto *view = new ModuleConfigView(this, config->getModuleConfig(module), this);
    moduleConfigViews[module] = view;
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
        setWidgetResizable(true);
        setWidget(overview);
        // The window's background shows between the boxes, as without the list.
        viewport()->setAutoFillBackground(false);
        overview->setAutoFillBackground(false);
        overview->installEventFilter(this);
    }

    QSize sizeHint() const override { return QSize(listWidth(), QScrollArea::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(listWidth(), QScrollArea::minimumSizeHint().height()); }

protected:
    // The boxes change their size with their style and state texts: the list follows.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int listWidth() const
    {
        return widget()->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
               2 * frameWidth();
    }
};

} // namespace

void MainWindow::createViews()
{
    if (config) {
        moduleOverview = new ModuleOverview(this, this);
        connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), moduleOverview,
                &ModuleOverview::styleColor);
        packageView = new PackageView(this, this);
        connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), packageView, &PackageView::styleColor);
        auto *central = new QWidget(this);
        auto *layout = new QHBoxLayout(central);
        layout->setSpacing(0);
        layout->addWidget(new BoxList(moduleOverview, central), 0);
        layout->addWidget(packageView, 0);
        setCentralWidget(central);
        styleColor();
        QTimer::singleShot(0, this, &MainWindow::initialZoomPackage);
    } else {
        moduleOverview = nullptr;
        packageView = nullptr;
        setCentralWidget(nullptr);
        closeAllViews();
    }
}

void MainWindow::closeAllViews()
{
    for (auto &entry : pinConfigViews)
        discard(entry.second);
    pinConfigViews.clear();
    for (auto &entry : moduleConfigViews)
        discard(entry.second);
    moduleConfigViews.clear();
    for (auto &entry : reportViews)
        discard(entry.second);
    reportViews.clear();
    discard(codeView);
    discard(matrixView);
    discard(allPinConfigView);
}

MatrixView *MainWindow::matrixDialog() const { return matrixView; }

AllPinConfigView *MainWindow::pinListDialog() const { return allPinConfigView; }

ReportView *MainWindow::codeViewer() const { return codeView; }

ReportView *MainWindow::reportViewer(const std::string &title) const
{
    auto found = reportViews.find(title);
    return found == reportViews.end() ? nullptr : found->second.data();
}

PinConfigView *MainWindow::pinConfigDialog(PartPin *pin) const
{
    auto found = pinConfigViews.find(pin);
    return found == pinConfigViews.end() ? nullptr : found->second.data();
}

ModuleConfigView *MainWindow::moduleConfigDialog(Module *module) const
{
    auto found = moduleConfigViews.find(module);
    return found == moduleConfigViews.end() ? nullptr : found->second.data();
}

void MainWindow::initialZoomPackage()
{
    if (!packageView)
        return;
    packageView->zoomFit();
    if (modified && !config->getPart()->getPackage()->isBga())
        packageView->zoom(0.9);
}

void MainWindow::doTurn()
{
    if (packageView)
        packageView->doTurn();
}

void MainWindow::print()
{
    if (packageView)
        packageView->print();
}

void MainWindow::exportPdf()
{
    if (packageView)
        packageView->exportPdf();
}

void MainWindow::zoomIn()
{
    if (packageView)
        packageView->zoomIn();
}

void MainWindow::zoomFit()
{
    if (packageView)
        packageView->zoomFit();
}

void MainWindow::zoomOut()
{
    if (packageView)
        packageView->zoomOut();
}

void MainWindow::showMatrixView()
{
    discard(matrixView);
    matrixView = new MatrixView(this, this);
    connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), matrixView.data(), &MatrixView::styleColor);
    matrixView->show();
    // Centred over the window, a tall matrix may reach past the screen's edge.
    util::keepOnScreen(matrixView);
    matrixView->raise();
    matrixView->activateWindow();
}

void MainWindow::showAllPinConfigView()
{
    discard(allPinConfigView);
    allPinConfigView = new AllPinConfigView(this, nullptr);
    connect(this, qOverload<AllConnections *>(&MainWindow::styleColor), allPinConfigView.data(),
            &AllPinConfigView::styleColor);
    allPinConfigView->show();
    allPinConfigView->raise();
    allPinConfigView->activateWindow();
}

bool MainWindow::fillReport(QTextDocument *document, ChipConfigReportGenerator &generator)
{
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (!document->isEmpty()) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    }
    try {
        generator.generate(cursor, config, reportWriter);
    } catch (const std::exception &e) {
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

void MainWindow::showReport(ChipConfigReportGenerator &generator) { presentReport(generator); }

bool MainWindow::presentReport(ChipConfigReportGenerator &generator)
{
    if (!config)
        return false;
    const std::string title = generator.title();
    auto found = reportViews.find(title);
    if (found != reportViews.end() && found->second) {
        ReportView *view = found->second;
        if (!fillReport(view->findChild<QTextDocument *>(), generator))
            return false;
        view->show();
        view->activateWindow();
        return true;
    }
    auto *document = new QTextDocument;
    if (!fillReport(document, generator)) {
        delete document;
        return false;
    }
    auto *view = new ReportView(this, title, generator.isHtml(), generator.fileName(), document, nullptr);
    // The viewer only borrows its document; as its child the document goes with it.
    document->setParent(view);
    reportViews[title] = view;
    view->show();
    return true;
}

void MainWindow::showCode() { presentCode(); }

bool MainWindow::presentCode()
{
    if (!config)
        return false;
    QString text;
    try {
        text = QString::fromLocal8Bit(generateCode());
    } catch (const std::exception &e) {
        showError(QStringLiteral("The code could not be generated."), QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (codeView) {
        codeView->findChild<QTextDocument *>()->setPlainText(text);
        codeView->show();
        codeView->activateWindow();
        return true;
    }
    auto *document = new QTextDocument;
    document->setPlainText(text);
    codeView = new ReportView(this, "C-code Output", false, "startup.c", document, nullptr);
    document->setParent(codeView);
    codeView->show();
    return true;
}

void MainWindow::about() { showConfiguratorAbout(); }

QAction *MainWindow::addProjectAction(QAction *action)
{
    configActions.append(action);
    return action;
}

void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    newAct = new QAction(QIcon(QStringLiteral(":/res/filenew.png")), QStringLiteral("&New..."), this);
    newAct->setShortcuts(QKeySequence::New);
    newAct->setStatusTip(QStringLiteral("Create a new configuration"));
    connect(newAct, &QAction::triggered, this, &MainWindow::newConfig);
    fileMenu->addAction(newAct);

    openAct = new QAction(QIcon(QStringLiteral(":/res/fileopen.png")), QStringLiteral("&Open..."), this);
    openAct->setShortcuts(QKeySequence::Open);
    openAct->setStatusTip(QStringLiteral("Open a previously saved configuration"));
    connect(openAct, &QAction::triggered, this, &MainWindow::openConfig);
    fileMenu->addAction(openAct);

    saveAct = addProjectAction(new QAction(QIcon(QStringLiteral(":/res/filesave.png")), QStringLiteral("&Save"), this));
    saveAct->setShortcuts(QKeySequence::Save);
    saveAct->setStatusTip(QStringLiteral("Save the current configuration"));
    connect(saveAct, &QAction::triggered, this, &MainWindow::saveConfig);
    fileMenu->addAction(saveAct);

    saveAsAct = addProjectAction(new QAction(QStringLiteral("Save As..."), this));
    saveAsAct->setStatusTip(QStringLiteral("Save the current configuration with a new file name"));
    connect(saveAsAct, &QAction::triggered, this, &MainWindow::saveConfigAs);
    fileMenu->addAction(saveAsAct);

    closeAct = addProjectAction(new QAction(QStringLiteral("&Close"), this));
    closeAct->setShortcuts(QKeySequence::Close);
    closeAct->setStatusTip(QStringLiteral("Close currently open configuration"));
    connect(closeAct, &QAction::triggered, this, &MainWindow::closeConfig);
    fileMenu->addAction(closeAct);

    quitAct = new QAction(QStringLiteral("Quit"), this);
    quitAct->setStatusTip(QStringLiteral("Quit the program"));
    connect(quitAct, &QAction::triggered, this, &QWidget::close);
    fileMenu->addAction(quitAct);

    viewMenu = menuBar()->addMenu(QStringLiteral("View"));
    matrixViewAct = addProjectAction(new QAction(QStringLiteral("Show matrix view"), this));
    matrixViewAct->setStatusTip(QStringLiteral("Show matrix pinout view"));
    connect(matrixViewAct, &QAction::triggered, this, &MainWindow::showMatrixView);
    viewMenu->addAction(matrixViewAct);

    pinConfigViewAct = addProjectAction(new QAction(QStringLiteral("Show pin config view"), this));
    pinConfigViewAct->setStatusTip(QStringLiteral("Show pin config view"));
    connect(pinConfigViewAct, &QAction::triggered, this, &MainWindow::showAllPinConfigView);
    viewMenu->addAction(pinConfigViewAct);

    outputMenu = menuBar()->addMenu(QStringLiteral("Output"));
    moduleReportGenerator = std::make_unique<ModuleConfigurationReportGenerator>();
    moduleReportAct = new ReportAction(moduleReportGenerator.get(), this);
    addProjectAction(moduleReportAct);
    connect(moduleReportAct, &ReportAction::triggered, this, &MainWindow::showReport);
    outputMenu->addAction(moduleReportAct);

    pinReportGenerator = std::make_unique<PinConfigurationReportGenerator>();
    pinReportAct = new ReportAction(pinReportGenerator.get(), this);
    addProjectAction(pinReportAct);
    connect(pinReportAct, &ReportAction::triggered, this, &MainWindow::showReport);
    outputMenu->addAction(pinReportAct);

    codeAct =
        addProjectAction(new QAction(QIcon(QStringLiteral(":/res/zkp4.png")), QStringLiteral("Generate C-code"), this));
    codeAct->setStatusTip(QStringLiteral("Create C code to configure device"));
    connect(codeAct, &QAction::triggered, this, &MainWindow::showCode);
    outputMenu->addAction(codeAct);

    helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->addAction(QStringLiteral("&About quillon Zovozado"), this, &MainWindow::about);
}

void MainWindow::createToolBars()
{
    toolBar = new QToolBar(this);
    toolBar->setMovable(false);
    toolBar->addAction(newAct);
    toolBar->addAction(openAct);
    toolBar->addAction(saveAct);
    toolBar->addSeparator();

    const auto toolAction = [this](const char *icon, const char *text, void (MainWindow::*slot)()) {
        auto *action = addProjectAction(new QAction(QIcon(QString::fromLatin1(icon)), QString::fromLatin1(text), this));
        connect(action, &QAction::triggered, this, slot);
        toolBar->addAction(action);
        return action;
    };
    turnAct = toolAction(":/res/turn.png", "Switch between Top or Bottom package view", &MainWindow::doTurn);
    toolBar->addSeparator();
    printAct = toolAction(":/res/fileprint.png", "Print package view", &MainWindow::print);
    pdfAct = toolAction(":/res/exportpdf.png", "Export package view as PDF", &MainWindow::exportPdf);
    toolBar->addSeparator();
    zoomInAct = toolAction(":/res/zkp3.png", "Zoom in", &MainWindow::zoomIn);
    zoomInAct->setShortcut(QKeySequence(tr("Ctrl++")));
    zoomFitAct = toolAction(":/res/zkp3_2.png", "Zoom fit", &MainWindow::zoomFit);
    zoomFitAct->setShortcut(QKeySequence(tr("Ctrl+0")));
    zoomOutAct = toolAction(":/res/zkp3_1.png", "Zoom out", &MainWindow::zoomOut);
    zoomOutAct->setShortcut(QKeySequence(tr("Ctrl+-")));
    toolBar->addSeparator();
    toolBar->addAction(codeAct);
    addToolBar(Qt::TopToolBarArea, toolBar);
}

void MainWindow::applyStyleSheet()
{
    setStyleSheet(QStringLiteral(
        "QMainWindow {background-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #38ACEC, stop: 1 "
        "#FFFFFF); background-image: url(:/res/logo.png); background-repeat: no-repeat; background-position: "
        "center; }QToolBar {background-color: #F8F8F8;}"));
}

ChipConfig *MainWindow::chipConfig() { return config; }

QString MainWindow::lastDirectory() { return lastDirectoryPath; }

void MainWindow::setErrorSink(ErrorSink sink) { errorSink = std::move(sink); }

void MainWindow::showError(QString text, QString detailedText)
{
    if (errorSink) {
        errorSink(text, detailedText);
        return;
    }
    QMessageBox box(QMessageBox::Critical, appName, text);
    box.setDetailedText(detailedText);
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
    if (!chosen || !closeConfig())
        return;
    const std::string label = item.toLatin1().toStdString();
    for (Part *part : storage->getParts()) {
        if (partLabel(part) == label) {
            setChipConfig(new ChipConfig("MyName", part));
            setCurrentFile(QString());
            setModified();
            return;
        }
    }
}

void MainWindow::openConfig()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("Open Chip Config"), lastDirectoryPath,
                                                          QString::fromLatin1(projectFilter));
    if (fileName.isEmpty() || !closeConfig())
        return;
    openFile(fileName);
}

void MainWindow::saveConfig()
{
    if (currentFile.isEmpty() && !askSaveFileName())
        return;
    try {
        saveChipConfig(currentFile, config);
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

bool MainWindow::maybeSave()
{
    if (!modified)
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, appName, QStringLiteral("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        saveConfig();
        return !modified;
    }
    return answer == QMessageBox::Discard;
}

bool MainWindow::closeConfig()
{
    if (!maybeSave())
        return false;
    setChipConfig(nullptr);
    setCurrentFile(QString());
    setClean();
    processEvents();
    return true;
}

void MainWindow::processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QCoreApplication::flush();
    QT_WARNING_POP
}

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
        ChipConfig *loaded = loadChipConfig(fileName);
        // Files may lack the configurations of some pins; every view needs one per pin.
        const bool completed = addMissingPinConfigs(loaded) > 0;
        setChipConfig(loaded);
        setCurrentFile(fileName);
        setClean();
        if (completed)
            setModified();
    } catch (const util::IOException &e) {
        showError(QStringLiteral("The document could not be opened."), QString::fromLocal8Bit(e.what()));
    }
}

void MainWindow::newConfigForPart(Part *part) { setChipConfig(new ChipConfig("MyName", part)); }

std::string MainWindow::partLabel(const Part *part)
{
    return part->getName() + " (" + part->getPackage()->getName() + ")";
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (maybeSave()) {
        event->accept();
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

QByteArray MainWindow::generateCode()
{
    const InitCodeGenerator generator;
    const CCode *root = generator.generate(config);
    std::ostringstream text;
    root->print(text, -1);
    const std::string printed = text.str();
    return QByteArray(printed.data(), int(printed.size()));
}

void MainWindow::enableAll(bool setLocationsAndSignals)
{
    for (ModuleConfig *moduleConfig : config->getModuleConfigs()) {
        moduleConfig->setEnabled(true);
        if (!setLocationsAndSignals)
            continue;
        const Module *module = moduleConfig->getModule();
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
    fileMenu->addAction(action);
}

void MainWindow::runStressTest()
{
    if (!closeConfig())
        return;
    for (int pass = 1; pass <= stressTestPasses; ++pass) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        setChipConfig(nullptr);
        setChipConfig(new ChipConfig("MyName", Storage::getGlobal()->getParts().front()));
        showMatrixView();
        showAllPinConfigView();
        processEvents();
        enableAll(false);
        processEvents();
        // A box that reported a failed generation ends the run.
        if (!presentCode())
            return;
        styleColor();
        styleColor();
        styleColor();
        processEvents();
        for (ChipConfigReportGenerator *generator : {pinReportGenerator.get(), moduleReportGenerator.get()}) {
            if (!presentReport(*generator))
                return;
        }
        processEvents();
        std::printf("Done with round %d in %lld ms\n", pass, static_cast<long long>(stopwatch.elapsed()));
        std::fflush(stdout);
    }
}

} // namespace chip_config
