#pragma once
// The modal progress dialog of a flashing: it starts its FlashThread at once and follows its label and
// progress. Cancel asks the worker to stop and waits up to 10 s for it; a worker still running after that
// is left running, and the dialog is deleted only once it has ended (workerEnded()).

#include <QDialog>

class ConnectionManager;
class FlashThread;
class QIODevice;
class QLabel;
class QProgressBar;

class FlashDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 ShutdownWaitMs = 10000;

    FlashDialog(ConnectionManager *connection, QIODevice *file, bool verify, bool reset, quint32 startAddress,
                QWidget *parent = nullptr);
    // Waits for a worker still running: release the dialog after workerEnded().
    ~FlashDialog() override;

    FlashThread *worker() const { return m_thread; }
    bool workerEnded() const;
    // True when Cancel gave up waiting for the worker: it still ran when the dialog closed.
    bool workerAbandoned() const { return m_abandoned; }

public slots:
    void reject() override;
    void displayError(const QString &text);

private:
    QLabel *m_label;
    QProgressBar *m_progress;
    FlashThread *m_thread;
    bool m_abandoned = false;
};
