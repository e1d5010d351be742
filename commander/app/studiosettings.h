#pragma once
// The maker's development studio records its installation folder in its own settings; the
// kit firmware packages and the demos are found below it.

#include <QString>
#include <QVariant>

QString readInstallDir();
void writeInstallDir(const QString &dir);
// The firmware folder below the installation folder; empty when the installation folder is.
QString firmwareDir();
QString appDataDir();

// The commander's own settings (INI, user scope, "Vorsande"/"quillon Zirodiriz"); keys as "Group/key".
QVariant readCommanderSetting(const QString &key, const QVariant &fallback = QVariant());
void writeCommanderSetting(const QString &key, const QVariant &value);
