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
    void setStressTestPasses(int passes) { m_stressTestPasses = passes; }

    bool isModified() const { return m_modified; }
    QString currentFileName() const { return m_currentFile; }
    QString applicationName() const { return m_appName; }
    const QList<QAction *> &projectActions() const { return m_configActions; }

    // The views and dialogs of the open project; null where there is none.
    ModuleOverview *moduleOverviewWidget() const { return m_moduleOverview; }
    PackageView *packageDrawing() const { return m_packageView; }
    MatrixView *matrixDialog() const;
    AllPinConfigView *pinListDialog() const;
    ReportView *codeViewer() const;
    ReportView *reportViewer(const std::string &title) const;
    PinConfigView *pinConfigDialog(PartPin *pin) const;
    ModuleConfigView *moduleConfigDialog(Module *module) const;
    ReportAction *moduleReportAction() const { return m_moduleReportAct; }
    ReportAction *pinReportAction() const { return m_pinReportAct; }

    // Where showError and the note on reset settings report instead of the modal box, for a run that has no
    // display; empty for the box.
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
    // The longest text and details a message box or the error sink shows.
    static constexpr int maxMessageCharacters = 2000;
    // The box (QMessageBox::Icon) with the texts, each cut at maxMessageCharacters, or the error sink.
    void showMessage(int icon, const QString &text, const QString &detailedText);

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

    const QString m_appName = QStringLiteral("quillon Zovozado");
    QMenu *m_fileMenu = nullptr;
    QAction *m_newAct = nullptr;
    QAction *m_openAct = nullptr;
    QAction *m_saveAct = nullptr;
    QAction *m_saveAsAct = nullptr;
    QAction *m_closeAct = nullptr;
    QAction *m_quitAct = nullptr;
    QMenu *m_viewMenu = nullptr;
    QAction *m_matrixViewAct = nullptr;
    QAction *m_pinConfigViewAct = nullptr;
    QMenu *m_outputMenu = nullptr;
    ReportAction *m_moduleReportAct = nullptr;
    ReportAction *m_pinReportAct = nullptr;
    std::unique_ptr<ChipConfigReportGenerator> m_moduleReportGenerator;
    std::unique_ptr<ChipConfigReportGenerator> m_pinReportGenerator;
    QAction *m_codeAct = nullptr;
    QMenu *m_helpMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_turnAct = nullptr;
    QAction *m_printAct = nullptr;
    QAction *m_pdfAct = nullptr;
    QAction *m_zoomInAct = nullptr;
    QAction *m_zoomFitAct = nullptr;
    QAction *m_zoomOutAct = nullptr;
    QList<QAction *> m_configActions;
    ReportWriter m_reportWriter;
    ModuleOverview *m_moduleOverview = nullptr;
    PackageView *m_packageView = nullptr;
    QPointer<MatrixView> m_matrixView;
    QPointer<AllPinConfigView> m_allPinConfigView;
    QPointer<ReportView> m_codeView;
    std::map<std::string, QPointer<ReportView>> m_reportViews;
    ChipConfig *m_config = nullptr;
    bool m_modified = false;
    QString m_currentFile;
    QString m_lastDirectoryPath;
    std::map<PartPin *, QPointer<PinConfigView>> m_pinConfigViews;
    std::map<Module *, QPointer<ModuleConfigView>> m_moduleConfigViews;
    ErrorSink m_errorSink;
    int m_stressTestPasses = 1000;
};

} // namespace chip_config
