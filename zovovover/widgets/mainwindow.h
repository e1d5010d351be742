#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QSize>
#include <QString>

#include <memory>

class DefinitionManager;
class LogoMdiArea;
class QAction;
class QCloseEvent;
class QLinearGradient;
class QMdiSubWindow;
class SimulationManager;

// The estimator's one window: menus, tool bars and a tabbed workspace holding at most one open
// session and any number of report tabs.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Adds a tab to the window's workspace; the tab deletes the widget when it closes.
    static QMdiSubWindow *addMdiWindow(QWidget *widget, const QIcon &icon);

    // Replaces the open session by the one read from the file; false when nothing was opened.
    bool openSessionFile(const QString &path);

    // Largest session file that is opened.
    static constexpr qint64 maxSessionFileSize = 64 * 1024 * 1024;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void updateStyleSheet();
    void updateLogoArea(QSize size);
    void newSession();
    bool openSession();
    bool saveSession();
    bool saveSessionAs();
    bool closeSession();
    void about();
    void startDemoMode();
    void startSimulation();
    void showCurrentConfiguration();
    void showCurrentReport();
    void closeTab(int index);
    void closeSessionAction();

private:
    void createActions();
    void createToolBar();
    void updateActions();
    // Whether the open session may be dropped, after asking Save / Discard / Cancel.
    bool confirmCloseSession();
    void showSession(SimulationManager *newSession);
    // Gives the sub-window's tab its widget's title as written, cut where it is long.
    void showTitleInTab(QMdiSubWindow *window);
    // Writes the session to fileName; a failure with a name is told.
    bool writeSession();

    SimulationManager *m_session = nullptr;
    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_closeAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_startSimulationAction = nullptr;
    LogoMdiArea *m_mdiArea = nullptr;
    std::unique_ptr<QLinearGradient> m_backgroundGradient;
    QString m_fileName;
    std::unique_ptr<DefinitionManager> m_definitions;

    static MainWindow *instance;
};

// The about box's links to the read-me and the user guide of the checkout in `folder`: each a link that
// opens the file where it is there, its name as plain text where it is not.
QString aboutDocumentLinks(const QString &folder);
