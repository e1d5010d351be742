#pragma once
// Files the user names: the name is taken as the platform gives it, and a file is read only when it is a
// regular file, never a pipe, FIFO, device or folder.

#include <QByteArray>
#include <QString>

class QFile;

namespace commander {

// A file name from the platform's bytes (a program argument). Bytes that decode as the platform decodes
// names give the same text as QFile::decodeName; a byte of a sequence that is not valid UTF-8 is kept as
// the code unit U+DC80 + (byte - 0x80), so fileNameBytes() gives back exactly the bytes given.
QString fileNameFromBytes(const QByteArray &bytes);
QByteArray fileNameBytes(const QString &name);

// Opens the named file read-only when it is a regular file or a built-in resource (":/..."). Anything else
// is refused at once, without waiting for a writer. False when the file cannot be opened or is refused.
bool openRegularFile(QFile *file, const QString &name);

} // namespace commander
