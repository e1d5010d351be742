#pragma once
// File names as the platform gives them: the bytes of a program argument, an environment variable or a
// folder entry become a text that gives back exactly those bytes, also when they are not valid UTF-8.

#include <QByteArray>
#include <QString>

namespace util {

// A file name from the platform's bytes. Where names are UTF-8, a valid sequence gives its character and
// every byte of an invalid one the private-use character U+EF00 + byte (U+EF80 to U+EFFF), as does every
// byte of a valid sequence for one of those characters itself; so fileNameBytes() gives back exactly the
// bytes given. Elsewhere the platform's own conversion (QFile::decodeName and encodeName) holds.
QString fileNameFromBytes(const QByteArray &bytes);
QByteArray fileNameBytes(const QString &name);

// Where the platform names files in UTF-8, makes Qt convert every file name, program argument and
// environment value as the two functions above do (its locale codec), so a name that is not valid
// UTF-8 opens, saves, lists in a file dialog and prints as it is. Called once at the start of main,
// before any other thread exists; later calls do nothing.
void useFileNamesAsGiven();

} // namespace util
