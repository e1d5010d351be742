// Kit and target identity read from the simulated kit.

#include "../kitproto/simkitfixture.h"

#include "commander/identity/boardinfo.h"
#include "commander/identity/mcuinfo.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class KitIdentityRead : public SimKitTest
{
protected:
    bool update()
    {
        QObject::connect(&info, &BoardInfo::infoUpdated, [this] { ++emitted; });
        return info.updateInfo();
    }

    BoardInfo info;
    int emitted = 0;
};

TEST_F(KitIdentityRead, ReadsTheKitsAnswer)
{
    start({QStringLiteral("max_message_size = 1024\ndebug_mode = 0x82\nvariant = none\nboard_revision = 0x21\n"
                          "aux = pending")});
    ASSERT_TRUE(update());
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(info.boardId(), 4121);
    EXPECT_EQ(info.kitName(), QStringLiteral("UVK32 Dasset Pellow Starter Kit"));
    EXPECT_TRUE(info.isStarterKit());
    EXPECT_EQ(info.variant(), 2); // no variant sent: hardware major of 0x0203
    EXPECT_EQ(info.hardwareMajor(), 2);
    EXPECT_EQ(info.hardwareMinor(), 3);
    EXPECT_EQ(info.firmwareMajor(), 2);
    EXPECT_EQ(info.firmwareMinor(), 1);
    EXPECT_EQ(info.firmwarePatch(), 3);
    EXPECT_EQ(info.firmwareBuild(), 17);
    EXPECT_EQ(info.fpgaMajor(), 1);
    EXPECT_EQ(info.fpgaMinor(), 2);
    EXPECT_EQ(info.fpgaPatch(), 4);
    EXPECT_EQ(info.debugModeName(), QStringLiteral("Auto - MCU"));
    EXPECT_EQ(info.boardRevision(), 0x21);
    EXPECT_EQ(info.maxMessageSize(), 1024);
    EXPECT_EQ(info.boardSerialNumber(), 4711u);
    EXPECT_EQ(info.jlinkSerialNumber(), 158000123u);
    EXPECT_FALSE(info.isBootloaderMode());
    EXPECT_TRUE(info.auxDataSeen());
}

TEST_F(KitIdentityRead, MissingOrSmallMessageSizeBecomes500)
{
    start({QStringLiteral("max_message_size = none")});
    ASSERT_TRUE(update());
    EXPECT_EQ(info.maxMessageSize(), 500);
    EXPECT_FALSE(info.auxDataSeen());
    kit->boardController().settings().maxMessageSize = 300;
    ASSERT_TRUE(info.updateInfo());
    EXPECT_EQ(info.maxMessageSize(), 500);
}

TEST_F(KitIdentityRead, UnknownBoardAndBootMonitor)
{
    start({QStringLiteral("mode = bootmonitor\nboard_id = 0x7000\nvariant = 1")});
    ASSERT_TRUE(update());
    EXPECT_EQ(info.boardId(), 28672);
    EXPECT_TRUE(info.isUnknownKit());
    EXPECT_FALSE(info.isStarterKit());
    EXPECT_FALSE(info.isDevelopmentKit());
    EXPECT_TRUE(info.isBootloaderMode());
    EXPECT_EQ(info.variant(), 1);
}

TEST_F(KitIdentityRead, OverridesWinOverTheKit)
{
    start();
    info.setBoardOverride(5121);
    info.setVariantOverride(3);
    ASSERT_TRUE(update());
    EXPECT_EQ(info.boardId(), 5121);
    EXPECT_TRUE(info.isDevelopmentKit());
    EXPECT_TRUE(info.hasFpga());
    EXPECT_EQ(info.variant(), 3);
}

TEST_F(KitIdentityRead, RefusedQueryKeepsTheFieldsAndSendsNoSignal)
{
    start({QString(), QStringLiteral("nack = 0x0107")});
    CaptureStdout();
    EXPECT_FALSE(update());
    EXPECT_EQ(GetCapturedStdout(), "No reply.\n");
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(info.maxMessageSize(), 500);
    EXPECT_EQ(info.boardId(), 0xFFFF);
    EXPECT_TRUE(info.isUnknownKit());
}

class TargetIdentityRead : public SimKitTest
{
protected:
    McuInfo info;
    int emitted = 0;

    bool update()
    {
        QObject::connect(&info, &McuInfo::updatedInfo, [this] { ++emitted; });
        return info.update();
    }
};

TEST_F(TargetIdentityRead, ReadsTheDeviceInformation)
{
    start({QString(), QString(),
           QStringLiteral("family = 71\npart_number = 890\nproduction_revision = 4\nflash_kb = 128\nsram_kb = 16\n"
                          "unique = 0x0123456789abcdef\nrevision_major = 1\nrevision_minor = 2")});
    ASSERT_TRUE(update());
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(info.isValid());
    EXPECT_EQ(info.partName(), QStringLiteral("UVK32KP890F128"));
    EXPECT_EQ(info.flashSize(), 128);
    EXPECT_EQ(info.sramSize(), 16);
    EXPECT_EQ(info.revisionMajor(), 1);
    EXPECT_EQ(info.revisionMinor(), 2);
    EXPECT_EQ(info.productionRevision(), 4);
    EXPECT_EQ(info.uniqueId(), 0x0123456789abcdefull);
    EXPECT_EQ(info.pageSize(), 512);
}

TEST_F(TargetIdentityRead, SizeWordHalvesFollowTheProductionRevision)
{
    start({QString(), QString(), QStringLiteral("family = 72\nproduction_revision = 13\nsize_word = 0x00200200")});
    ASSERT_TRUE(update());
    EXPECT_EQ(info.flashSize(), 512);
    EXPECT_EQ(info.sramSize(), 32);
    EXPECT_EQ(info.pageSize(), 4096);
    EXPECT_EQ(info.partName(), QStringLiteral("UVK32BP890F512"));
}

TEST_F(TargetIdentityRead, FailedReadOrImplausibleSizesAreInvalid)
{
    start({QString(), QStringLiteral("read_mem_fails = 0xE00FFFE8")});
    EXPECT_FALSE(update());
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(emitted, 0);

    TearDown();
    start({QString(), QString(), QStringLiteral("production_revision = 4\nsize_word = 0x00200081")});
    EXPECT_FALSE(update());
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(emitted, 0);
}

} // namespace
