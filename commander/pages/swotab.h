#pragma once
// The "SWO Terminal" page: a read-only console showing the text the target writes over Serial Wire Output,
// with start/stop and clear.

#include <QString>
#include <QWidget>

class ConnectionManager;
class QPlainTextEdit;
class QPushButton;
class SwoThread;

class SWOTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LineLength = 60;

    explicit SWOTab(ConnectionManager *connection, QWidget *parent = nullptr);
    // Stops a running capture and waits for the worker to end.
    ~SWOTab() override;

    SwoThread *worker() const { return m_worker; }

public slots:
    void startStopSWO();
    void jlinkStateChange(bool connected, bool kitDetected);
    void insertText(const QString &text);

private:
    void showHelp();
    void clearConsole();
    void endCapture();

    ConnectionManager *m_connection;
    SwoThread *m_worker;
    QPlainTextEdit *m_console;
    QPushButton *m_startStopButton;
    QPushButton *m_clearButton;
    bool m_running = false;
    bool m_helpShown = false;
    int m_columnBudget = LineLength;
};
