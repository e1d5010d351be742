#include "raduvore/ui/mainwindow.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <sstream>

namespace chip_config {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), lastDirectoryPath(QDir::homePath())
{
    setWindowTitle(appName);
    setChipConfig(nullptr);
    // Last, so that a window that fails to build is never the registered one.
    registerInstance(this);
}

MainWindow::~MainWindow() { delete config; }

void MainWindow::setChipConfig(ChipConfig *chipConfig)
{
    delete config;
    config = chipConfig;
    for (QAction *action : configActions)
        action->setEnabled(config != nullptr);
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
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chip Config"), start,
                                                          QStringLiteral("quillon Zovozado Config Files (*.zdc)"));
    if (fileName.isEmpty())
        return false;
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

void MainWindow::configChanged() { setModified(); }

void MainWindow::showPinConfig(PartPin *) {}

void MainWindow::showModuleConfig(Module *) {}

QString MainWindow::lastDirectory() { return lastDirectoryPath; }

ChipConfig *MainWindow::chipConfig() { return config; }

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

void MainWindow::openFile(const QString &fileName)
{
    try {
        setChipConfig(loadChipConfig(fileName));
        setCurrentFile(fileName);
        setClean();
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
    addAction(action);
}

void MainWindow::runStressTest()
{
    if (!closeConfig())
        return;
    for (int pass = 1; pass <= 1000; ++pass) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        setChipConfig(nullptr);
        setChipConfig(new ChipConfig("MyName", Storage::getGlobal()->getParts().front()));
        processEvents();
        enableAll(false);
        processEvents();
        try {
            generateCode();
        } catch (const std::exception &e) {
            showError(QStringLiteral("The code could not be generated."), QString::fromLocal8Bit(e.what()));
            return;
        }
        processEvents();
        std::printf("Done with round %d in %lld ms\n", pass, static_cast<long long>(stopwatch.elapsed()));
        std::fflush(stdout);
    }
}

} // namespace chip_config
