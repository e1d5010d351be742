#include "commander/app/studiosettings.h"

#include <QSettings>

namespace {

const char organization[] = "Vorsande";
const char application[] = "Corrasel Studio";
const char group[] = "General";
const char installDirKey[] = "install_dir";
const char commanderApplication[] = "quillon Zirodiriz";

} // namespace

QString readInstallDir()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(organization),
                       QLatin1String(application));
    settings.beginGroup(QLatin1String(group));
    const QString dir = settings.value(QLatin1String(installDirKey)).toString();
    settings.endGroup();
    return dir;
}

void writeInstallDir(const QString &dir)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(organization),
                       QLatin1String(application));
    settings.beginGroup(QLatin1String(group));
    settings.setValue(QLatin1String(installDirKey), dir);
    settings.endGroup();
}

QString firmwareDir()
{
    const QString dir = readInstallDir();
    // Appended as stored: the studio writes the folder with its trailing separator.
    return dir.isEmpty() ? QString() : dir + QStringLiteral("kits/firmware/");
}

QString appDataDir()
{
    QString base = qEnvironmentVariableIsSet("APPDATA") ? qEnvironmentVariable("APPDATA") : QStringLiteral("../");
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return base + QStringLiteral("/vorsande/");
}

QVariant readCommanderSetting(const QString &key, const QVariant &fallback)
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(organization),
                             QLatin1String(commanderApplication));
    return settings.value(key, fallback);
}

void writeCommanderSetting(const QString &key, const QVariant &value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(organization),
                       QLatin1String(commanderApplication));
    settings.setValue(key, value);
}
