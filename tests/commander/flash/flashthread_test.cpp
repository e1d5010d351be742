// The flash-loader driver through the probe layer: the real loaders run on the emulated core of the
// simulated kit.

#include "commander/flash/flashthread.h"
#include "loaderimages.h"
#include "tests/commander/flash/simtargetkit.h"
#include "tests/commander/targetsim/loaderhost.h"
#include "tests/support/qtprint.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using zktest::byteDifference;

// Programs images into a simulated kit with FlashThread and compares the flash, the signals and
// the error texts with what they should be. A test first installs a kit, which becomes the
// process's probe library and clock, then may put older contents straight into its flash.
// flashImage() makes one run and gathers its signals in a FlashRun. The tests then read flash,
// registers or loader mailbox from the same kit. Loader path, probe library and clock are shared
// by the process, so each test sets up its own kit before it flashes.
struct FlashRun
{
    // Set by flashingComplete alone. A run cancelled while programming completes too, so this flag
    // does not by itself mean that the image was written.
    bool finished = false;
    QStringList labels;
    QStringList errors;
    QVector<int> progress;
};

// Runs a flash of the image; onProgress may act on the thread from its progress signal.
FlashRun flashImage(const QByteArray &image, quint32 start, bool verify = true, bool reset = false,
                    bool cancelFirst = false, const std::function<void(FlashThread &, int)> &onProgress = nullptr)
{
    // The thread gets a pointer to this buffer, so the buffer is declared first and is destroyed
    // after the thread.
    QBuffer file;
    file.setData(image);
    file.open(QIODevice::ReadOnly);
    FlashThread thread(nullptr, &file, verify, reset, start);
    FlashRun run;
    // The lambdas have no context object, so Qt calls them directly in the emitting thread. They
    // write to run by reference, which holds as long as run() is called from this function.
    QObject::connect(&thread, &FlashThread::updateLabel, [&run](const QString &text) { run.labels << text; });
    QObject::connect(&thread, &FlashThread::errorEncountered, [&run](const QString &text) { run.errors << text; });
    QObject::connect(&thread, &FlashThread::updateProgress, [&](int value) {
        // The value is stored before the callback acts on it, so the value that leads to a cancel
        // is still in the list.
        run.progress << value;
        if (onProgress)
            onProgress(thread, value);
    });
    QObject::connect(&thread, &FlashThread::flashingComplete, [&run] { run.finished = true; });
    if (cancelFirst)
        thread.cancel();
    // Calling run() directly keeps the flash on the test's own thread: signals arrive during the
    // call, and the result is ready when it returns.
    thread.run();
    return run;
}

// Each key text ends in a newline, so a case can append more target keys, or even a new section
// such as [faults], without breaking the last line. Here flash_kb = 128 gives 131072 bytes of
// flash.
const QString kp890 = QStringLiteral("family = 71\nflash_kb = 128\nsram_kb = 16\n");
const QString bp256 = QStringLiteral("family = 72\nproduction_revision = 4\nflash_kb = 256\nsram_kb = 32\n");
const QString cp128 = QStringLiteral("family = 73\nproduction_revision = 5\nflash_kb = 128\nsram_kb = 16\n");
// 4096-byte pages with double-word writes.
const QString mp512 = QStringLiteral("family = 74\nproduction_revision = 13\nflash_kb = 512\nsram_kb = 64\n");

// The vector table of an application in flash: the target runs it after a reset.
const quint32 applicationVectors[2] = {0x20001000, 0x101};
const QByteArray application(reinterpret_cast<const char *>(applicationVectors), sizeof applicationVectors);

// Overwrites just the first eight bytes of the flash and leaves the rest of page 0 alone. Where a
// test also puts an earlier image at address 0, this has to come second or the image would cover
// the vectors.
void putApplication(simkit::SimKit &kit)
{
    std::memcpy(kit.target().flashController().mainFlash().data(), applicationVectors, sizeof applicationVectors);
}

// Puts bytes straight into the flash, as an earlier programming would have left them.
void putBytes(simkit::SimKit &kit, quint32 address, const QByteArray &bytes)
{
    // The address serves as an offset into the flash array and nothing checks it, so address plus
    // size must stay within the flash. Empty bytes copy nothing, which is how a case without an
    // earlier image passes through here.
    std::memcpy(kit.target().flashController().mainFlash().data() + address, bytes.constData(), size_t(bytes.size()));
}

class FlashThreadTest : public testing::Test
{
protected:
    // The loader path outlives the test that set it. Without this reset, a test that chose the NOR
    // loader or a missing file would decide the loader of the tests after it.
    void TearDown() override { setFlashLoaderPath(QLatin1String(kStandardLoaderResource)); }

    // The size comes from the running target, so it follows each case's flash_kb. It needs an
    // installed kit.
    int flashSize() const { return int(m_kit->target().config().flashBytes()); }

    // Null until a test installs a kit and stores it here.
    std::shared_ptr<simkit::SimKit> m_kit;
};

// One flash that succeeds: the target, what the flash holds before, the image, and what else must hold.
struct ImageCase
{
    // Also the suffix of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    QString targetKeys;
    int size; // -1: the whole flash
    quint32 start;
    // Bytes put into the flash before the run (an earlier image), or none.
    quint32 earlierStart = 0;
    int earlierSize = 0;
    // Runs after the earlier image is in place and before the flash is captured, so whatever it
    // writes counts as earlier content that must survive outside the image's pages.
    std::function<void(simkit::SimKit &)> setUp = nullptr;
};

// googletest finds this by the argument's type and prints the case name in place of the struct's
// raw bytes.
void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.name; }

class FlashImages : public FlashThreadTest, public testing::WithParamInterface<ImageCase>
{};

// The image lands byte for byte; every other byte is erased where the image's pages are, and keeps what it
// held elsewhere.
TEST_P(FlashImages, LandByteForByteAndKeepTheRest)
{
    const ImageCase &c = GetParam();
    m_kit = installKit(c.targetKeys);
    const QByteArray earlier = patternImage(c.earlierSize, 0xE1);
    putBytes(*m_kit, c.earlierStart, earlier);
    if (c.setUp)
        c.setUp(*m_kit);
    // The expectation starts as a copy of the flash before the run. Taken any later, it would
    // already contain the driver's own changes and could not show a lost byte.
    QByteArray expected = flashBytes(*m_kit, 0, flashSize());

    const int size = c.size < 0 ? flashSize() : c.size;
    const QByteArray image = patternImage(size, c.start + quint32(size));
    const FlashRun run = flashImage(image, c.start);
    EXPECT_EQ(run.errors, QStringList());
    EXPECT_TRUE(run.finished);
    // value() gives a default for an index of -1, so a run without labels fails this check instead
    // of reading outside the list.
    EXPECT_EQ(run.labels.value(run.labels.size() - 1), QStringLiteral("Finished!"));
    EXPECT_EQ(run.progress.value(run.progress.size() - 1), 100);

    // An empty image touches no page, so the whole flash must stay as it was.
    if (size > 0) {
        const int page = int(m_kit->target().config().pageSize());
        // The image's range is widened to whole pages. With 512-byte pages, 0x20 bytes at 0x11F0
        // end at 0x1210, so firstPage is 0x1000 and endPage is 0x1400: two pages are erased for 32
        // bytes.
        const int firstPage = int(c.start) / page * page;
        const int endPage = (int(c.start) + size + page - 1) / page * page;
        // The erased pages go in first and the image over them. In the other order the fill would
        // wipe the image from the expectation.
        expected.replace(firstPage, endPage - firstPage, QByteArray(endPage - firstPage, '\xff'));
        expected.replace(int(c.start), size, image);
    }
    EXPECT_EQ(byteDifference(flashBytes(*m_kit, 0, flashSize()), expected), "");
}

// The size 4099 is 4096 + 3, so the image ends inside a word and spills three bytes into one more
// page. A start of 0x1FE00 is the last 512-byte page of a 0x20000-byte flash. Sizes of -1 fill the
// flash to its end.
INSTANTIATE_TEST_SUITE_P(
    Table, FlashImages,
    testing::Values(ImageCase{"kp_empty_at0", kp890, 0, 0}, ImageCase{"kp_1_at0", kp890, 1, 0},
                    ImageCase{"kp_4099_at0", kp890, 4099, 0}, ImageCase{"kp_whole", kp890, -1, 0},
                    ImageCase{"kp_4099_at0x200", kp890, 4099, 0x200},
                    ImageCase{"kp_4099_at0x4000", kp890, 4099, 0x4000}, ImageCase{"kp_1_lastPage", kp890, 1, 0x1FE00},
                    ImageCase{"cp_4099_at0x600", cp128, 4099, 0x600}, ImageCase{"bp_4099_at0", bp256, 4099, 0},
                    ImageCase{"bp_4099_at0x800", bp256, 4099, 0x800}, ImageCase{"bp_whole", bp256, -1, 0},
                    ImageCase{"mp_4099_at0", mp512, 4099, 0}, ImageCase{"mp_4099_at0x3000", mp512, 4099, 0x3000},
                    ImageCase{"mp_whole", mp512, -1, 0},
                    // 0x11F0 .. 0x120F over an image at 0x1200: the loader alone would visit only the page at 0x1000.
                    ImageCase{"insideAPageOverAnotherImage", kp890, 0x20, 0x11F0, 0x1200, 512},
                    // Pages the image does not touch keep the earlier image.
                    ImageCase{"besideAnotherImage", kp890, 3000, 0x2000, 0x1000, 0x2000},
                    // The slow loaders take each command many probe calls after it was written: the host must
                    // neither take a stale ready status for the erase's end nor write while the loader erases.
                    ImageCase{"slowLoader1OverAnotherImage",
                              kp890 + QStringLiteral("instructions_per_probe_call = 1\n"), 4099, 0x200, 0, 0x2000},
                    ImageCase{"slowLoader2OverAnotherImage",
                              kp890 + QStringLiteral("instructions_per_probe_call = 2\n"), 4099, 0x200, 0, 0x2000},
                    ImageCase{"slowLoader1BigPagesOverAnotherImage",
                              mp512 + QStringLiteral("instructions_per_probe_call = 1\n"), 9000, 0x1000, 0, 0x4000},
                    ImageCase{"poweredDownRamUsesTheSmallBuffer", kp890 + QStringLiteral("ram_powerdown = 7\n"), 3000,
                              0x2000, 0, 0, putApplication},
                    // A running watchdog is stopped; the application stays.
                    ImageCase{"runningWatchdog", kp890 + QStringLiteral("watchdog = on\n"), 1000, 0x1000, 0, 0,
                              putApplication}),
    [](const testing::TestParamInfo<ImageCase> &paramInfo) { return std::string(paramInfo.param.name); });

// The table's runningWatchdog case compares the flash; this test looks at the control register,
// which must read 0 after the run.
TEST_F(FlashThreadTest, RunningWatchdogIsStopped)
{
    m_kit = installKit(kp890 + QStringLiteral("watchdog = on\n"));
    putApplication(*m_kit);
    EXPECT_TRUE(flashImage(patternImage(1000, 6), 0x1000).finished);
    EXPECT_EQ(m_kit->target().watchdogCtrl(), 0u);
}

// The image at 0x1000 lies pages away from address 0, so the erased bytes there are not part of
// the image's own erase. They are the application's vector table, given up because the watchdog is
// locked.
TEST_F(FlashThreadTest, LockedWatchdogCostsTheApplicationItsFirstPage)
{
    m_kit = installKit(kp890 + QStringLiteral("watchdog = locked\n"));
    putApplication(*m_kit);
    const QByteArray image = patternImage(1000, 6);
    const FlashRun run = flashImage(image, 0x1000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(byteDifference(flashBytes(*m_kit, 0x1000, image.size()), image), "");
    EXPECT_EQ(flashBytes(*m_kit, 0, 8), QByteArray(8, '\xff'));
}

// Both verify and reset are on here, so the list holds every optional step in its order. The exact
// comparison also fails on a repeated or additional label.
TEST_F(FlashThreadTest, StepsAndProgressOfAVerifiedFlash)
{
    m_kit = installKit(kp890);
    const FlashRun run = flashImage(patternImage(3000, 1), 0x800, true, true);
    EXPECT_EQ(run.labels, QStringList({QStringLiteral("Uploading flashloader..."),
                                       QStringLiteral("Waiting for flashloader to become ready..."),
                                       QStringLiteral("Erasing Flash..."), QStringLiteral("Flashing UVK32..."),
                                       QStringLiteral("Verifying flash..."), QStringLiteral("Resetting UVK32..."),
                                       QStringLiteral("Finished!")}));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(m_kit->lastResetType(), jlink::ResetPin);
    // Equal neighbours pass: progress may stand still but must not go backwards.
    EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
    EXPECT_EQ(run.progress.last(), 100);
}

// The cancel comes before run(), so the flash keeps its erased state and no completion is
// signalled. A cancel during programming, tested next, does signal completion.
TEST_F(FlashThreadTest, CancelBeforeTheUploadEndsQuietly)
{
    m_kit = installKit(kp890);
    const FlashRun run = flashImage(patternImage(100, 1), 0, true, false, true);
    EXPECT_FALSE(run.finished);
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_EQ(flashBytes(*m_kit, 0, 100), QByteArray(100, '\xff'));
}

TEST_F(FlashThreadTest, CancelWhileProgrammingEndsAsCancelledAndCompletes)
{
    m_kit = installKit(kp890);
    const QByteArray image = patternImage(flashSize(), 21);
    // Programming runs from 26 to 75 of the progress: cancel half-way through it.
    const FlashRun run = flashImage(image, 0, true, false, false, [](FlashThread &thread, int progress) {
        // The callback runs inside the progress signal, so the driver sees the cancel while it is
        // still programming. Later values of 50 or more call cancel() again.
        if (progress >= 50)
            thread.cancel();
    });
    EXPECT_EQ(run.errors, QStringList());
    EXPECT_TRUE(run.finished) << "the dialog closes on the completion signal";
    EXPECT_EQ(run.labels.last(), QStringLiteral("Cancelled."));
    EXPECT_FALSE(run.labels.contains(QStringLiteral("Finished!")));
    EXPECT_FALSE(run.labels.contains(QStringLiteral("Verifying flash...")));
    // Part of the image was written, the rest was erased and never written.
    const QByteArray flash = flashBytes(*m_kit, 0, flashSize());
    // Counts the matching bytes from address 0 up to the first difference. The upper bound is
    // three quarters of the flash, 98304 of 131072 bytes, which leaves room for data already under
    // way when the cancel arrives.
    int written = 0;
    while (written < flash.size() && flash.at(written) == image.at(written))
        ++written;
    EXPECT_GT(written, 0);
    EXPECT_LT(written, flash.size() / 2 + flash.size() / 4);
    EXPECT_EQ(flash.mid(flash.size() - 1024), QByteArray(1024, '\xff'));
}

struct FailureCase
{
    const char *name;
    QString targetKeys;
    std::function<void(simkit::SimKit &)> setUp;
    int size; // -1: one byte more than the flash
    quint32 start;
    // May hold %1 for the address of the loader's buffer, which is known only once the loader has
    // run.
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class FlashFailures : public FlashThreadTest, public testing::WithParamInterface<FailureCase>
{};

// One error, no completion, and a flash that already held an image still holds it where the image was
// refused before the erase.
TEST_P(FlashFailures, ReportOneErrorAndDoNotFinish)
{
    const FailureCase &c = GetParam();
    m_kit = installKit(c.targetKeys);
    if (c.setUp)
        c.setUp(*m_kit);
    // For the 131072-byte flash, -1 becomes 131073 bytes, the number that the expected message
    // names.
    const int size = c.size < 0 ? flashSize() + 1 : c.size;
    const FlashRun run = flashImage(patternImage(size, 9), c.start);
    QString expected = QLatin1String(c.message);
    // The address is read back from the loader's mailbox after the run. Mailbox indexes count
    // 32-bit words, hence the factor 4. The message shows it as eight hexadecimal digits with
    // leading zeros.
    if (expected.contains(QLatin1String("%1"))) {
        quint32 buffer = 0;
        m_kit->readMemU32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_BUFFER_ADDRESS, 1, &buffer, nullptr);
        expected = expected.arg(buffer, 8, 16, QLatin1Char('0'));
    }
    // Comparing whole lists checks the text and also that no second error followed.
    EXPECT_EQ(run.errors, QStringList(expected));
    EXPECT_FALSE(run.finished);
    EXPECT_FALSE(run.labels.contains(QStringLiteral("Finished!")));
}

void earlierImage(simkit::SimKit &kit) { putBytes(kit, 0, patternImage(0x2000, 0xE2)); }

// In lockedPage, 0xFD clears bit 1 alone, which locks page 1; 0x400 bytes from 0 cover pages 0 and
// 1, so the image meets the lock. In endOfTheAddressSpace, 0xFFFFFF00 + 512 wraps in 32 bits to
// 0x100, an end that would look like a valid flash address. In lastPageAndOneByteMore, 0x1FE00 +
// 513 is 131073, one byte past the end. The read fault at 0x100 lies inside the 512-byte image.
INSTANTIATE_TEST_SUITE_P(
    Table, FlashFailures,
    testing::Values(
        FailureCase{"lockedPage", kp890, [](simkit::SimKit &k) { k.target().flashController().lockBits()[0] = 0xFD; },
                    0x400, 0, "Cannot write to flash: Flash is locked."},
        FailureCase{"invalidAddress", kp890, nullptr, 4, 0x0FE08000, "Invalid flash address."},
        FailureCase{"flashUnreadable", kp890 + QStringLiteral("[faults]\nread_mem_fails = 0x100\n"), nullptr, 512, 0,
                    "Error reading from flash."},
        FailureCase{"endOfTheAddressSpace", kp890, nullptr, 512, 0xFFFFFF00, "Invalid flash address."},
        FailureCase{"oneBytePastTheFlash", kp890, earlierImage, -1, 0,
                    "The image (131073 bytes from 0x00000000) does not fit in the flash of 131072 bytes."},
        FailureCase{"lastPageAndOneByteMore", kp890, earlierImage, 513, 0x1FE00,
                    "The image (513 bytes from 0x0001fe00) does not fit in the flash of 131072 bytes."},
        FailureCase{"beyondTheFlash", kp890, nullptr, 512, 0x00F00000,
                    "The image (512 bytes from 0x00f00000) does not fit in the flash of 131072 bytes."},
        FailureCase{"unalignedStart", kp890, earlierImage, 64, 0x1001, "Non-alligned flash access."},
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
    [](const testing::TestParamInfo<FailureCase> &paramInfo) { return std::string(paramInfo.param.name); });

// Refused before the erase: the earlier image is whole, page 0 with a locked watchdog included.
TEST_F(FlashThreadTest, RefusedImagesEraseNothing)
{
    // The first start is odd but its image would fit; the second is aligned, but 0x1F000 + 0x2000
    // is 0x21000, past the end at 0x20000. Each refusal thus has one cause.
    for (quint32 start : {0x1001u, 0x1F000u}) {
        // A new kit for each start keeps one pass from leaving anything in the flash for the next.
        // The locked watchdog matters because an accepted image would cost page 0, so an early
        // erase would show there.
        m_kit = installKit(kp890 + QStringLiteral("watchdog = locked\n"));
        earlierImage(*m_kit);
        putApplication(*m_kit);
        const QByteArray before = flashBytes(*m_kit, 0, flashSize());
        const FlashRun run = flashImage(patternImage(0x2000, 3), start);
        EXPECT_EQ(run.errors.size(), 1) << start;
        EXPECT_EQ(byteDifference(flashBytes(*m_kit, 0, flashSize()), before), "") << start;
    }
}

// A kit that records the host's writes to the loader's status and command words.
class RecordingKit : public simkit::SimKit
{
public:
    using SimKit::SimKit;
    // Notes the value, then passes every write on to the simulated kit. Without that the loader
    // would not get its commands and the run would time out.
    int writeU32(quint32 address, quint32 value) override
    {
        if (address == LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_STATUS)
            m_writes << QStringLiteral("status=%1").arg(value);
        else if (address == LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_COMMAND)
            m_writes << QStringLiteral("command=%1").arg(value);
        return SimKit::writeU32(address, value);
    }
    // Holds both kinds of write in one list, so their order can be compared. It is not cleared
    // between runs.
    QStringList m_writes;
};

// The host clears the status before every command, so the ready status of the command before can never
// be taken for this one's.
TEST_F(FlashThreadTest, EveryCommandFollowsAStatusClear)
{
    auto recording = installKit<RecordingKit>(kp890);
    ASSERT_TRUE(flashImage(patternImage(20000, 16), 0).finished);
    // One erase, then one write per loader buffer.
    quint32 bufferSize = 0;
    // The loader decides its buffer size, so the expected number of writes can be worked out only
    // after the run.
    recording->readMemU32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_BUFFER_SIZE, 1, &bufferSize, nullptr);
    // The loop below advances by this size and would never end with 0.
    ASSERT_GT(bufferSize, 0u);
    QStringList expected = {QStringLiteral("status=0"), QStringLiteral("command=2")};
    // One status and command pair for each started buffer: with a buffer of 4096 bytes, 20000
    // bytes would take five writes, the last of them partly filled.
    for (quint32 written = 0; written < 20000; written += bufferSize)
        expected << QStringLiteral("status=0") << QStringLiteral("command=3");
    EXPECT_EQ(recording->m_writes, expected);
}

// A kit whose flash reads back one wrong byte at 0x201.
class CorruptingKit : public simkit::SimKit
{
public:
    using SimKit::SimKit;
    // Changes what the host reads while the flash itself keeps the right byte, so programming
    // succeeds and only the comparison fails.
    int readMem(quint32 address, quint32 numBytes, void *data) override
    {
        const int result = SimKit::readMem(address, numBytes, data);
        // The first comparison keeps the unsigned subtraction from wrapping. A read of 4 bytes at
        // 0x200 has its wrong byte at index 1; a read of 0x100 bytes at 0x100 gives 0x101, which
        // is outside, and stays as it was.
        if (result == 0 && address <= 0x201 && 0x201 - address < numBytes)
            static_cast<quint8 *>(data)[0x201 - address] ^= 0x5A;
        return result;
    }
};

TEST_F(FlashThreadTest, MismatchNamesTheFirstWrongByte)
{
    // The kit is not stored in m_kit, so flashSize() cannot be used in this test.
    installKit<CorruptingKit>(kp890);
    const QByteArray image = patternImage(1024, 13);
    const FlashRun run = flashImage(image, 0);
    const quint8 good = quint8(image.at(0x201));
    EXPECT_EQ(run.errors,
              QStringList(QStringLiteral("Verification failed at address 0x00000201.\nRead 0x%1, should be 0x%2.")
                              .arg(good ^ 0x5A, 2, 16, QLatin1Char('0'))
                              .arg(good, 2, 16, QLatin1Char('0'))));
    EXPECT_FALSE(run.finished);
}

// The file has 17408 bytes and the target 16384 bytes of RAM, so the loader could not fit wherever
// it was placed.
TEST_F(FlashThreadTest, OversizedLoaderIsRefusedBeforeAnythingIsWritten)
{
    m_kit = installKit(kp890);
    QTemporaryFile loader;
    ASSERT_TRUE(loader.open());
    loader.write(QByteArray(17 * 1024, '\0'));
    // Closing writes the buffered bytes to disk before the driver opens the file by name. The
    // object has to live through the run, because its destructor removes the file.
    loader.close();
    setFlashLoaderPath(loader.fileName());
    const FlashRun run = flashImage(patternImage(64, 1), 0);
    EXPECT_EQ(run.errors, QStringList(QStringLiteral("Flashloader does not fit in target RAM.")));
    EXPECT_EQ(flashBytes(*m_kit, 0, 64), QByteArray(64, '\xff'));
}

TEST_F(FlashThreadTest, MissingOrIrregularLoader)
{
    m_kit = installKit(kp890);
    // The first path does not exist and the second is a directory. Both must give the same
    // message.
    for (const QString &path : {QStringLiteral("/nonexistent/flashloader.bin"), QStringLiteral("/tmp")}) {
        setFlashLoaderPath(path);
        const FlashRun run = flashImage(patternImage(64, 1), 0);
        EXPECT_EQ(run.errors, QStringList(QStringLiteral("Could not find flashloader."))) << path.toStdString();
    }
}

class NorLoader : public FlashThreadTest
{
protected:
    void SetUp() override { m_kit = installKit(kp890 + QStringLiteral("nor_flash = yes\nnor_kb = 1024\n")); }

    // The offset counts from the start of the NOR flash, not from NOR_BASE, and is not checked
    // against its size.
    QByteArray nor(int offset, int length) const
    {
        const auto &data = m_kit->target().norFlash()->data();
        return QByteArray(reinterpret_cast<const char *>(data.data()) + offset, length);
    }
    // Tells which loader ran last: the standard one leaves 0 here, the NOR loader the size of the
    // flash in bytes. A failed read also gives 0.
    quint32 norSizeWord() const
    {
        quint32 word = 0;
        m_kit->readMemU32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_NOR_SIZE, 1, &word, nullptr);
        return word;
    }
};

TEST_F(NorLoader, ProgramsTheKitsNorFlashAndStaysChosen)
{
    const QByteArray image = patternImage(70000, 11);
    // The offset is 65436 and the image ends at 135436, so it crosses both 0x10000 and 0x20000.
    const quint32 offset = 0x10000 - 100; // across a sector boundary
    // The standard loader knows no NOR flash.
    FlashRun run = flashImage(image, NOR_BASE + offset);
    EXPECT_EQ(run.errors.size(), 1) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(norSizeWord(), 0u);
    EXPECT_EQ(nor(int(offset), image.size()), QByteArray(image.size(), '\xff'));

    // Uploaded over the standard loader.
    setFlashLoaderPath(QLatin1String(kNorLoaderResource));
    EXPECT_EQ(flashLoaderPath(), QLatin1String(kNorLoaderResource));
    run = flashImage(image, NOR_BASE + offset);
    EXPECT_EQ(run.errors, QStringList());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(byteDifference(nor(int(offset), image.size()), image), "");

    // Internal flash through the same loader: the NOR loader is the one in target RAM afterwards.
    const QByteArray internal = patternImage(1000, 12);
    run = flashImage(internal, 0x400);
    EXPECT_EQ(run.errors, QStringList());
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(byteDifference(flashBytes(*m_kit, 0x400, internal.size()), internal), "");
    EXPECT_EQ(norSizeWord(), 1024u * 1024u);
    const QByteArray loaded = LoaderHost::loaderImage(kNorLoaderResource);
    QByteArray ram(loaded.size(), '\0');
    ASSERT_EQ(m_kit->readMem(LOADER_LOAD_ADDRESS, quint32(ram.size()), ram.data()), 0);
    // The offset of the first byte after the mailbox. The mailbox changes while the loader runs,
    // so only what follows it can be compared with the loader's file.
    const int code = int(LOADER_MAILBOX_ADDRESS - LOADER_LOAD_ADDRESS + 4 * LOADER_MAILBOX_WORDS);
    EXPECT_EQ(byteDifference(ram.mid(code), loaded.mid(code)), "");
}

TEST_F(NorLoader, ImagePastTheNorFlashIsRefusedBeforeItsErase)
{
    setFlashLoaderPath(QLatin1String(kNorLoaderResource));
    const QByteArray earlier = patternImage(0x100, 14);
    // Fills the last 256 bytes of the NOR flash, from offset 0xFFF00. The second image starts at
    // the same place and is one byte longer, so an erase before the size check would destroy this
    // one.
    ASSERT_TRUE(flashImage(earlier, NOR_BASE + 1024 * 1024 - 0x100).finished);
    const FlashRun run = flashImage(patternImage(0x101, 15), NOR_BASE + 1024 * 1024 - 0x100);
    EXPECT_EQ(run.errors, QStringList(QStringLiteral("The image (257 bytes from 0x8c0fff00) does not fit in the NOR "
                                                     "flash of 1048576 bytes at 0x8c000000.")));
    EXPECT_EQ(byteDifference(nor(1024 * 1024 - 0x100, 0x100), earlier), "");
}

} // namespace
