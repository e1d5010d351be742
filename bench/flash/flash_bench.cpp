// Prints, for a 1 MiB image on a 1 MiB target behind the simulated kit: the time of program plus
// verify through the flash loader, the probe-library calls per KiB, and the time of writing the same
// bytes to target RAM directly through the probe layer in pieces of the loader's buffer size. Then the
// time of saving the kit's state after such a flash in a folder below the working folder, and the part of it
// spent syncing its files and the folder to the disk.

#include "commander/clock/clock.h"
#include "commander/flash/flashthread.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "simtarget.h"
#include "util/fileutil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Forwards every call to the simulated kit and counts it.
class CountingProbe : public jlink::ProbeLibrary
{
public:
    explicit CountingProbe(std::shared_ptr<jlink::ProbeLibrary> inner) : m_inner(std::move(inner)) {}
    std::atomic<quint64> m_calls{0};

#define FORWARD(ret, name, params, args) \
    ret name params override \
    { \
        ++m_calls; \
        return m_inner->name args; \
    }
    FORWARD(int, execCommand, (const char *c, char *e, int n), (c, e, n))
    FORWARD(int, emuGetList, (int mask, jlink::EmuConnectInfo *i, int n), (mask, i, n))
    FORWARD(int, emuSelectByUsbSn, (quint32 sn), (sn))
    FORWARD(int, selectUsb, (int a), (a))
    FORWARD(const char *, openEx, (jlink::LogCallback l, jlink::LogCallback e), (l, e))
    FORWARD(void, close, (), ())
    FORWARD(void, getFirmwareString, (char *b, int n), (b, n))
    FORWARD(int, getDllVersion, (), ())
    FORWARD(int, getSn, (), ())
    FORWARD(int, tifSelect, (int t), (t))
    FORWARD(void, setSpeed, (quint32 k), (k))
    FORWARD(quint32, getSpeed, (), ())
    FORWARD(void, getSpeedInfo, (jlink::SpeedInfo * i), (i))
    FORWARD(int, halt, (), ())
    FORWARD(int, isHalted, (), ())
    FORWARD(void, go, (), ())
    FORWARD(void, goIntDis, (), ())
    FORWARD(int, setResetType, (int t), (t))
    FORWARD(int, reset, (), ())
    FORWARD(quint32, readReg, (int i), (i))
    FORWARD(int, writeReg, (int i, quint32 v), (i, v))
    FORWARD(int, readMem, (quint32 a, quint32 n, void *d), (a, n, d))
    FORWARD(int, readMemU16, (quint32 a, quint32 n, quint16 *d, quint8 *s), (a, n, d, s))
    FORWARD(int, readMemU32, (quint32 a, quint32 n, quint32 *d, quint8 *s), (a, n, d, s))
    FORWARD(int, writeMem, (quint32 a, quint32 n, const void *d), (a, n, d))
    FORWARD(int, writeU32, (quint32 a, quint32 v), (a, v))
    FORWARD(int, writeBits, (), ())
    FORWARD(int, swoControl, (quint32 c, void *d), (c, d))
    FORWARD(void, swoRead, (quint8 * d, quint32 o, quint32 *n), (d, o, n))
    FORWARD(int, emuComWrite, (quint32 c, quint32 n, const void *d), (c, n, d))
    FORWARD(int, emuComRead, (quint32 c, quint32 n, void *d), (c, n, d))
    FORWARD(int, readEmuConfigMem, (quint8 * d, quint32 o, quint32 n), (d, o, n))
    FORWARD(int, writeEmuConfigMem, (const quint8 *d, quint32 o, quint32 n), (d, o, n))
#undef FORWARD

private:
    std::shared_ptr<jlink::ProbeLibrary> m_inner;
};

constexpr int ImageSize = 1024 * 1024;
constexpr int Saves = 20;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    simkit::Scenario scenario;
    QString error;
    if (!simkit::Scenario::fromText(QStringLiteral("[probe]\nserial = 1\nattached = kit\n[target]\nfamily = 75\n"
                                                   "production_revision = 13\nflash_kb = 1024\nsram_kb = 128\n"),
                                    &scenario, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto clock = std::make_shared<commander::SimulatedClock>();
    commander::setClock(clock);
    // On the disk of the working folder (a temporary folder may be in memory, where a sync costs nothing).
    QTemporaryDir stateFolder(QDir::current().filePath(QStringLiteral("bench-flash-state-XXXXXX")));
    auto kit = std::make_shared<simkit::SimKit>(scenario, clock, stateFolder.path());
    auto probe = std::make_shared<CountingProbe>(kit);
    jlink::setProbeLibrary(probe);
    if (probe->openEx(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open the simulated kit\n");
        return 1;
    }

    QByteArray image(ImageSize, '\0');
    quint32 x = 0x12345678;
    for (char &byte : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = char(x);
    }

    QBuffer file(&image);
    file.open(QIODevice::ReadOnly);
    FlashThread thread(nullptr, &file, true, false, 0);
    bool finished = false;
    QObject::connect(&thread, &FlashThread::flashingComplete, [&finished] { finished = true; });
    QObject::connect(&thread, &FlashThread::errorEncountered,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    probe->m_calls = 0;
    QElapsedTimer timer;
    timer.start();
    thread.run();
    const double flashMs = double(timer.nsecsElapsed()) / 1e6;
    const quint64 flashCalls = probe->m_calls;
    if (!finished)
        return 1;

    // The loader's buffer: its size and place from the mailbox.
    quint32 buffer[2] = {};
    probe->readMemU32(0x20000018, 2, buffer, nullptr);
    const quint32 pieceSize = buffer[0];
    const quint32 bufferAddress = buffer[1];
    probe->m_calls = 0;
    timer.restart();
    for (int offset = 0; offset < ImageSize; offset += int(pieceSize)) {
        const quint32 n = quint32(qMin<int>(int(pieceSize), ImageSize - offset));
        if (probe->writeMem(bufferAddress, n, image.constData() + offset) != int(n)) {
            std::fprintf(stderr, "direct write failed\n");
            return 1;
        }
    }
    const double directMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("image: %d KiB, loader buffer %u bytes\n", ImageSize / 1024, pieceSize);
    std::printf("program + verify through the simulated kit: %.1f ms\n", flashMs);
    std::printf("probe-library calls: %llu (%.1f per KiB)\n", static_cast<unsigned long long>(flashCalls),
                double(flashCalls) / (ImageSize / 1024));
    std::printf("direct write of the same bytes through the layer: %.1f ms (%llu calls)\n", directMs,
                static_cast<unsigned long long>(probe->m_calls.load()));
    std::printf("ratio program + verify / direct write: %.2f\n", flashMs / directMs);

    // Each save after a change: a new generation of the memory files and state.dat.
    // The syncs, timed through the file seam: each lasts from its step to the next step of the save.
    static QElapsedTimer stepTimer;
    static qint64 syncStarted = -1;
    static qint64 syncNs = 0;
    static int syncs = 0;
    stepTimer.start();
    util::setFileStepHook([](util::FileStep step, const QString &) {
        const qint64 now = stepTimer.nsecsElapsed();
        if (syncStarted >= 0)
            syncNs += now - syncStarted;
        const bool sync = step == util::FileStep::SyncData || step == util::FileStep::SyncFolder;
        syncStarted = sync ? now : -1;
        syncs += sync ? 1 : 0;
        return 0;
    });
    timer.restart();
    for (int i = 0; i < Saves; ++i) {
        kit->target().flashController().mainFlash()[0] = quint8(i);
        QString saveError;
        if (!kit->saveState(&saveError)) {
            std::fprintf(stderr, "%s\n", qPrintable(saveError));
            return 1;
        }
    }
    const double saveMs = double(timer.nsecsElapsed()) / 1e6 / Saves;
    util::setFileStepHook(nullptr);
    std::printf("state save after the flash: %.1f ms per save (%d saves)\n", saveMs, Saves);
    std::printf("its syncs to the disk: %.1f ms per save (%d syncs per save)\n", double(syncNs) / 1e6 / Saves,
                syncs / Saves);
    return 0;
}
