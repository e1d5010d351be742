#pragma once
// Installs a firmware package into the kit's board controller over the kit protocol: an application package
// replaces the kit's "\appl" files (through the boot monitor) and restarts the kit; a boot package replaces
// the boot monitor. Runs as a worker thread behind the install dialog; the command line calls run() directly.

#include <QByteArray>
#include <QString>
#include <QThread>

#include <cstdint>
#include <cstdio>

class ConnectionManager;
class QFile;

class InstallThread : public QThread
{
    Q_OBJECT
public:
    // The file is opened for reading and kept by the caller.
    InstallThread(QFile *file, ConnectionManager *connection);

    void run() override;

    int checkManifest(std::FILE *stream, const QByteArray &pattern);
    bool installFiles(std::FILE *stream, uint16_t count, const QByteArray &pattern);
    int upgradeBootloader(std::FILE *stream);
    bool resetKit(int steps, double from, double to);

signals:
    void installComplete();
    void updateProgress(int progress);
    void updateLabel(const QString &text);
    void errorEncountered(const QString &text);

private:
    bool install(std::FILE *stream);
    bool enterBootMonitor();
    bool probeConflict();
    void addProgress(double amount);
    void setProgress(double value);
    void label(const QString &text);
    void error(const QString &text);

    ConnectionManager *m_connection;
    QFile *m_file;
    double m_progress = 0;
};
