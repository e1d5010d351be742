#pragma once

#include "raduvore/logic/framework/imainwindow.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QCloseEvent;

namespace chip_config {

class ChipConfig;
class Part;

// The one top-level window of the configurator and the owner of the current project.
class MainWindow : public QMainWindow, public IMainWindow
{
    Q_OBJECT

public:
    // Throws IllegalArgumentException "Main window already exists" for a second window.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Makes the project current (null: none); the window owns it and deletes the one it replaces.
    void setChipConfig(ChipConfig *chipConfig);
    // Sets the current file and, for a non-empty path, the last directory.
    void setCurrentFile(const QString &fileName);
    // Asks for a project file name to save to and makes it the current file; false on cancel.
    bool askSaveFileName();
    void updateWindowTitle();
    void setClean();
    // Whether the current project may be dropped; asks about a modified one.
    bool maybeSave();
    // Loads a project file and makes it current; a read error shows "The document could not be opened.".
    void openFile(const QString &fileName);
    // A new project "MyName" for the part; file name, modified flag and title stay as they are.
    void newConfigForPart(Part *part);
    // "NAME (PACKAGE)".
    static std::string partLabel(const Part *part);

    // The complete C initialisation text of the current project; the generator's errors pass.
    QByteArray generateCode();
    // Switches every module on; with setLocationsAndSignals also its last location and every signal.
    void enableAll(bool setLocationsAndSignals);
    void addStressTestAction();

    bool isModified() const { return modified; }
    QString currentFileName() const { return currentFile; }
    QString applicationName() const { return appName; }

    // Where showError reports instead of the modal box, for a run that has no display; empty for the box.
    using ErrorSink = std::function<void(const QString &text, const QString &detailedText)>;
    void setErrorSink(ErrorSink sink);

    ChipConfig *chipConfig() override;
    void showPinConfig(PartPin *pin) override;
    void showModuleConfig(Module *module) override;
    void showError(QString text, QString detailedText) override;
    void setModified() override;
    void configChanged() override;
    QString lastDirectory() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void saveConfig();
    void saveConfigAs();
    bool closeConfig();
    void runStressTest();

private:
    // Pending events, then the deferred deletions, then the window system.
    static void processEvents();

    const QString appName = QStringLiteral("quillon Zovozado");
    QList<QAction *> configActions;
    ChipConfig *config = nullptr;
    bool modified = false;
    QString currentFile;
    QString lastDirectoryPath;
    ErrorSink errorSink;
};

} // namespace chip_config
