#pragma once
// Programs a binary image into the target's flash: uploads a flash loader to target RAM, drives it
// through the mailbox there (erase, then one write per loader buffer), verifies by reading back and
// optionally resets the target. Runs as a worker thread in the window; the command line calls run()
// directly.

#include <QString>
#include <QThread>

#include <atomic>

class ConnectionManager;
class QIODevice;

// The loader image used by every later flashing in this process (the standard loader until changed).
void setFlashLoaderPath(const QString &path);
QString flashLoaderPath();
// True when the loader image (a file or one of the built-in images) can be read: a regular file only.
bool flashLoaderReadable(const QString &path);

class FlashThread : public QThread
{
    Q_OBJECT
public:
    FlashThread(ConnectionManager *connection, QIODevice *file, bool verify, bool reset, quint32 startAddress);

    // The thread's entry; the command line calls it directly on its own thread.
    void run() override;
    // Safe from any thread.
    void cancel();

signals:
    void flashingComplete();
    void updateProgress(int progress);
    void updateLabel(const QString &text);
    void errorEncountered(const QString &text);

private:
    struct Mailbox;

    void flash();
    bool uploadFlashLoader(double budget);
    bool prepareTarget();
    void erasePageZero();
    enum class Wait { Ready, Failed, Cancelled }; // Failed: the error is reported
    Wait waitForLoader(bool commandSent = false);
    bool programFlash(QIODevice *file, double budget);
    bool programSteps(QIODevice *file, double budget);
    bool verifyFlash(QIODevice *file, double budget);
    bool resetTarget();
    bool readMailbox(Mailbox *mailbox);
    bool writeMailbox(unsigned word, quint32 value);
    bool completeWrites();
    bool checkBuffer(const Mailbox &mailbox, quint32 bufferSize);
    // Refuses, before any erase, an image that does not start on a word of the internal flash or does not
    // fit in the flash it starts in; a size of 0 means not known.
    bool checkPlacement(qint64 imageSize, quint64 flashBytes, quint64 norBytes);
    void reportError(const QString &text);
    void addProgress(double amount);

    ConnectionManager *m_connection;
    QIODevice *m_file;
    bool m_verify;
    bool m_reset;
    quint32 m_startAddress;
    std::atomic<bool> m_cancelled{false};
    double m_progress = 0;
    bool m_smallBuffer = false;
    quint32 m_loaderSize = 0;
    bool m_builtInLoader = false;
    quint32 m_ramSize = 0; // from the device information; 0 when unreadable
};
