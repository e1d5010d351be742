// Feeds arbitrary bytes as a recovery package: split it and rebuild its firmware package, without a kit.

#include "commander/identity/boardinfo.h"
#include "commander/install/recovereepromthread.h"
#include "commander/jlink/connectionmanager.h"

#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::FILE *sink = std::freopen("/dev/null", "w", stdout);
    // Kept for the whole process, so each input overwrites the same file.
    static QTemporaryDir folder;
    // The comma expression installs the factory and then yields true, which makes the installation
    // happen once, on the first input.
    static const bool factory = (commander::installBoardInfoFactory(), true);
    (void)sink;
    (void)factory;
    const QString path = folder.filePath(QStringLiteral("input.qxr"));
    {
        // The enclosing block closes the file, and so flushes it, before the thread object gets
        // its path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return 0;
    }
    ConnectionManager connection;
    QTemporaryFile output;
    RecoverEepromThread thread(path, &output, &connection);
    // Called directly, so the work ends before output and connection are destroyed.
    thread.run();
    return 0;
}
