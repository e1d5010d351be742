// Kit and target identity read from the simulated kit.

#include "../kitproto/simkitfixture.h"

#include "commander/identity/boardinfo.h"
#include "commander/identity/mcuinfo.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Reads kit identity through BoardInfo and target identity through McuInfo, both from a simulated
// kit described by scenario text. A test calls start() with up to three texts, for kit settings,
// faults and target, before any query. The fixture's update() then hooks a counter to the signal
// and runs the query, so a test can compare the getters, the returned bool and the number of
// signals. Failure tests expect false and a count of zero.
class KitIdentityRead : public SimKitTest
{
protected:
    bool update()
    {
        QObject::connect(&m_info, &BoardInfo::infoUpdated, [this] { ++m_emitted; });
        return m_info.updateInfo();
    }

    BoardInfo m_info;
    int m_emitted = 0;
};

TEST_F(KitIdentityRead, ReadsTheKitsAnswer)
{
    // This text sets no board id, serial number or firmware version, so the values checked for
    // those come from the kit's defaults.
    start({QStringLiteral("max_message_size = 1024\ndebug_mode = 0x82\nvariant = none\nboard_revision = 0x21\n"
                          "aux = pending")});
    ASSERT_TRUE(update());
    EXPECT_EQ(m_emitted, 1);
    EXPECT_EQ(m_info.boardId(), 4121);
    EXPECT_EQ(m_info.kitName(), QStringLiteral("UVK32 Dasset Pellow Starter Kit"));
    EXPECT_TRUE(m_info.isStarterKit());
    EXPECT_EQ(m_info.variant(), 2); // no variant sent: hardware major of 0x0203
    // The hardware word 0x0203 splits into its high byte, 2, and its low byte, 3.
    EXPECT_EQ(m_info.hardwareMajor(), 2);
    EXPECT_EQ(m_info.hardwareMinor(), 3);
    EXPECT_EQ(m_info.firmwareMajor(), 2);
    EXPECT_EQ(m_info.firmwareMinor(), 1);
    EXPECT_EQ(m_info.firmwarePatch(), 3);
    EXPECT_EQ(m_info.firmwareBuild(), 17);
    EXPECT_EQ(m_info.fpgaMajor(), 1);
    EXPECT_EQ(m_info.fpgaMinor(), 2);
    EXPECT_EQ(m_info.fpgaPatch(), 4);
    EXPECT_EQ(m_info.debugModeName(), QStringLiteral("Auto - MCU"));
    EXPECT_EQ(m_info.boardRevision(), 0x21);
    EXPECT_EQ(m_info.maxMessageSize(), 1024);
    EXPECT_EQ(m_info.boardSerialNumber(), 4711u);
    EXPECT_EQ(m_info.jlinkSerialNumber(), 158000123u);
    EXPECT_FALSE(m_info.isBootloaderMode());
    EXPECT_TRUE(m_info.auxDataSeen());
}

TEST_F(KitIdentityRead, MissingOrSmallMessageSizeBecomes500)
{
    start({QStringLiteral("max_message_size = none")});
    ASSERT_TRUE(update());
    EXPECT_EQ(m_info.maxMessageSize(), 500);
    EXPECT_FALSE(m_info.auxDataSeen());
    // The running kit is changed in place: 300 is a size the kit does send, but it lies below the
    // floor of 500.
    m_kit->boardController().settings().maxMessageSize = 300;
    // Queries directly, because a second update() would connect the counter again and count each
    // later signal twice.
    ASSERT_TRUE(m_info.updateInfo());
    EXPECT_EQ(m_info.maxMessageSize(), 500);
}

TEST_F(KitIdentityRead, UnknownBoardAndBootMonitor)
{
    start({QStringLiteral("mode = bootmonitor\nboard_id = 0x7000\nvariant = 1")});
    ASSERT_TRUE(update());
    EXPECT_EQ(m_info.boardId(), 28672);
    EXPECT_TRUE(m_info.isUnknownKit());
    EXPECT_FALSE(m_info.isStarterKit());
    EXPECT_FALSE(m_info.isDevelopmentKit());
    EXPECT_TRUE(m_info.isBootloaderMode());
    EXPECT_EQ(m_info.variant(), 1);
}

TEST_F(KitIdentityRead, OverridesWinOverTheKit)
{
    start();
    // Both overrides are set before the query, so they have to survive the kit's own answer.
    m_info.setBoardOverride(5121);
    m_info.setVariantOverride(3);
    ASSERT_TRUE(update());
    EXPECT_EQ(m_info.boardId(), 5121);
    EXPECT_TRUE(m_info.isDevelopmentKit());
    EXPECT_TRUE(m_info.hasFpga());
    EXPECT_EQ(m_info.variant(), 3);
}

TEST_F(KitIdentityRead, RefusedQueryKeepsTheFieldsAndSendsNoSignal)
{
    start({QString(), QStringLiteral("nack = 0x0107")});
    // The capture has to begin before the query, since the message is printed while it runs.
    CaptureStdout();
    EXPECT_FALSE(update());
    EXPECT_EQ(GetCapturedStdout(), "No reply.\n");
    EXPECT_EQ(m_emitted, 0);
    // These are the values the fields held before the query: a refused one must not leave them
    // half filled.
    EXPECT_EQ(m_info.maxMessageSize(), 500);
    EXPECT_EQ(m_info.boardId(), 0xFFFF);
    EXPECT_TRUE(m_info.isUnknownKit());
}

class TargetIdentityRead : public SimKitTest
{
protected:
    McuInfo m_info;
    int m_emitted = 0;

    bool update()
    {
        QObject::connect(&m_info, &McuInfo::updatedInfo, [this] { ++m_emitted; });
        return m_info.update();
    }
};

TEST_F(TargetIdentityRead, ReadsTheDeviceInformation)
{
    start({QString(), QString(),
           QStringLiteral("family = 71\npart_number = 890\nproduction_revision = 4\nflash_kb = 128\nsram_kb = 16\n"
                          "unique = 0x0123456789abcdef\nrevision_major = 1\nrevision_minor = 2")});
    ASSERT_TRUE(update());
    EXPECT_EQ(m_emitted, 1);
    EXPECT_TRUE(m_info.isValid());
    EXPECT_EQ(m_info.partName(), QStringLiteral("UVK32KP890F128"));
    EXPECT_EQ(m_info.flashSize(), 128);
    EXPECT_EQ(m_info.sramSize(), 16);
    EXPECT_EQ(m_info.revisionMajor(), 1);
    EXPECT_EQ(m_info.revisionMinor(), 2);
    EXPECT_EQ(m_info.productionRevision(), 4);
    EXPECT_EQ(m_info.uniqueId(), 0x0123456789abcdefull);
    EXPECT_EQ(m_info.pageSize(), 512);
}

TEST_F(TargetIdentityRead, SizeWordHalvesFollowTheProductionRevision)
{
    // The low half 0x0200 gives 512 KB of flash and the high half 0x0020 gives 32 KB of SRAM.
    start({QString(), QString(), QStringLiteral("family = 72\nproduction_revision = 13\nsize_word = 0x00200200")});
    ASSERT_TRUE(update());
    EXPECT_EQ(m_info.flashSize(), 512);
    EXPECT_EQ(m_info.sramSize(), 32);
    EXPECT_EQ(m_info.pageSize(), 4096);
    EXPECT_EQ(m_info.partName(), QStringLiteral("UVK32BP890F512"));
}

TEST_F(TargetIdentityRead, FailedReadOrImplausibleSizesAreInvalid)
{
    start({QString(), QStringLiteral("read_mem_fails = 0xE00FFFE8")});
    EXPECT_FALSE(update());
    EXPECT_FALSE(m_info.isValid());
    EXPECT_EQ(m_emitted, 0);

    // Ends the first kit by hand so that a second can start in the same test; the framework calls
    // TearDown() once more after the body.
    TearDown();
    // The halves are 0x0020 = 32 and 0x0081 = 129, which must be refused although the read itself
    // succeeds.
    start({QString(), QString(), QStringLiteral("production_revision = 4\nsize_word = 0x00200081")});
    EXPECT_FALSE(update());
    EXPECT_FALSE(m_info.isValid());
    EXPECT_EQ(m_emitted, 0);
}

} // namespace
