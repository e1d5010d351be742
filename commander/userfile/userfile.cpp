/*
 * Turns a user's file name into an open QFile: resource names go through Qt, other names through a
 * POSIX descriptor that is checked before the QFile receives it.
 */
#include "commander/userfile/userfile.h"

#include "util/filename.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace commander {

bool openRegularFile(QFile *file, const QString &name)
{
    if (name.startsWith(QLatin1String(":/"))) {
        file->setFileName(name);
        return file->open(QIODevice::ReadOnly);
    }
    const QByteArray path = util::fileNameBytes(name);
    // open() would stop at a zero byte and so open a shorter name than the one given.
    if (path.isEmpty() || path.contains('\0'))
        return false;
    // Without O_NONBLOCK opening a FIFO would wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status;
    const int flags = ::fcntl(fd, F_GETFL);
    // The type is tested on the open descriptor, so it describes the very file that will be read.
    // Blocking mode is restored before QFile takes over.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace commander
