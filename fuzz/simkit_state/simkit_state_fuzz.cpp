// Feeds arbitrary bytes as the simulated kit's state file: the kit either loads it or refuses the folder
// with a message, and never writes into a refused folder.

#include "commander/clock/clock.h"
#include "commander/simkit/simkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static simkit::Scenario scenario = [] {
        simkit::Scenario s;
        QString error;
        if (!simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO), &s, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        return s;
    }();
    const QString path = QDir(folder.path()).filePath(QStringLiteral("state.dat"));
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            std::abort();
    }
    bool refused = false;
    {
        simkit::SimKit kit(scenario, std::make_shared<commander::SimulatedClock>(), folder.path());
        refused = !kit.stateError().isEmpty();
        if (refused && !kit.stateError().contains(path))
            std::abort(); // the message names the file
    }
    if (refused) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != input)
            std::abort(); // a refused state is left as it was
    }
    return 0;
}
