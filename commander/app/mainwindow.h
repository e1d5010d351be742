#pragma once

#include <QMainWindow>

class ConnectionManager;
class DeviceSelector;
class MainWidget;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;

// The commander's one window: menus, the "J-Link" tool bar with the probe chooser and the speed box,
// the status line with the probe's firmware, and the page frame.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The one window, made on the first call.
    static MainWindow *instance();

    void setRecoveryVisible(bool visible);

    ConnectionManager *connection() const { return m_connection; }
    MainWidget *pageFrame() const { return m_pageFrame; }
    DeviceSelector *deviceSelector() const { return m_deviceSelector; }
    QPushButton *connectButton() const { return m_connectButton; }
    QComboBox *speedBox() const { return m_speedBox; }
    QToolBar *toolBar() const { return m_toolBar; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QAction *recoveryAction() const { return m_recoveryAction; }

    // The online help address: the setting "Help/url", by default the project's README.
    static QUrl documentationUrl();

public slots:
    void about();
    void showConnectionError(const QString &text);
    void jlinkStateChange(bool connected, bool kit);
    void showDocumentation();
    void changeSpeed(int index);
    void startEepromRecovery();
    void refresh(bool listEnabled);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow();
    void buildContents();
    void growToContents();
    void createMenus();
    void createToolBar();
    void selectCurrentSpeed();

    MainWidget *m_pageFrame = nullptr;
    ConnectionManager *m_connection = nullptr;
    QPushButton *m_connectButton = nullptr;
    DeviceSelector *m_deviceSelector = nullptr;
    QComboBox *m_speedBox = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_statusLabel = nullptr;
    QAction *m_recoveryAction = nullptr;
};
