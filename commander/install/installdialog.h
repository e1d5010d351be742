#pragma once
// The modal progress dialog of a firmware install: starts the install worker at once, follows its label and
// progress, shows its errors, and ends when the worker ends. It cannot be closed while the worker runs.

#include <QDialog>

class ConnectionManager;
class InstallThread;
class QFile;
class QLabel;
class QProgressBar;

class InstallDialog : public QDialog
{
    Q_OBJECT
public:
    InstallDialog(QFile *file, ConnectionManager *connection, QWidget *parent = nullptr);
    ~InstallDialog() override;

    // Blocks until the install worker has ended.
    void waitForWorker();

signals:
    void installComplete();

public slots:
    void displayError(const QString &text);
    void reject() override;

private:
    // Gives the pages the connection's state changes again, once the worker has ended.
    void releaseStateChanges();

    ConnectionManager *m_connection;
    bool m_holdsStateChanges = false;
    QLabel *m_label;
    QProgressBar *m_progress;
    InstallThread *m_thread;
};
