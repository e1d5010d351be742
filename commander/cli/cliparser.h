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
    // One operand of a switch: how it is read, and the lines written when it is missing or wrong.
    struct Operand
    {
        enum Kind { Text, Number };
        Kind kind;
        int base; // for numbers: 10, or 0 for the 0x (hexadecimal) and 0 (octal) prefixes
        qint64 min;
        qint64 max;
        const char *missing; // nullptr: without this operand the switch is not recognised
        const char *invalid; // %1 stands for the operand as given
    };

    struct Operands
    {
        QString text[2];
        qint64 number[2] = {0, 0};
    };

    using Handler = void (CliParser::*)(const Operands &);

    // One command-line switch; the table of them drives both the parsing and the help text.
    struct Switch
    {
        const char *name;
        const char *shortName; // nullptr: none
        const char *help;      // the help line after its tab; nullptr: not listed
        Handler handler;
        int operandCount;
        Operand operands[2];
    };

    static const Switch switchTable[];

    void fail();
    void finish();
    void parseSwitch();
    static const Switch *findSwitch(const QString &name);
    static bool readNumber(const QString &text, const Operand &operand, qint64 *value);
    bool connectProbe();

    void printVersion();
    void printHelp(const Operands &);
    void printEmulatorList();
    void printMcuInfo(const Operands &);
    void printKitInfo(const Operands &);
    void setDebugMode(int mode);
    void showVersion(const Operands &);
    void setVerify(const Operands &);
    void setAddress(const Operands &operands);
    void setBoard(const Operands &operands);
    void setVariant(const Operands &operands);
    void setResetType(const Operands &operands);
    void resetTarget(const Operands &);
    void resetKit(const Operands &);
    void selectUsbAddress(const Operands &operands);
    void selectSerialNumber(const Operands &operands);
    void setSwoSpeed(const Operands &operands);
    void setSpeed(const Operands &operands);
    void selectDebugMode(const Operands &operands);
    void unlockChip(const Operands &);
    void flashSwitch(const Operands &operands);
    void flashFile(const QString &fileName);
    void installSwitch(const Operands &operands);
    void installPackage(const QString &package);
    void lockDebug(const Operands &);
    void unprotectFlash(const Operands &);
    void protectFlash(const Operands &operands);
    void uploadSwitch(const Operands &operands);
    void uploadToKit(const QString &fileName, const QString &destination);
    void readSwo(const Operands &);
    void selectFlashLoader(const Operands &operands);
    void unknownSwitch(const QString &name);

    void out(const QString &text);
    void err(const QString &text);

    int m_exitCode = 0;
    bool m_verify = false;
    quint32 m_startAddress = 0;
    QStringList m_arguments;
    int m_position = 0;
    QString m_switch;         // the switch being run
    bool m_probeUsed = false; // the switch being run has tried to open the probe
    ConnectionManager *m_connection;
    quint32 m_swoSpeed = 875000;
    bool m_done = false;
};
