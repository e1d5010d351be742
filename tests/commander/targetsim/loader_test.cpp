// The real loader images on the emulated core, driven through the mailbox as the host does.
#include <gtest/gtest.h>

#include <cstring>

#include "loaderhost.h"
#include "loaderimages.h"

namespace {

// Runs the loader images on an emulated target and checks both what they report and what they
// leave in memory. Rig ties a SimTarget to the LoaderHost that drives it: the host uploads an
// image, waits for ready, then passes commands, addresses and data through mailbox words in target
// RAM. A table of image cases covers internal flash, and two fixtures cover error statuses and the
// external NOR flash. Flash contents, lock bits and injected faults are set directly in the
// simulator, around the loader, so the result of a command shows how the loader dealt with them.
struct Device
{
    const char *name;
    uint8_t family;
    uint8_t productionRevision;
    uint32_t flashKb;
    uint32_t ramKb;
    uint32_t expectedPage;
};

// The three devices differ in page size (512, 2048 and 4096 bytes), so the same image touches a
// different number of pages on each.
const Device kFamily71{"family71", 71, 16, 128, 16, 512};
const Device kFamily72{"family72", 72, 8, 256, 32, 2048};
const Device kFamily74Big{"family74", 74, 13, 1024, 128, 4096};

// Settings not copied here keep the defaults of SimTargetConfig; kitConfig() adds the NOR settings
// on top.
SimTargetConfig configFor(const Device &device)
{
    SimTargetConfig config;
    config.family = device.family;
    config.productionRevision = device.productionRevision;
    config.flashKb = device.flashKb;
    config.ramKb = device.ramKb;
    return config;
}

// Writes straight into the simulated array, so lock bits and the need to erase first play no part.
// The array must hold at least flashBytes() bytes.
void fill(SimTarget &target, uint8_t value)
{
    auto &flash = target.flashController().mainFlash();
    std::memset(flash.data(), value, target.config().flashBytes());
}

void lockPage(SimTarget &target, uint32_t page)
{
    auto &bits = target.flashController().lockBits();
    // One bit per page, and a cleared bit means locked: page 2 clears bit 2 of byte 0, leaving the
    // locks of the other pages as they were.
    bits[page / 8] &= static_cast<uint8_t>(~(1u << (page % 8)));
}

// One emulated target with its host.
struct Rig
{
    explicit Rig(const SimTargetConfig &config) : target(config), host(target) {}

    // Uploads and starts a loader; true once it reports ready.
    bool startLoader(const char *resource)
    {
        // The wait is skipped when the upload or start fails, so a false result can come from
        // either step.
        return host.start(LoaderHost::loaderImage(resource)) && host.waitForLoader() == LOADER_STATUS_READY;
    }

    // Must stay declared before host: members are built in declaration order, and host is
    // constructed from target.
    SimTarget target;
    LoaderHost host;
};

struct ImageCase
{
    Device device;
    int size; // negative: the whole flash
    uint32_t start;
};

// GoogleTest picks this up by its name and signature; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.device.name << " size " << c.size << " at " << c.start; }

// Test names may hold only letters, digits and underscores, so a negative size becomes "whole"
// instead of a number with a minus sign. Size and start are both in the name because names must be
// unique within the suite, for example family71_size1_at0 and family71_size1_at512.
std::string caseName(const testing::TestParamInfo<ImageCase> &info)
{
    const ImageCase &c = info.param;
    std::string size = c.size < 0 ? "whole" : std::to_string(c.size);
    return std::string(c.device.name) + "_size" + size + "_at" + std::to_string(c.start);
}

class LoaderImageTest : public testing::TestWithParam<ImageCase>
{};

// Old contents everywhere: pages the image touches must be erased first, the others kept.
TEST_P(LoaderImageTest, ProgramsImageAndKeepsOtherPages)
{
    const ImageCase &c = GetParam();
    Rig rig(configFor(c.device));
    SimTarget &target = rig.target;
    LoaderHost &host = rig.host;
    fill(target, 0x5A);
    ASSERT_TRUE(rig.startLoader(kStandardLoaderResource));

    const uint32_t flashBytes = c.device.flashKb * 1024;
    const uint32_t page = host.mailbox(LOADER_MB_PAGE_SIZE);
    EXPECT_EQ(page, c.device.expectedPage);
    EXPECT_EQ(host.mailbox(LOADER_MB_FLASH_SIZE_KB), c.device.flashKb);
    EXPECT_EQ(host.mailbox(LOADER_MB_RAM_SIZE), c.device.ramKb * 1024);
    EXPECT_EQ(host.mailbox(LOADER_MB_FAMILY), c.device.family);
    const uint32_t bufferAddress = host.mailbox(LOADER_MB_BUFFER_ADDRESS);
    const uint32_t bufferSize = host.mailbox(LOADER_MB_BUFFER_SIZE);
    // The buffer must reach exactly to the end of RAM, wherever the loader's own code and data
    // make it begin.
    EXPECT_EQ(bufferAddress + bufferSize, LOADER_LOAD_ADDRESS + c.device.ramKb * 1024);

    // A whole-flash image is larger than the device's entire RAM (128 KB against 16 KB on
    // family71), so it cannot pass through the buffer in one piece.
    const int size = c.size < 0 ? static_cast<int>(flashBytes - c.start) : c.size;
    const QByteArray image = patternImage(size, 0xC0FFEE + size);
    ASSERT_EQ(host.program(c.start, image), LOADER_STATUS_READY);

    EXPECT_EQ(host.read(c.start, size), image);
    if (size > 0) {
        // Rest of the touched pages erased, untouched pages intact.
        uint32_t firstPage = c.start / page * page;
        // Rounds the end up to a page boundary, exclusive. With 512-byte pages, start 0x300 and
        // size 700, the image covers 768 to 1467, firstPage is 512 and endPage is (768 + 700 +
        // 511) / 512 * 512 = 1536. Bytes 512 to 767 and 1468 to 1535 must then read 0xFF, and
        // everything outside those two pages 0x5A.
        uint32_t endPage = (c.start + size + page - 1) / page * page;
        QByteArray all = host.read(0, flashBytes);
        for (uint32_t a = 0; a < flashBytes; ++a) {
            bool inImage = a >= c.start && a < c.start + size;
            if (inImage)
                continue;
            uint8_t expected = (a >= firstPage && a < endPage) ? 0xFF : 0x5A;
            ASSERT_EQ(static_cast<uint8_t>(all[a]), expected) << "at " << a;
        }
    } else {
        // An empty image must not erase even the page its start address lies in.
        EXPECT_EQ(host.read(0, flashBytes), QByteArray(flashBytes, '\x5A'));
    }
}

// The size 4096 + 3 ends three bytes past a word boundary, so the last word is only partly filled
// by the image.
INSTANTIATE_TEST_SUITE_P(Images, LoaderImageTest,
                         testing::Values(ImageCase{kFamily71, 0, 0}, ImageCase{kFamily71, 1, 0},
                                         ImageCase{kFamily71, 4096 + 3, 0}, ImageCase{kFamily71, -1, 0},
                                         ImageCase{kFamily71, 1, 0x200}, ImageCase{kFamily71, 4096 + 3, 0x1000},
                                         ImageCase{kFamily71, 4096 + 3, 0x1F000 - 0x1400},
                                         // An image starting inside a page: every page it touches is erased.
                                         ImageCase{kFamily71, 700, 0x300}, ImageCase{kFamily72, 1, 0},
                                         ImageCase{kFamily72, 4096 + 3, 0x800}, ImageCase{kFamily72, -1, 0},
                                         ImageCase{kFamily74Big, 4096 + 3, 0},
                                         ImageCase{kFamily74Big, 4096 + 3, 0x3000},
                                         ImageCase{kFamily74Big, 4096 + 3, 0x1004}, ImageCase{kFamily74Big, -1, 0}),
                         caseName);

// Inheriting Rig gives every test a fresh target and host, and lets the test bodies use both by
// name.
class LoaderTest : public testing::Test, protected Rig
{
protected:
    LoaderTest() : Rig(configFor(kFamily71)) {}

    // A failed ASSERT here returns from this helper only; the test body that called it carries on.
    void startStandard() { ASSERT_TRUE(startLoader(kStandardLoaderResource)); }
};

// An image begins with four vector words (16 bytes), followed by the mailbox. The first vector is
// the initial stack pointer, the next three are the reset, NMI and hard fault handlers.
TEST_F(LoaderTest, ImagesKeepVectorsAndZeroMailbox)
{
    for (const char *resource : {kStandardLoaderResource, kNorLoaderResource}) {
        QByteArray image = LoaderHost::loaderImage(resource);
        const int mailbox = int(4 * LOADER_MAILBOX_WORDS);
        ASSERT_GE(image.size(), 16 + mailbox) << resource;
        uint32_t vectors[4];
        std::memcpy(vectors, image.constData(), sizeof vectors);
        EXPECT_GT(vectors[0], LOADER_LOAD_ADDRESS + static_cast<uint32_t>(image.size())) << "stack above the code";
        for (int v = 1; v < 4; ++v) {
            EXPECT_EQ(vectors[v] & 1u, 1u) << "Thumb handler " << v;
            // Bit 0 marks Thumb code and is not part of the address, so it is masked off before
            // the comparison with the image's end.
            EXPECT_LT(vectors[v] & ~1u, LOADER_LOAD_ADDRESS + static_cast<uint32_t>(image.size()));
        }
        EXPECT_EQ(image.mid(16, mailbox), QByteArray(mailbox, '\0'));
    }
}

// The core is never started here. The stale 77 is replaced by the zeroed mailbox inside the
// uploaded image, which reads as busy, so a host that polls early cannot mistake an old status for
// an answer.
TEST_F(LoaderTest, StatusStaysBusyUntilTheLoaderRuns)
{
    ASSERT_EQ(target.halt(), 0);
    target.write32(LOADER_MAILBOX_ADDRESS, 77);
    QByteArray image = LoaderHost::loaderImage(kStandardLoaderResource);
    ASSERT_EQ(target.writeMemory(LOADER_LOAD_ADDRESS, image.constData(), image.size()), 0);
    EXPECT_EQ(host.mailbox(LOADER_MB_STATUS), LOADER_STATUS_BUSY);
}

TEST_F(LoaderTest, LockedPageReportsLocked)
{
    lockPage(target, 2);
    // The image covers 0x200 to 0x5FF, pages 1 and 2, so the locked page takes its second half.
    startStandard();
    // Page 2 already erased: the erase skips it and the write meets the lock.
    EXPECT_EQ(host.program(0x200, patternImage(0x400, 1)), LOADER_STATUS_LOCKED);
    EXPECT_EQ(host.read(0x400, 0x200), QByteArray(0x200, '\xFF'));
}

// Page 1 holds zeros, so it needs a real erase and the lock stops it there. Its old contents must
// survive.
TEST_F(LoaderTest, LockedPageWithContentsFailsInTheErase)
{
    fill(target, 0x00);
    lockPage(target, 1);
    startStandard();
    EXPECT_EQ(host.program(0, patternImage(0x400, 2)), LOADER_STATUS_LOCKED);
    EXPECT_EQ(host.read(0x200, 0x200), QByteArray(0x200, '\0'));
}

TEST_F(LoaderTest, WritePastTheFlashIsAnInvalidAddress)
{
    startStandard();
    // The flash size is also the first address past the end, the smallest one that must be
    // refused.
    EXPECT_EQ(host.write(target.config().flashBytes(), patternImage(8, 3)), LOADER_STATUS_INVALID_ADDRESS);
}

// This page is mapped but cannot be erased, which the loader reports as a status; the unmapped
// address in the next test ends in a fault instead.
TEST_F(LoaderTest, EraseOfAReadOnlyPageIsAnInvalidAddress)
{
    startStandard();
    EXPECT_EQ(host.erase(DEVINFO_PAGE_ADDRESS, 4), LOADER_STATUS_INVALID_ADDRESS);
}

TEST_F(LoaderTest, UnmappedAddressEndsInTheHardFaultHandler)
{
    startStandard();
    EXPECT_EQ(host.erase(0x00F00000, 512), LOADER_STATUS_HARDFAULT);
    // The handler stays in its loop; the core keeps running there.
    EXPECT_EQ(target.coreState(), SimTarget::CoreState::Running);
}

TEST_F(LoaderTest, NmiIsReported)
{
    startStandard();
    // Clears the ready status left by the start; otherwise the wait would return at once with the
    // old value.
    target.write32(LOADER_MAILBOX_ADDRESS, LOADER_STATUS_BUSY);
    target.raiseNmi();
    EXPECT_EQ(host.waitForLoader(), LOADER_STATUS_NMI);
}

TEST_F(LoaderTest, WordTimeOutIsATimeOut)
{
    target.flashController().setInjectWordTimeout(true);
    startStandard();
    EXPECT_EQ(host.program(0, patternImage(64, 4)), LOADER_STATUS_TIMEOUT);
}

TEST_F(LoaderTest, UnalignedWriteIsRefused)
{
    startStandard();
    // 0x102 is even but not a multiple of 4: internal flash is written in whole words.
    EXPECT_EQ(host.write(0x102, patternImage(8, 5)), LOADER_STATUS_UNALIGNED);
}

TEST_F(LoaderTest, UnalignedEraseIsRefusedBeforeItErases)
{
    fill(target, 0x00);
    startStandard();
    EXPECT_EQ(host.erase(0x1001, 64), LOADER_STATUS_UNALIGNED);
    // Still zero: the refusal must come before the page at 0x1000 is touched.
    EXPECT_EQ(host.read(0x1000, 0x200), QByteArray(0x200, '\0'));
    EXPECT_EQ(host.mailbox(LOADER_MB_NOR_SIZE), 0u) << "the standard loader knows no NOR flash";
}

// Fills in the mailbox by hand to send a length one word above the buffer size. The flash address
// is a valid 0, so the refusal can only come from the length.
TEST_F(LoaderTest, WriteLongerThanTheBufferIsRefused)
{
    startStandard();
    uint32_t bufferSize = host.mailbox(LOADER_MB_BUFFER_SIZE);
    target.write32(LOADER_MAILBOX_ADDRESS, LOADER_STATUS_BUSY);
    target.write32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_FLASH_ADDRESS, 0);
    target.write32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_LENGTH, bufferSize + 4);
    // The command goes last, because the loader may act on it as soon as it appears; address and
    // length must already be in place.
    target.write32(LOADER_MAILBOX_ADDRESS + 4 * LOADER_MB_COMMAND, LOADER_CMD_WRITE);
    EXPECT_EQ(host.waitForLoader(), LOADER_STATUS_INVALID_ADDRESS);
}

TEST_F(LoaderTest, SlowLoaderGivesTheSameImage)
{
    // Changes how the loader's progress interleaves with the host's accesses, which must not alter
    // what ends up in flash.
    target.setInstructionsPerProbeCall(5);
    startStandard();
    const QByteArray image = patternImage(4096 + 3, 6);
    ASSERT_EQ(host.program(0x400, image), LOADER_STATUS_READY);
    EXPECT_EQ(host.read(0x400, image.size()), image);
}

TEST_F(LoaderTest, PoweredDownRamLeavesTheSmallBuffer)
{
    SimTargetConfig config = configFor(kFamily71);
    config.applicationRamPowerDown = 0x7;
    Rig other(config);
    std::memset(other.target.flashController().mainFlash().data(), 0x00, 8); // an application is present
    // The reset comes after the application bytes are in flash, since the RAM power-down depends
    // on an application being present.
    other.target.reset();
    ASSERT_TRUE(other.startLoader(kStandardLoaderResource));
    LoaderHost &otherHost = other.host;
    // The loader reports the whole RAM; only the first block is powered.
    const uint32_t bufferAddress = otherHost.mailbox(LOADER_MB_BUFFER_ADDRESS);
    const uint32_t bufferSize = otherHost.mailbox(LOADER_MB_BUFFER_SIZE);
    QByteArray full(bufferSize, '\0');
    // Shows that the reported buffer size cannot be trusted here: filling the whole buffer fails.
    EXPECT_EQ(other.target.writeMemory(bufferAddress, full.constData(), bufferSize), -1);
    const QByteArray image = patternImage(3000, 11);
    ASSERT_EQ(otherHost.erase(0, image.size()), LOADER_STATUS_READY);
    // One erase covers the whole image, then 512-byte writes stay within the powered RAM. The 3000
    // bytes take five full pieces and a last one of 440.
    for (int offset = 0; offset < image.size(); offset += 512)
        ASSERT_EQ(otherHost.write(offset, image.mid(offset, 512)), LOADER_STATUS_READY);
    EXPECT_EQ(otherHost.read(0, image.size()), image);
}

TEST_F(LoaderTest, UserPageFollowsItsLock)
{
    startStandard();
    const QByteArray data = patternImage(100, 12);
    ASSERT_EQ(host.program(USER_PAGE_ADDRESS, data), LOADER_STATUS_READY);
    EXPECT_EQ(host.read(USER_PAGE_ADDRESS, data.size()), data);
    // The word's address minus the start of the lock page gives the byte index; 0xFE clears bit 0,
    // which locks the user page.
    target.flashController().lockBits()[LOCKBITS_USER_PAGE_WORD - LOCKBITS_PAGE_ADDRESS] = 0xFE;
    EXPECT_EQ(host.program(USER_PAGE_ADDRESS, data), LOADER_STATUS_LOCKED);
    EXPECT_EQ(host.read(USER_PAGE_ADDRESS, data.size()), data);
}

TEST_F(LoaderTest, UnknownFamilyUsesDefaults)
{
    SimTargetConfig config;
    config.family = 99;
    config.ramKb = 16;
    Rig other(config);
    ASSERT_TRUE(other.startLoader(kStandardLoaderResource));
    EXPECT_EQ(other.host.mailbox(LOADER_MB_PAGE_SIZE), 512u);
    // The loader falls back to 2048 bytes although the target is configured with 16 KB, so the
    // value comes from its defaults.
    EXPECT_EQ(other.host.mailbox(LOADER_MB_RAM_SIZE), 2048u);
    EXPECT_EQ(other.host.mailbox(LOADER_MB_FLASH_SIZE_KB), 1025u);
}

// The NOR loader on the development kit.
class NorLoaderTest : public testing::Test, protected Rig
{
protected:
    // A family72 device with 1 MB of NOR in 64 KB sectors, 16 sectors in all.
    static SimTargetConfig kitConfig()
    {
        SimTargetConfig config = configFor(kFamily72);
        config.norPresent = true;
        config.norSizeBytes = 1u << 20;
        config.norSectorBytes = 64u << 10;
        return config;
    }

    NorLoaderTest() : Rig(kitConfig()) {}

    void startNor() { ASSERT_TRUE(startLoader(kNorLoaderResource)); }
};

TEST_F(NorLoaderTest, ProgramsNorAcrossSectorsAndKeepsTheNextSector)
{
    auto &nor = target.norFlash()->data();
    std::memset(nor.data(), 0x33, nor.size());
    startNor();
    // Odd start and odd length: single bytes at both ends, buffered writes between.
    const uint32_t offset = 0x10000 - 0x101;
    // The image runs from 0xFEFF to 0x1FFF0, so it touches sectors 0 and 1 and stops 15 bytes
    // short of sector 2 at 0x20000.
    const QByteArray image = patternImage(0x10000 + 0x101 - 0x10 + 1, 7);
    ASSERT_EQ(host.program(NOR_BASE + offset, image), LOADER_STATUS_READY);
    EXPECT_EQ(host.read(NOR_BASE + offset, image.size()), image);
    uint32_t end = offset + image.size();
    EXPECT_EQ(static_cast<uint8_t>(nor[offset - 1]), 0xFF); // erased sector, outside the image
    EXPECT_EQ(static_cast<uint8_t>(nor[end]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(nor[0x20000]), 0x33) << "the sector after the image is left alone";
    EXPECT_EQ(static_cast<uint8_t>(nor[0]), 0xFF);
}

TEST_F(NorLoaderTest, SectorBoundaryEndDoesNotEraseTheNextSector)
{
    auto &nor = target.norFlash()->data();
    std::memset(nor.data(), 0x44, nor.size());
    startNor();
    // The end is exclusive: 0x10000 bytes from the base finish with byte 0xFFFF, and sector 1 must
    // keep its contents.
    ASSERT_EQ(host.erase(NOR_BASE, 0x10000), LOADER_STATUS_READY);
    EXPECT_EQ(static_cast<uint8_t>(nor[0xFFFF]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(nor[0x10000]), 0x44);
}

TEST_F(NorLoaderTest, SlowLoaderGivesTheSameNorImage)
{
    target.setInstructionsPerProbeCall(7);
    startNor();
    const QByteArray image = patternImage(4096 + 3, 13);
    ASSERT_EQ(host.program(NOR_BASE + 0x3001, image), LOADER_STATUS_READY);
    EXPECT_EQ(host.read(NOR_BASE + 0x3001, image.size()), image);
}

TEST_F(NorLoaderTest, AlsoProgramsInternalFlash)
{
    startNor();
    EXPECT_EQ(host.mailbox(LOADER_MB_NOR_SIZE), 1u << 20);
    const QByteArray image = patternImage(3000, 8);
    ASSERT_EQ(host.program(0x800, image), LOADER_STATUS_READY);
    EXPECT_EQ(host.read(0x800, image.size()), image);
}

TEST_F(NorLoaderTest, AddressOutsideTheNorIsATimeOut)
{
    startNor();
    // Starts 0x100 bytes before the end of the NOR and runs 0x100 past it. The NOR path answers
    // with a time-out, not with an invalid address as internal flash does.
    EXPECT_EQ(host.erase(NOR_BASE + target.norFlash()->size() - 0x100, 0x200), LOADER_STATUS_TIMEOUT);
}

TEST_F(NorLoaderTest, OtherBoardHasNoNor)
{
    SimTargetConfig config = kitConfig();
    // NOR stays present in the configuration; the different board number alone makes the loader go
    // without it. It still starts and reports ready.
    config.boardNumber = 0x1234;
    Rig other(config);
    ASSERT_TRUE(other.startLoader(kNorLoaderResource));
    EXPECT_EQ(other.host.program(NOR_BASE, patternImage(16, 9)), LOADER_STATUS_TIMEOUT);
}

// Both images load at the same address, and the standard loader has already run from there.
// Programming NOR succeeds only if the core executes the new code, as the standard loader faults
// on that address range.
TEST_F(NorLoaderTest, NorLoaderUploadedOverTheStandardOneRunsItsOwnCode)
{
    ASSERT_TRUE(startLoader(kStandardLoaderResource));
    ASSERT_EQ(host.program(0x800, patternImage(100, 10)), LOADER_STATUS_READY);
    ASSERT_EQ(target.halt(), 0);
    startNor();
    const QByteArray image = patternImage(300, 11);
    ASSERT_EQ(host.program(NOR_BASE + 0x100, image), LOADER_STATUS_READY);
    EXPECT_EQ(host.read(NOR_BASE + 0x100, image.size()), image);
}

TEST_F(NorLoaderTest, OtherBoardReportsNoNorSize)
{
    SimTargetConfig config = kitConfig();
    config.boardNumber = 0x1234;
    Rig other(config);
    ASSERT_TRUE(other.startLoader(kNorLoaderResource));
    EXPECT_EQ(other.host.mailbox(LOADER_MB_NOR_SIZE), 0u);
}

TEST_F(NorLoaderTest, StandardLoaderFaultsOnTheExternalBus)
{
    // Without the board bring-up the bank is off: the standard loader takes a hard fault.
    ASSERT_TRUE(startLoader(kStandardLoaderResource));
    target.norFlash()->data()[0] = 0;
    EXPECT_EQ(host.erase(NOR_BASE, 16), LOADER_STATUS_HARDFAULT);
}

} // namespace
