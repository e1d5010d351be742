#pragma once
// The maker's development studio records its installation folder in its own settings; the
// kit firmware packages and the demos are found below it.

#include <QString>

QString readInstallDir();
void writeInstallDir(const QString &dir);
// The firmware folder below the installation folder; empty when the installation folder is.
QString firmwareDir();
QString appDataDir();
