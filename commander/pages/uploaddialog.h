#pragma once
// The modal progress dialog of an upload to the kit's "FLASH" folder: it starts its UploadThread at once.
// Cancel asks the worker to stop before its next chunk and waits up to 10 s for it; a worker still running
// after that is left running, and the dialog is deleted only once it has ended (workerEnded()).

#include <QDialog>

class QFile;
class QProgressBar;
class UploadThread;

class UploadDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 ShutdownWaitMs = 10000;

    // file: open for reading, not owned; fileName: its name without folder.
    UploadDialog(QFile *file, const QString &fileName);
    // Waits for a worker still running: release the dialog after workerEnded().
    ~UploadDialog() override;

    UploadThread *worker() const { return m_thread; }
    bool workerEnded() const;

public slots:
    void uploadComplete();
    void displayError(const QString &text);
    void reject() override;

private:
    QProgressBar *m_progress;
    UploadThread *m_thread;
};
