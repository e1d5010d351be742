#pragma once
// A development studio installed in a temporary folder: its installation folder recorded in the studio's
// settings (in a temporary configuration folder, through QSettings::setPath), with kit folders below it
// holding demos (kits/<kit folder>/examples/<demo>/bin/<files>, readme.txt in the demo folder).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zktest {

class StudioFolder
{
public:
    // Points the user-scope INI settings at a new temporary folder and records the installation folder
    // in them (with a trailing separator, as the studio writes it).
    StudioFolder();

    bool isValid() const;
    // With a trailing separator.
    QString installDir() const;
    QString configurationDir() const { return m_settings.path(); }

    // Writes `relativePath` below the installation folder, creating its folders; returns the full path.
    QString addFile(const QString &relativePath, const QByteArray &contents = QByteArray("image"));
    // A demo of a kit: every file of `binFiles` in its bin folder, and readme.txt with `readme` unless
    // that is null. Returns the demo's bin folder.
    QString addDemo(const QString &kitFolder, const QString &demo, const QStringList &binFiles,
                    const QString &readme = QStringLiteral("A demo.\n"));

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_install;
};

} // namespace zktest
