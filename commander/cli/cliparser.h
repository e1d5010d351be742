#pragma once
// The console face of zKCommander: runs the command-line switches one after the other, in the
// order given; the first failure ends the run with exit code 1.

#include <QObject>
#include <QString>
#include <QStringList>

class ConnectionManager;

class CliParser : public QObject
{
    Q_OBJECT
public:
    // arguments: the program's arguments without the program name.
    explicit CliParser(const QStringList &arguments, QObject *parent = nullptr);

    int exitCode() const { return m_exitCode; }

signals:
    void done();

public slots:
    void parseAll();
    void showUpdate(const QString &text);
    void showError(const QString &text);

private:
    void fail();
    void finish();
    void parseSwitch();
    bool takeOperand(QString *operand);
    bool connectProbe();

    void printVersion();
    void printHelp();
    void printEmulatorList();
    void printMcuInfo();
    void printKitInfo();
    void setDebugMode(int mode);
    void setAddress();
    void setBoard();
    void setVariant();
    void setResetType();
    void resetTarget();
    void resetKit();
    void selectUsbAddress();
    void selectSerialNumber();
    void setSwoSpeed();
    void setSpeed();
    void selectDebugMode();
    void unlockChip();
    void flashSwitch();
    void flashFile(const QString &fileName);
    void lockDebug();
    void unprotectFlash();
    void protectFlash();
    void uploadSwitch();
    void uploadToKit(const QString &fileName, const QString &destination);
    void readSwo();
    void selectFlashLoader();
    void notAvailable(const QString &name);
    void unknownSwitch(const QString &name);

    void out(const QString &text);
    void err(const QString &text);

    int m_exitCode = 0;
    bool m_verify = false;
    quint32 m_startAddress = 0;
    QStringList m_arguments;
    int m_position = 0;
    ConnectionManager *m_connection;
    quint32 m_swoSpeed = 875000;
    bool m_done = false;
};
