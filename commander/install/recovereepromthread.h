#pragma once
// Splits a recovery package (identity record, inner firmware package, recovery entry) and rebuilds the
// firmware package with the recovery entry placed before its last entry, into the given output file. The
// identity record's board number and variant become the kit's board overrides.

#include <QByteArray>
#include <QString>
#include <QThread>

#include <cstdio>
#include <memory>

class ConnectionManager;
class QFile;
class QTemporaryFile;

class RecoverEepromThread : public QThread
{
    Q_OBJECT
public:
    RecoverEepromThread(const QString &path, QFile *output, ConnectionManager *connection, QObject *parent = nullptr);
    ~RecoverEepromThread() override;

    void run() override;

    bool openPackages();
    bool splitPackage();
    bool rebuildPackage();

    // The kit serial number of the identity record (after a successful split).
    quint32 serialNumber() const { return m_serial; }

signals:
    void errorEncountered(const QString &text);
    void manifestData(const QString &text);
    void recoverFileReady(int serialNumber);

private:
    void error(const QString &text);

    QString m_path;
    QFile *m_output;
    ConnectionManager *m_connection;
    std::unique_ptr<QFile> m_recovery;
    std::unique_ptr<QTemporaryFile> m_input;
    QByteArray m_recoveryEntry;
    quint32 m_serial = 0;
};
