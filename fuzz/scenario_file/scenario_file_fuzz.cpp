// Feeds arbitrary bytes as a scenario file of the simulated kit: the reader either takes the file or
// refuses it with a message that names it, and a kit built from what it takes lists its probes.

#include "commander/clock/clock.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/scenario.h"
#include "commander/simkit/simkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "scenario file fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        fail("no temporary folder");
    const QString path = QDir(folder.path()).filePath(QStringLiteral("scenario.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file");
    }
    simkit::Scenario scenario;
    QString error;
    if (!simkit::Scenario::fromFile(path, &scenario, &error)) {
        if (!error.contains(path))
            fail("a refusal that does not name the file");
        return 0;
    }
    simkit::SimKit kit(scenario, std::make_shared<commander::SimulatedClock>(), QString());
    jlink::EmuConnectInfo probes[8];
    const int listed = kit.emuGetList(jlink::HostInterfaceUsb, probes, 8);
    if (listed < 0)
        fail("the probe list failed");
    return 0;
}
