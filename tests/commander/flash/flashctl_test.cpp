// The flash-controller sequences against the simulated controller, through the probe layer.

#include "commander/flash/flashctl.h"
#include "commander/kitproto/qxlink_commands.h"
#include "tests/commander/flash/simtargetkit.h"

#include <gtest/gtest.h>

namespace {

// Runs the lock, write and erase calls of the flash controller against a simulated target and
// checks the lock words, flash bytes and core state they leave behind. Each fixture test gets its
// own kit, and the calls take no kit argument, so they reach the target through the probe library
// currently set. A cleared bit in a lock word means a locked page, and bits stay cleared until the
// lock bits are erased. The last group of tests covers how scenario text configures or rejects the
// simulated target.
class FlashctlTest : public testing::Test
{
protected:
    // UVK32KP890F128: 256 pages of 512 bytes.
    std::shared_ptr<simkit::SimKit> m_kit = installKit(QStringLiteral("family = 71\nflash_kb = 128\nsram_kb = 16\n"));

    // Checks all 128 words, not just the listed ones: a word past the end of the list must still
    // read as erased. An empty list therefore asserts that no lock bit is cleared, including those
    // in words 126 and 127.
    void expectLockWords(const std::vector<quint32> &words)
    {
        for (unsigned i = 0; i < 128; ++i)
            EXPECT_EQ(lockWord(*m_kit, i), i < words.size() ? words[i] : 0xFFFFFFFFu) << "lock word " << i;
    }
};

TEST_F(FlashctlTest, ProtectingTheFirstWordsLocksPageZeroOnly)
{
    EXPECT_EQ(flashctl_protect_range(0, 0x1FC, 512), 0);
    expectLockWords({0xFFFFFFFE});
    EXPECT_FALSE(m_kit->targetHalted()) << "the core runs again";
}

TEST_F(FlashctlTest, StopOnAPageProtectsThatPageToo)
{
    // stop is the address of the last protected word: 512 lies in page 1.
    EXPECT_EQ(flashctl_protect_range(0, 512, 512), 0);
    expectLockWords({0xFFFFFFFC});
}

TEST_F(FlashctlTest, ProtectingTheWholeFlashWritesItsEightWordsAndNothingElse)
{
    // 128 KiB is 256 pages, or 8 words of 32 bits. The stop 0x20000 is the first address of page
    // 256, bit 0 of word 8, yet that word must stay erased: a stop exactly on a 32-page boundary
    // does not pull in the next word.
    EXPECT_EQ(flashctl_protect_range(0, 128 * 1024, 512), 0);
    expectLockWords({0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(m_kit->target().flashController().userPageLocked());
    EXPECT_FALSE(m_kit->target().flashController().debugLockWordCleared());
}

TEST_F(FlashctlTest, RangeStartingInsideALockWordCoversTheWordOfItsLastPage)
{
    // Pages 31 and 32: the last page of word 0 and the first of word 1.
    EXPECT_EQ(flashctl_protect_range(31 * 512, 32 * 512 + 0x1FC, 512), 0);
    expectLockWords({0x7FFFFFFF, 0xFFFFFFFE});
}

TEST_F(FlashctlTest, ProtectionAddsUp)
{
    EXPECT_EQ(flashctl_protect_range(0, 0x1FC, 512), 0);
    // Pages 0 and 2 clear bits 0 and 2, giving 0xFFFFFFFA; the second call must leave the bit from
    // the first one cleared.
    EXPECT_EQ(flashctl_protect_range(0x400, 0x5FC, 512), 0);
    expectLockWords({0xFFFFFFFA});
}

TEST_F(FlashctlTest, LargerPagesSpanMoreFlashPerWord)
{
    // 2048-byte pages: page 33 is bit 1 of word 1.
    EXPECT_EQ(flashctl_protect_range(33 * 2048, 33 * 2048 + 4, 2048), 0);
    // With 512-byte pages the same address would be page 132, bit 4 of word 4, so the page size
    // argument decides both word and bit.
    expectLockWords({0xFFFFFFFF, 0xFFFFFFFD});
}

struct RefusedRange
{
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char *name;
    quint32 start;
    quint32 stop;
    int result;
};

class FlashctlRefusedRange : public FlashctlTest, public testing::WithParamInterface<RefusedRange>
{};

TEST_P(FlashctlRefusedRange, TouchesNothing)
{
    // Taken before the call so that a refusal is shown to leave the core as it was, whether
    // running or halted.
    const bool halted = m_kit->targetHalted();
    EXPECT_EQ(flashctl_protect_range(GetParam().start, GetParam().stop, 512), GetParam().result);
    expectLockWords({});
    EXPECT_EQ(m_kit->targetHalted(), halted);
}

INSTANTIATE_TEST_SUITE_P(Table, FlashctlRefusedRange,
                         testing::Values(RefusedRange{"inverted", 0x400, 0x200, FlashctlTimeout},
                                         RefusedRange{"empty", 0x400, 0x400, FlashctlTimeout},
                                         // Word 126 is the user page's lock word, 127 the debug lock's.
                                         RefusedRange{"userPageWord", 0, 126 * 32 * 512 + 4, FlashctlOutOfRange},
                                         RefusedRange{"beyondTheWords", 0x1000, 0xFFFFFFFF, FlashctlOutOfRange}),
                         [](const testing::TestParamInfo<RefusedRange> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST_F(FlashctlTest, LastPageLockWordIsStillAccepted)
{
    // The stop 0x1F8000 is the highest one accepted here; the userPageWord case, 4 bytes further,
    // reaches word 126 and is refused.
    EXPECT_EQ(flashctl_protect_range(125 * 32 * 512, 126 * 32 * 512, 512), 0);
    EXPECT_EQ(lockWord(*m_kit, 125), 0u);
    EXPECT_EQ(lockWord(*m_kit, 126), 0xFFFFFFFFu);
}

TEST_F(FlashctlTest, UnprotectErasesTheLockBitsPage)
{
    ASSERT_EQ(flashctl_protect_range(0, 128 * 1024, 512), 0);
    // Clears a bit in word 126 as well, so the erase has to restore more than the page range. It
    // also leaves the core halted, which makes the running core at the end a result of the
    // unprotect call.
    ASSERT_EQ(flashctl_lock_user_page(), 0);
    EXPECT_EQ(flashctl_unprotect_all(), 0);
    expectLockWords({});
    EXPECT_FALSE(m_kit->targetHalted());
}

TEST_F(FlashctlTest, LockUserPageLeavesTheCoreHalted)
{
    EXPECT_EQ(flashctl_lock_user_page(), 0);
    EXPECT_TRUE(m_kit->target().flashController().userPageLocked());
    EXPECT_EQ(lockWord(*m_kit, 126), 0xFFFFFFFEu);
    EXPECT_TRUE(m_kit->targetHalted());
}

TEST_F(FlashctlTest, LockDebugLocksAfterTheReset)
{
    // Compared as a difference, so resets made while the kit was set up don't count.
    const int resets = m_kit->resetCount();
    EXPECT_EQ(flashctl_lock_debug(), 0);
    EXPECT_EQ(lockWord(*m_kit, 127), 0u);
    EXPECT_EQ(m_kit->resetCount(), resets + 1);
    EXPECT_TRUE(m_kit->target().debugLocked());
    // A locked target no longer halts: the user-page lock reports the halt failure.
    EXPECT_NE(flashctl_lock_user_page(), 0);
}

TEST_F(FlashctlTest, LockDebugOnAClearedLockBitWritesNothing)
{
    // Offset 0x1FC is the lowest byte of word 127 (127 * 4). Writing the array directly clears the
    // bit without a reset, so the target is not yet locked.
    m_kit->target().flashController().lockBits()[0x1FC] = 0xFE; // cleared, not yet in effect
    EXPECT_EQ(flashctl_lock_debug(), FlashctlTimeout);
    EXPECT_FALSE(m_kit->target().debugLocked());
}

TEST_F(FlashctlTest, WordWriteAndPageErase)
{
    // The word and page calls are made with the core already halted and writing enabled; the test
    // sets up both first.
    ASSERT_EQ(m_kit->halt(), 0);
    ASSERT_EQ(m_kit->writeU32(FlashctlWriteCtrl, FlashctlWriteEnable), 0);
    EXPECT_EQ(flashctl_write_word(0x204, 0x12345678), 0);
    EXPECT_EQ(flashBytes(*m_kit, 0x204, 4), QByteArray("\x78\x56\x34\x12", 4));
    // 0x3FC is the last word of page 1, yet the whole page from 0x200 is erased: an address inside
    // the page is enough.
    EXPECT_EQ(flashctl_erase_page(0x3FC), 0);
    EXPECT_EQ(flashBytes(*m_kit, 0x200, 512), QByteArray(512, '\xff'));
}

TEST_F(FlashctlTest, LockedPageAndInvalidAddressAreReported)
{
    ASSERT_EQ(flashctl_protect_range(0x200, 0x3FC, 512), 0);
    // Protecting a range ends with the core running, so it has to be halted again before the
    // direct writes.
    ASSERT_EQ(m_kit->halt(), 0);
    ASSERT_EQ(m_kit->writeU32(FlashctlWriteCtrl, FlashctlWriteEnable), 0);
    EXPECT_EQ(flashctl_write_word(0x204, 0), FlashctlRefused);
    EXPECT_EQ(flashctl_erase_page(0x200), FlashctlRefused);
    EXPECT_EQ(flashBytes(*m_kit, 0x204, 4), QByteArray(4, '\xff'));
    EXPECT_EQ(flashctl_erase_page(0x0FE08000), FlashctlRefused) << "the device information page";
}

TEST_F(FlashctlTest, ProbeWithoutTargetFails)
{
    auto bare = std::make_shared<simkit::SimKit>(simkit::Scenario());
    jlink::setProbeLibrary(bare);
    EXPECT_NE(flashctl_lock_user_page(), 0);
    EXPECT_NE(flashctl_unprotect_all(), 0);
    // The range itself is valid, so the failure comes from the absent target and not from the
    // range check.
    EXPECT_NE(flashctl_protect_range(0, 0x1FC, 512), 0);
    EXPECT_NE(flashctl_lock_debug(), 0);
}

} // namespace

namespace {

TEST(TargetScenario, KeysConfigureTheEmulatedTarget)
{
    auto kit = installKit(QStringLiteral("family = 74\nproduction_revision = 13\nflash_kb = 512\nsram_kb = 64\n"
                                         "instructions_per_probe_call = 7\nwatchdog = locked\nram_powerdown = 3\n"
                                         "nor_flash = yes\nnor_kb = 1024\n"));
    const SimTargetConfig &config = kit->target().config();
    // The text sets no page size or write width; both follow from the family.
    EXPECT_EQ(config.pageSize(), 4096u);
    EXPECT_TRUE(config.doubleWordWrites());
    EXPECT_EQ(config.instructionsPerProbeCall, 7u);
    EXPECT_EQ(config.applicationWatchdogCtrl, 0x11u);
    EXPECT_EQ(config.applicationRamPowerDown, 3u);
    ASSERT_NE(kit->target().norFlash(), nullptr);
    EXPECT_EQ(kit->target().norFlash()->size(), 1024u * 1024);
}

TEST(TargetScenario, BadValuesAreRefused)
{
    simkit::Scenario scenario;
    QString error;
    EXPECT_FALSE(simkit::Scenario::fromText(QStringLiteral("[target]\nwatchdog = sometimes\n"), &scenario, &error));
    EXPECT_TRUE(error.contains(QLatin1String("watchdog"))) << error.toStdString();
    EXPECT_FALSE(simkit::Scenario::fromText(QStringLiteral("[target]\nram_powerdown = 8\n"), &scenario, &error));
    EXPECT_TRUE(error.contains(QLatin1String("ram_powerdown"))) << error.toStdString();
}

TEST(TargetScenario, DebugLockedTargetIsUnlockedByTheKit)
{
    auto kit = installKit(QStringLiteral("debug_locked = yes\n"));
    EXPECT_TRUE(kit->target().debugLocked());
    quint32 word = 0;
    // The read returns the number of words read, or a negative value on failure, so success after
    // the unlock is 1, not 0.
    EXPECT_LT(kit->readMemU32(simkit::address::PartWord, 1, &word, nullptr), 0);
    EXPECT_EQ(qxlink_debug_unlock(0, 0), 0);
    EXPECT_FALSE(kit->target().debugLocked());
    EXPECT_EQ(kit->readMemU32(simkit::address::PartWord, 1, &word, nullptr), 1);
}

} // namespace
