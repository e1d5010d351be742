// The flash-loader driver through the probe layer: the real loaders run on the emulated core of the
// simulated kit.

#include "commander/flash/flashthread.h"
#include "loaderimages.h"
#include "tests/commander/flash/simtargetkit.h"
#include "tests/commander/targetsim/loaderhost.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

struct FlashRun
{
    bool finished = false;
    QStringList labels;
    QStringList errors;
    QVector<int> progress;
};

FlashRun flashImage(const QByteArray &image, quint32 start, bool verify = true, bool reset = false,
                    bool cancelFirst = false)
{
    QBuffer file;
    file.setData(image);
    file.open(QIODevice::ReadOnly);
    FlashThread thread(nullptr, &file, verify, reset, start);
    FlashRun run;
    QObject::connect(&thread, &FlashThread::updateLabel, [&run](const QString &text) { run.labels << text; });
    QObject::connect(&thread, &FlashThread::errorEncountered, [&run](const QString &text) { run.errors << text; });
    QObject::connect(&thread, &FlashThread::updateProgress, [&run](int value) { run.progress << value; });
    QObject::connect(&thread, &FlashThread::flashingComplete, [&run] { run.finished = true; });
    if (cancelFirst)
        thread.cancel();
    thread.run();
    return run;
}

const QString kp890 = QStringLiteral("family = 71\nflash_kb = 128\nsram_kb = 16\n");
const QString bp256 = QStringLiteral("family = 72\nproduction_revision = 4\nflash_kb = 256\nsram_kb = 32\n");
const QString cp128 = QStringLiteral("family = 73\nproduction_revision = 5\nflash_kb = 128\nsram_kb = 16\n");
// 4096-byte pages with double-word writes.
const QString mp512 = QStringLiteral("family = 74\nproduction_revision = 13\nflash_kb = 512\nsram_kb = 64\n");

// The vector table of an application in flash: the target runs it after a reset.
const quint32 applicationVectors[2] = {0x20001000, 0x101};

void putApplication(simkit::SimKit &kit)
{
    std::memcpy(kit.target().flashController().mainFlash().data(), applicationVectors, sizeof applicationVectors);
}

class FlashThreadTest : public testing::Test
{
protected:
    void TearDown() override { setFlashLoaderPath(QLatin1String(kStandardLoaderResource)); }

    std::shared_ptr<simkit::SimKit> kit;
};

struct ImageCase
{
    const char *name;
    const QString *target;
    int size; // -1: the whole flash
    quint32 start;
};

class FlashImages : public FlashThreadTest, public testing::WithParamInterface<ImageCase>
{};

TEST_P(FlashImages, ProgramAndVerifyLeaveTheRestErased)
{
    kit = installKit(*GetParam().target);
    const int flashSize = int(kit->target().config().flashBytes());
    const int size = GetParam().size < 0 ? flashSize : GetParam().size;
    const QByteArray image = patternImage(size, GetParam().start + quint32(size));
    const FlashRun run = flashImage(image, GetParam().start);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.progress.last(), 100);
    const int start = int(GetParam().start);
    EXPECT_TRUE(flashBytes(*kit, quint32(start), size) == image);
    EXPECT_EQ(flashBytes(*kit, 0, start), QByteArray(start, '\xff'));
    EXPECT_EQ(flashBytes(*kit, quint32(start + size), flashSize - start - size),
              QByteArray(flashSize - start - size, '\xff'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashImages,
    testing::Values(ImageCase{"kp_empty_at0", &kp890, 0, 0}, ImageCase{"kp_1_at0", &kp890, 1, 0},
                    ImageCase{"kp_4099_at0", &kp890, 4099, 0}, ImageCase{"kp_whole", &kp890, -1, 0},
                    ImageCase{"kp_4099_at0x200", &kp890, 4099, 0x200},
                    ImageCase{"kp_4099_at0x4000", &kp890, 4099, 0x4000}, ImageCase{"kp_1_lastPage", &kp890, 1, 0x1FE00},
                    ImageCase{"cp_4099_at0x600", &cp128, 4099, 0x600}, ImageCase{"bp_4099_at0", &bp256, 4099, 0},
                    ImageCase{"bp_4099_at0x800", &bp256, 4099, 0x800}, ImageCase{"bp_whole", &bp256, -1, 0},
                    ImageCase{"mp_4099_at0", &mp512, 4099, 0}, ImageCase{"mp_4099_at0x3000", &mp512, 4099, 0x3000},
                    ImageCase{"mp_whole", &mp512, -1, 0}),
    [](const testing::TestParamInfo<ImageCase> &info) { return std::string(info.param.name); });

TEST_F(FlashThreadTest, StepsAndProgressOfAVerifiedFlash)
{
    kit = installKit(kp890);
    const FlashRun run = flashImage(patternImage(3000, 1), 0x800, true, true);
    EXPECT_EQ(run.labels, QStringList({QStringLiteral("Uploading flashloader..."),
                                       QStringLiteral("Waiting for flashloader to become ready..."),
                                       QStringLiteral("Erasing Flash..."), QStringLiteral("Flashing UVK32..."),
                                       QStringLiteral("Verifying flash..."), QStringLiteral("Resetting UVK32..."),
                                       QStringLiteral("Finished!")}));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(kit->lastResetType(), jlink::ResetPin);
    EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
    EXPECT_EQ(run.progress.last(), 100);
}

TEST_F(FlashThreadTest, EmptyImageWritesNothingAndFinishes)
{
    kit = installKit(kp890);
    const FlashRun run = flashImage(QByteArray(), 0x1000, false);
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.labels.last(), QStringLiteral("Finished!"));
    EXPECT_EQ(flashBytes(*kit, 0, 128 * 1024), QByteArray(128 * 1024, '\xff'));
}

TEST_F(FlashThreadTest, ImageStartingInsideAPageErasesEveryPageItTouches)
{
    kit = installKit(kp890);
    ASSERT_TRUE(flashImage(patternImage(512, 7), 0x1200).finished);
    // 0x11F0 .. 0x120F: the loader alone would visit only the page at 0x1000.
    const QByteArray image = patternImage(0x20, 8);
    const FlashRun run = flashImage(image, 0x11F0);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(flashBytes(*kit, 0x11F0, 0x20) == image);
}

TEST_F(FlashThreadTest, SlowLoaderGivesTheSameImage)
{
    kit = installKit(kp890 + QStringLiteral("instructions_per_probe_call = 5\n"));
    ASSERT_TRUE(flashImage(patternImage(2048, 3), 0x200).finished);
    const QByteArray image = patternImage(4099, 4);
    const FlashRun run = flashImage(image, 0x200);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(flashBytes(*kit, 0x200, image.size()) == image);
}

TEST_F(FlashThreadTest, PoweredDownRamStillProgramsWithTheSmallBuffer)
{
    kit = installKit(kp890 + QStringLiteral("ram_powerdown = 7\n"));
    putApplication(*kit);
    const QByteArray image = patternImage(3000, 5);
    const FlashRun run = flashImage(image, 0x2000);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(flashBytes(*kit, 0x2000, image.size()) == image);
}

TEST_F(FlashThreadTest, LockedWatchdogCostsTheApplicationItsFirstPage)
{
    kit = installKit(kp890 + QStringLiteral("watchdog = locked\n"));
    putApplication(*kit);
    const QByteArray image = patternImage(1000, 6);
    const FlashRun run = flashImage(image, 0x1000);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(flashBytes(*kit, 0x1000, image.size()) == image);
    EXPECT_EQ(flashBytes(*kit, 0, 8), QByteArray(8, '\xff'));
}

TEST_F(FlashThreadTest, RunningWatchdogIsStoppedAndTheApplicationKept)
{
    kit = installKit(kp890 + QStringLiteral("watchdog = on\n"));
    putApplication(*kit);
    const FlashRun run = flashImage(patternImage(1000, 6), 0x1000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(flashBytes(*kit, 0, 8), QByteArray(reinterpret_cast<const char *>(applicationVectors), 8));
    EXPECT_EQ(kit->target().watchdogCtrl(), 0u);
}

TEST_F(FlashThreadTest, CancelBeforeTheUploadEndsQuietly)
{
    kit = installKit(kp890);
    const FlashRun run = flashImage(patternImage(100, 1), 0, true, false, true);
    EXPECT_FALSE(run.finished);
    EXPECT_TRUE(run.errors.isEmpty());
}

struct FailureCase
{
    const char *name;
    QString targetKeys;
    std::function<void(simkit::SimKit &)> setUp;
    int size;
    quint32 start;
    const char *message;
};

class FlashFailures : public FlashThreadTest, public testing::WithParamInterface<FailureCase>
{};

TEST_P(FlashFailures, ReportOneErrorAndDoNotFinish)
{
    kit = installKit(GetParam().targetKeys);
    if (GetParam().setUp)
        GetParam().setUp(*kit);
    const FlashRun run = flashImage(patternImage(GetParam().size, 9), GetParam().start);
    QString expected = QLatin1String(GetParam().message);
    if (expected.contains(QLatin1String("%1"))) {
        quint32 buffer = 0;
        kit->readMemU32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_BUFFER_ADDRESS, 1, &buffer, nullptr);
        expected = expected.arg(buffer, 8, 16, QLatin1Char('0'));
    }
    EXPECT_EQ(run.errors, QStringList(expected));
    EXPECT_FALSE(run.finished);
    EXPECT_FALSE(run.labels.contains(QStringLiteral("Finished!")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashFailures,
    testing::Values(
        FailureCase{"lockedPage", kp890, [](simkit::SimKit &k) { k.target().flashController().lockBits()[0] = 0xFD; },
                    0x400, 0, "Cannot write to flash: Flash is locked."},
        FailureCase{"invalidAddress", kp890, nullptr, 4, 0x0FE08000, "Invalid flash address."},
        FailureCase{"flashUnreadable", kp890 + QStringLiteral("[faults]\nread_mem_fails = 0x100\n"), nullptr, 512, 0,
                    "Error reading from flash."},
        FailureCase{"endOfTheAddressSpace", kp890, nullptr, 512, 0xFFFFFF00, "Invalid flash address."},
        FailureCase{"unmappedAddress", kp890, nullptr, 512, 0x00F00000, "Flashloader encountered a hardfault."},
        FailureCase{"wordTimeOut", kp890,
                    [](simkit::SimKit &k) { k.target().flashController().setInjectWordTimeout(true); }, 64, 0,
                    "Flashloader timed out."},
        FailureCase{"loaderNeverRuns", kp890 + QStringLiteral("instructions_per_probe_call = 0\n"), nullptr, 64, 0,
                    "Timeout waiting for flashloader to become ready."},
        FailureCase{"debugLocked", kp890 + QStringLiteral("debug_locked = yes\n"), nullptr, 64, 0,
                    "Unable to halt processor."},
        // RAM size 0 in the device information: neither the loader nor the host knows where RAM ends.
        FailureCase{"unknownRamSize", kp890 + QStringLiteral("size_word = 0x00800000\n"), nullptr, 64, 0,
                    "Error in flashloader: Buffer of 1152 bytes at 0x%1 does not lie in target RAM after the "
                    "flashloader."}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// A kit whose flash reads back one wrong byte at 0x201.
class CorruptingKit : public simkit::SimKit
{
public:
    using SimKit::SimKit;
    int readMem(quint32 address, quint32 numBytes, void *data) override
    {
        const int result = SimKit::readMem(address, numBytes, data);
        if (result == 0 && address <= 0x201 && 0x201 - address < numBytes)
            static_cast<quint8 *>(data)[0x201 - address] ^= 0x5A;
        return result;
    }
};

TEST_F(FlashThreadTest, MismatchNamesTheFirstWrongByte)
{
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(
        simkit::Scenario::fromText(QStringLiteral("[probe]\nserial = 1\n[target]\n") + kp890, &scenario, &error));
    auto clock = std::make_shared<commander::SimulatedClock>();
    commander::setClock(clock);
    auto corrupting = std::make_shared<CorruptingKit>(scenario, clock);
    jlink::setProbeLibrary(corrupting);
    ASSERT_EQ(corrupting->openEx(nullptr, nullptr), nullptr);
    const QByteArray image = patternImage(1024, 13);
    const FlashRun run = flashImage(image, 0);
    const quint8 good = quint8(image.at(0x201));
    EXPECT_EQ(run.errors,
              QStringList(QStringLiteral("Verification failed at address 0x00000201.\nRead 0x%1, should be 0x%2.")
                              .arg(good ^ 0x5A, 2, 16, QLatin1Char('0'))
                              .arg(good, 2, 16, QLatin1Char('0'))));
    EXPECT_FALSE(run.finished);
}

TEST_F(FlashThreadTest, OversizedLoaderIsRefusedBeforeAnythingIsWritten)
{
    kit = installKit(kp890);
    QTemporaryFile loader;
    ASSERT_TRUE(loader.open());
    loader.write(QByteArray(17 * 1024, '\0'));
    loader.close();
    setFlashLoaderPath(loader.fileName());
    const FlashRun run = flashImage(patternImage(64, 1), 0);
    EXPECT_EQ(run.errors, QStringList(QStringLiteral("Flashloader does not fit in target RAM.")));
    EXPECT_EQ(flashBytes(*kit, 0, 64), QByteArray(64, '\xff'));
}

TEST_F(FlashThreadTest, MissingLoader)
{
    kit = installKit(kp890);
    setFlashLoaderPath(QStringLiteral("/nonexistent/flashloader.bin"));
    const FlashRun run = flashImage(patternImage(64, 1), 0);
    EXPECT_EQ(run.errors, QStringList(QStringLiteral("Could not find flashloader.")));
}

TEST_F(FlashThreadTest, NorLoaderProgramsTheKitsNorFlashAndStaysChosen)
{
    kit = installKit(kp890 + QStringLiteral("nor_flash = yes\n"));
    setFlashLoaderPath(QLatin1String(kNorLoaderResource));
    EXPECT_EQ(flashLoaderPath(), QLatin1String(kNorLoaderResource));
    const QByteArray image = patternImage(70000, 11);
    const quint32 offset = 0x10000 - 100; // across a sector boundary
    const FlashRun run = flashImage(image, NOR_BASE + offset);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished);
    const auto &nor = kit->target().norFlash()->data();
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(nor.data()) + offset, image.size()) == image);

    // Internal flash through the same loader.
    const QByteArray internal = patternImage(1000, 12);
    EXPECT_TRUE(flashImage(internal, 0x400).finished);
    EXPECT_TRUE(flashBytes(*kit, 0x400, internal.size()) == internal);
}

} // namespace
