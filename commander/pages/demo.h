#pragma once
// One ready-built example program of a kit, as the development studio installs it:
// <demo folder>/bin/<name>.bin, with an optional .out and .ebin beside it and the demo's readme.txt.

#include <QObject>
#include <QString>

class Demo : public QObject
{
    Q_OBJECT
public:
    // binaryPath: the demo's .bin file.
    explicit Demo(const QString &binaryPath, QObject *parent = nullptr);

    // Valid when the demo's readme.txt could be read.
    bool isValid() const { return m_valid; }
    QString name() const { return m_name; }
    QString summary() const { return m_summary; }
    QString description() const { return m_description; }
    QString binaryPath() const { return m_binaryPath; }
    // Empty when the file does not exist.
    QString outPath() const { return m_outPath; }
    QString ebinPath() const { return m_ebinPath; }

private:
    bool m_valid = false;
    QString m_name;
    QString m_summary;
    QString m_description;
    QString m_binaryPath;
    QString m_outPath;
    QString m_ebinPath;
};
