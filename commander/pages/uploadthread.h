#pragma once
// Uploads a host file into the kit's file system in 400-byte chunks, in its own thread.

#include <QString>
#include <QThread>

#include <atomic>

class QIODevice;

class UploadThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int ChunkSize = 400;

    // file: open for reading, not owned, read only by the worker while it runs. kitPath: the file's path on
    // the kit, "\FLASH\" and its name.
    UploadThread(QIODevice *file, const QString &kitPath);

    // Runs the upload on the calling thread (the command line) or, through start(), on the worker's.
    void run() override;
    // Safe from any thread: the worker stops before its next chunk, without a further signal.
    void requestStop();

signals:
    void uploadComplete();
    void updateProgress(int percent);
    void errorEncountered(const QString &text);

private:
    void upload();

    QIODevice *m_file;
    QString m_kitPath;
    std::atomic<bool> m_stopRequested{false};
};
