/*
 * Builds a throw-away studio installation: one temporary folder holds the settings, another the
 * installed files. The constructor joins them by recording the second in the first, and the add
 * functions then fill the installation.
 */
#include "studiofolder.h"

#include "commander/app/studiosettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zktest {

StudioFolder::StudioFolder()
{
    // This must come before the write below, which would otherwise land in the user's own
    // settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    writeInstallDir(installDir());
}

bool StudioFolder::isValid() const
{
    // Reading the folder back proves that the settings are in effect, not just that the folders
    // exist.
    return m_settings.isValid() && m_install.isValid() && readInstallDir() == installDir();
}

QString StudioFolder::installDir() const { return m_install.path() + QLatin1Char('/'); }

QString StudioFolder::addFile(const QString &relativePath, const QByteArray &contents)
{
    const QString path = installDir() + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too and gives an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return path;
}

QString StudioFolder::addDemo(const QString &kitFolder, const QString &demo, const QStringList &binFiles,
                              const QString &readme)
{
    const QString folder = QStringLiteral("kits/%1/examples/%2/").arg(kitFolder, demo);
    // Made here so that a demo without files still has its bin folder.
    QDir().mkpath(installDir() + folder + QStringLiteral("bin"));
    for (const QString &file : binFiles)
        addFile(folder + QStringLiteral("bin/") + file);
    if (!readme.isNull())
        addFile(folder + QStringLiteral("readme.txt"), readme.toUtf8());
    return installDir() + folder + QStringLiteral("bin");
}

} // namespace zktest
