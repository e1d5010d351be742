#pragma once
// Files the user names: the name is taken as the platform gives it, and a file is read only when it is a
// regular file, never a pipe, FIFO, device or folder.

#include <QString>

class QFile;

namespace commander {

// Opens the named file read-only when it is a regular file or a built-in resource (":/..."); the name's
// bytes are those util::fileNameBytes gives. Anything else is refused at once, without waiting for a
// writer. False when the file cannot be opened or is refused.
bool openRegularFile(QFile *file, const QString &name);

} // namespace commander
