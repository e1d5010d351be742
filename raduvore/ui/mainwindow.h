#pragma once

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/reports/reportwriter.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QCloseEvent;
class QMenu;
class QTextDocument;
class QToolBar;

namespace chip_config {

class AllConnections;
class AllPinConfigView;
class ChipConfig;
class ChipConfigReportGenerator;
class MatrixView;
class ModuleConfigView;
class ModuleOverview;
class PackageView;
class Part;
class PinConfigView;
class ReportAction;
class ReportView;

// The one top-level window of the configurator: the owner of the current project and of every view
// and dialog that shows it.
class MainWindow : public QMainWindow, public IMainWindow
{
    Q_OBJECT

public:
    // Throws IllegalArgumentException "Main window already exists" for a second window.
    explicit MainWindow(QWidget *parent = nullptr);
    // Closes the project's dialogs without asking, then ends the registration.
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
    // A project lacking pin configurations gets default ones and counts as modified.
    void openFile(const QString &fileName);
    // A new project "MyName" for the part; file name, modified flag and title stay as they are.
    void newConfigForPart(Part *part);
    // "NAME (PACKAGE)".
    static std::string partLabel(const Part *part);
    // Adds a default pin configuration, a child of the project, for each part pin that has none;
    // returns how many were added.
    static int addMissingPinConfigs(ChipConfig *chipConfig);

    // The complete C initialisation text of the current project; the generator's errors pass.
    QByteArray generateCode();
    // Switches every module on; with setLocationsAndSignals also its last location and every signal.
    void enableAll(bool setLocationsAndSignals);
    void addStressTestAction();
    // Test seam: the number of stress-test passes (1000), fewer where every pass runs much slower.
    void setStressTestPasses(int passes) { stressTestPasses = passes; }

    bool isModified() const { return modified; }
    QString currentFileName() const { return currentFile; }
    QString applicationName() const { return appName; }
    const QList<QAction *> &projectActions() const { return configActions; }

    // The views and dialogs of the open project; null where there is none.
    ModuleOverview *moduleOverviewWidget() const { return moduleOverview; }
    PackageView *packageDrawing() const { return packageView; }
    MatrixView *matrixDialog() const;
    AllPinConfigView *pinListDialog() const;
    ReportView *codeViewer() const;
    ReportView *reportViewer(const std::string &title) const;
    PinConfigView *pinConfigDialog(PartPin *pin) const;
    ModuleConfigView *moduleConfigDialog(Module *module) const;
    ReportAction *moduleReportAction() const { return moduleReportAct; }
    ReportAction *pinReportAction() const { return pinReportAct; }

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

Q_SIGNALS:
    void styleColor(AllConnections *connections);

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void newConfig();
    void openConfig();
    void saveConfig();
    void saveConfigAs();
    bool closeConfig();
    void showCode();
    void showMatrixView();
    void showAllPinConfigView();
    void about();
    void runStressTest();
    void showReport(ChipConfigReportGenerator &generator);
    void styleColor();
    void initialZoomPackage();
    void doTurn();
    void print();
    void exportPdf();
    void zoomIn();
    void zoomFit();
    void zoomOut();

private:
    void createMenus();
    void createToolBars();
    void applyStyleSheet();
    void createViews();
    void closeAllViews();
    // Takes the keyboard focus off the project's dialogs, so that editors finish while the project lives.
    void releaseDialogFocus();
    // False when the generator threw; the document is then left as it was.
    bool fillReport(QTextDocument *document, ChipConfigReportGenerator &generator);
    // Show the code or the report; false after the error box when the generator threw.
    bool presentCode();
    bool presentReport(ChipConfigReportGenerator &generator);
    QAction *addProjectAction(QAction *action);
    // Pending events, then the deferred deletions, then the window system.
    static void processEvents();

    const QString appName = QStringLiteral("quillon Zovozado");
    QMenu *fileMenu = nullptr;
    QAction *newAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    QAction *closeAct = nullptr;
    QAction *quitAct = nullptr;
    QMenu *viewMenu = nullptr;
    QAction *matrixViewAct = nullptr;
    QAction *pinConfigViewAct = nullptr;
    QMenu *outputMenu = nullptr;
    ReportAction *moduleReportAct = nullptr;
    ReportAction *pinReportAct = nullptr;
    std::unique_ptr<ChipConfigReportGenerator> moduleReportGenerator;
    std::unique_ptr<ChipConfigReportGenerator> pinReportGenerator;
    QAction *codeAct = nullptr;
    QMenu *helpMenu = nullptr;
    QToolBar *toolBar = nullptr;
    QAction *turnAct = nullptr;
    QAction *printAct = nullptr;
    QAction *pdfAct = nullptr;
    QAction *zoomInAct = nullptr;
    QAction *zoomFitAct = nullptr;
    QAction *zoomOutAct = nullptr;
    QList<QAction *> configActions;
    ReportWriter reportWriter;
    ModuleOverview *moduleOverview = nullptr;
    PackageView *packageView = nullptr;
    QPointer<MatrixView> matrixView;
    QPointer<AllPinConfigView> allPinConfigView;
    QPointer<ReportView> codeView;
    std::map<std::string, QPointer<ReportView>> reportViews;
    ChipConfig *config = nullptr;
    bool modified = false;
    QString currentFile;
    QString lastDirectoryPath;
    std::map<PartPin *, QPointer<PinConfigView>> pinConfigViews;
    std::map<Module *, QPointer<ModuleConfigView>> moduleConfigViews;
    ErrorSink errorSink;
    int stressTestPasses = 1000;
};

} // namespace chip_config
