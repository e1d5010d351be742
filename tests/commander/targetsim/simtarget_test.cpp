// Emulated target as a debugger sees it: memory map, core control, exceptions, device
// information, watchdog, debug lock, controller sequences from the host, persistence.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "loader_abi.h"
#include "simdisplay.h"
#include "simtarget.h"

namespace {

constexpr uint32_t kRam = 0x20000000u;

// Thumb encodings used by the little programs below.
constexpr uint16_t kMovsR0_5 = 0x2005;
constexpr uint16_t kAddsR0_1 = 0x3001;
constexpr uint16_t kLdrR0R1 = 0x6808; // ldr r0, [r1]
// Thumb branches count from their own address plus 4: 0xE7FE encodes -4, the branch itself, and
// 0xE7FD encodes -6, the halfword before it.
constexpr uint16_t kBSelf = 0xE7FE;   // b .
constexpr uint16_t kBBack2 = 0xE7FD;  // b to the instruction before
constexpr uint16_t kBkpt = 0xBE00;

// Writes as a debugger does, so it works for RAM but not for flash, which refuses such writes. A
// failed ASSERT leaves only this helper; the calling test goes on.
void putProgram(SimTarget &target, uint32_t address, std::vector<uint16_t> code)
{
    ASSERT_EQ(target.writeMemory(address, code.data(), static_cast<uint32_t>(code.size() * 2)), 0);
}

// Changes the flash array directly, past the controller, its timing and its lock bits.
void setFlashWord(SimTarget &target, uint32_t address, uint32_t value)
{
    std::memcpy(target.flashController().mainFlash().data() + address, &value, 4);
}

// Halts first because the core registers need a halted core. The stack at 0x1000 lies well above
// the small programs, leaving room below it for an exception frame. go() only releases the core:
// the instructions run in the step() calls that follow.
void startAt(SimTarget &target, uint32_t pc)
{
    ASSERT_EQ(target.halt(), 0);
    ASSERT_EQ(target.writeReg(SimTarget::RegSp, kRam + 0x1000), 0);
    ASSERT_EQ(target.writeReg(SimTarget::RegPc, pc), 0);
    ASSERT_EQ(target.go(), 0);
}

// Halting an already halted core succeeds, so tests can call this several times in a row to read
// different registers of the same stop.
uint32_t regAfterHalt(SimTarget &target, int index)
{
    EXPECT_EQ(target.halt(), 0);
    uint32_t value = 0;
    EXPECT_EQ(target.readReg(index, value), 0);
    return value;
}

// Host-side controller sequences as the commander's protection functions run them: one probe
// call per register access.
class HostSequences
{
public:
    explicit HostSequences(SimTarget &target) : m_target(target) {}
    void w(uint32_t address, uint32_t value)
    {
        m_target.write32(address, value);
        m_target.step();
    }
    uint32_t r(uint32_t address)
    {
        uint32_t value = 0;
        m_target.read32(address, value);
        m_target.step();
        return value;
    }
    // Each r() steps the target, and that is what makes the simulated time pass, even with the
    // core halted. Gives up with -1 after 5000 reads.
    int waitNotBusy()
    {
        for (int i = 0; i < 5000; ++i) {
            if (!(r(FLASHCTL_STATUS) & FLASHCTL_STATUS_BUSY))
                return 0;
        }
        return -1;
    }
    // The caller must have set WREN in WRITECTRL before; neither this nor writeWord() does it.
    int erasePage(uint32_t address)
    {
        w(FLASHCTL_ADDRB, address);
        w(FLASHCTL_WRITECMD, FLASHCTL_CMD_LADDRIM);
        w(FLASHCTL_WRITECMD, FLASHCTL_CMD_ERASEPAGE);
        return waitNotBusy();
    }
    // 0 only says that the controller is no longer busy. A refused write to a locked page ends
    // with 0 as well, so a caller that needs to know has to read FLASHCTL_STATUS or the word
    // itself.
    int writeWord(uint32_t address, uint32_t value)
    {
        w(FLASHCTL_ADDRB, address);
        w(FLASHCTL_WRITECMD, FLASHCTL_CMD_LADDRIM);
        w(FLASHCTL_WDATA, value);
        w(FLASHCTL_WRITECMD, FLASHCTL_CMD_WRITEONCE);
        return waitNotBusy();
    }
    // Returns -1 if bit 0 of the debug word is already clear, -2 if it is still set after the
    // write, and 0 once the word is cleared and the target has been reset. The reset is part of
    // the sequence because the lock takes effect there.
    int lockDebug(uint16_t code)
    {
        m_target.halt();
        if (!(r(LOCKBITS_DEBUG_WORD) & 1u))
            return -1;
        w(FLASHCTL_LOCK, code);
        w(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
        w(FLASHCTL_LOCK, code);
        w(FLASHCTL_ADDRB, LOCKBITS_DEBUG_WORD);
        w(FLASHCTL_WDATA, 0);
        w(FLASHCTL_WRITECMD, FLASHCTL_CMD_LADDRIM);
        w(FLASHCTL_WRITECMD, FLASHCTL_CMD_WRITEONCE);
        if (r(LOCKBITS_DEBUG_WORD) & 1u)
            return -2;
        m_target.reset();
        return 0;
    }
    SimTarget &m_target;
};

TEST(SimTargetDeviceInfo, WordsFollowTheConfiguration)
{
    SimTargetConfig config;
    config.family = 71;
    config.partNumber = 890;
    config.productionRevision = 4;
    config.flashKb = 32;
    config.ramKb = 128;
    config.revisionMajor = 1;
    config.revisionMinor = 0x5C;
    config.uniqueId = 0x1122334455667788ull;
    SimTarget target(config);
    target.halt();
    uint32_t v = 0;
    ASSERT_EQ(target.read32(DEVINFO_MEMORY_SIZES, v), 0);
    EXPECT_EQ(v, 0x00200080u); // revision 4: flash in the upper half
    ASSERT_EQ(target.read32(DEVINFO_PART, v), 0);
    // Part number in the lower half, family in bits 16 to 23, revision on top: 0x0447037A for
    // these values.
    EXPECT_EQ(v, 890u | (71u << 16) | (4u << 24));
    target.read32(DEVINFO_UNIQUE_LOW, v);
    EXPECT_EQ(v, 0x55667788u);
    target.read32(DEVINFO_UNIQUE_HIGH, v);
    EXPECT_EQ(v, 0x11223344u);
    uint32_t pid[4];
    ASSERT_EQ(target.readMemory(0xE00FFFE0u, pid, sizeof pid), 0);
    EXPECT_EQ(pid[0] & 0x3Fu, 1u);
    // The minor revision is split over two ID registers: the 5 comes from bits 4-7 of pid[2], the
    // 0xC from bits 4-7 of pid[3].
    EXPECT_EQ(((pid[3] >> 4) & 0x0Fu) | (pid[2] & 0xF0u), 0x5Cu);
}

TEST(SimTargetDeviceInfo, LaterRevisionsSwapTheSizeHalves)
{
    // From revision 5 on the RAM size is in the upper half. With 32 KB of RAM (0x20) and 128 KB of
    // flash (0x80) the word is the same as in the test above, where the sizes are the other way
    // round.
    SimTargetConfig config;
    config.productionRevision = 5;
    config.flashKb = 128;
    config.ramKb = 32;
    SimTarget target(config);
    target.halt();
    uint32_t v = 0;
    target.read32(DEVINFO_MEMORY_SIZES, v);
    EXPECT_EQ(v, 0x00200080u);
}

struct PageCase
{
    uint8_t family;
    uint8_t revision;
    uint32_t flashKb;
    uint32_t page;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the case in its
// messages. The int() casts keep the uint8_t members from being printed as characters.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << "family " << int(c.family) << " revision " << int(c.revision) << " " << c.flashKb << " kB";
}

class SimTargetPageSize : public testing::TestWithParam<PageCase>
{};

TEST_P(SimTargetPageSize, FollowsFamilyRevisionAndSize)
{
    SimTargetConfig config;
    config.family = GetParam().family;
    config.productionRevision = GetParam().revision;
    config.flashKb = GetParam().flashKb;
    // Asked of the configuration and of a controller built from it, since both must agree on the
    // page size.
    EXPECT_EQ(config.pageSize(), GetParam().page);
    EXPECT_EQ(SimFlashController(config).pageSize(), GetParam().page);
}

// Family 72 shows both conditions: revision 13 with 512 KB has 4096-byte pages, but 2048 with only
// 256 KB, and revision 12 stays at 2048 even with 1024 KB. Families 71 and 73 have 512-byte pages
// in the cases here.
INSTANTIATE_TEST_SUITE_P(Families, SimTargetPageSize,
                         testing::Values(PageCase{72, 13, 512, 4096}, PageCase{72, 13, 256, 2048},
                                         PageCase{72, 12, 1024, 2048}, PageCase{74, 16, 1024, 4096},
                                         PageCase{75, 13, 512, 4096}, PageCase{73, 16, 1024, 512},
                                         PageCase{71, 16, 128, 512}));

class SimTargetTest : public testing::Test
{
protected:
    // Tests start from a halted core with the default configuration.
    SimTargetTest() { m_target.halt(); }
    SimTarget m_target;
};

TEST_F(SimTargetTest, RamAccessInAllWidths)
{
    // Little-endian, so bytes 8 to 11 hold 44 33 22 11: byte 9 is 0x33 and the halfword at 10 is
    // 0x1122. Writing 0xBEEF at 8 and 0x99 at 11 then gives EF BE 22 99, read as 0x9922BEEF.
    EXPECT_EQ(m_target.write32(kRam + 8, 0x11223344u), 0);
    uint8_t b = 0;
    uint16_t h = 0;
    EXPECT_EQ(m_target.read8(kRam + 9, b), 0);
    EXPECT_EQ(b, 0x33);
    EXPECT_EQ(m_target.read16(kRam + 10, h), 0);
    EXPECT_EQ(h, 0x1122);
    EXPECT_EQ(m_target.write16(kRam + 8, 0xBEEF), 0);
    EXPECT_EQ(m_target.write8(kRam + 11, 0x99), 0);
    uint32_t w = 0;
    m_target.read32(kRam + 8, w);
    EXPECT_EQ(w, 0x9922BEEFu);
}

TEST_F(SimTargetTest, RefusedAccesses)
{
    uint32_t w = 0;
    EXPECT_EQ(m_target.write32(0x100, 0), -1) << "flash is programmed through the controller";
    EXPECT_EQ(m_target.write32(LOCKBITS_PAGE_ADDRESS, 0), -1);
    EXPECT_EQ(m_target.read32(0x30000000u, w), -1) << "unmapped";
    EXPECT_EQ(m_target.read32(0x00F00000u, w), -1) << "past the flash";
    // Only the first 16 of the 32 bytes exist; the read is refused as a whole instead of being cut
    // short.
    std::vector<uint8_t> block(32);
    EXPECT_EQ(m_target.readMemory(kRam + m_target.config().ramBytes() - 16, block.data(), 32), -1)
        << "block running past the end of RAM";
    EXPECT_EQ(m_target.read32(NOR_BASE, w), -1) << "no external bus configured";
}

TEST_F(SimTargetTest, RegistersAndThumbBit)
{
    EXPECT_EQ(m_target.writeReg(0, 42), 0);
    // Bit 0 of a branch target only marks Thumb code, so the PC reads back without it.
    EXPECT_EQ(m_target.writeReg(SimTarget::RegPc, kRam + 0x101), 0);
    uint32_t v = 0;
    m_target.readReg(0, v);
    EXPECT_EQ(v, 42u);
    m_target.readReg(SimTarget::RegPc, v);
    EXPECT_EQ(v, kRam + 0x100);
    EXPECT_EQ(m_target.writeReg(SimTarget::RegSpecial, 1), 0);
    m_target.readReg(SimTarget::RegSpecial, v);
    EXPECT_EQ(v & 1u, 1u);
    EXPECT_EQ(m_target.readReg(99, v), -1);
}

TEST_F(SimTargetTest, RunsCodeFromRam)
{
    // Sets r0 to 5, adds 1 and then stays on the branch at 0x104, which is where the halt must
    // find the PC.
    putProgram(m_target, kRam + 0x100, {kMovsR0_5, kAddsR0_1, kBSelf});
    startAt(m_target, kRam + 0x100);
    EXPECT_FALSE(m_target.isHalted());
    uint32_t v = 0;
    EXPECT_EQ(m_target.readReg(0, v), -1) << "registers need a halted core";
    m_target.step();
    EXPECT_EQ(regAfterHalt(m_target, 0), 6u);
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegPc), kRam + 0x104);
}

TEST_F(SimTargetTest, InstructionsPerProbeCallBoundTheCore)
{
    m_target.setInstructionsPerProbeCall(100);
    // The loop has two instructions, so 100 per call make 50 additions. Two more calls go on from
    // there to 150, which also shows that halting and go() keep r0.
    putProgram(m_target, kRam + 0x100, {kAddsR0_1, kBBack2});
    m_target.writeReg(0, 0);
    startAt(m_target, kRam + 0x100);
    m_target.step();
    EXPECT_EQ(regAfterHalt(m_target, 0), 50u);
    m_target.go();
    m_target.step();
    m_target.step();
    EXPECT_EQ(regAfterHalt(m_target, 0), 150u);
}

TEST_F(SimTargetTest, GoIntDisMasksInterrupts)
{
    putProgram(m_target, kRam + 0x100, {kBSelf});
    m_target.writeReg(SimTarget::RegPc, kRam + 0x100);
    // The mask is cleared first, so that the bit found set afterwards can only come from
    // goIntDis().
    m_target.writeReg(SimTarget::RegSpecial, 0);
    EXPECT_EQ(m_target.goIntDis(), 0);
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegSpecial) & 1u, 1u);
}

TEST_F(SimTargetTest, BadAccessEntersTheHardFaultHandler)
{
    // Vector table in RAM: hard-fault handler at 0x200.
    ASSERT_EQ(m_target.write32(kRam + 12, (kRam + 0x200) | 1u), 0);
    putProgram(m_target, kRam + 0x200, {kBSelf});
    putProgram(m_target, kRam + 0x100, {kLdrR0R1, kBSelf});
    // Moves the vector table to the start of RAM. Hard fault is exception 3, so its handler
    // address is read from offset 3 * 4 = 12.
    m_target.write32(SCB_VTOR, kRam);
    // Nothing is mapped at this address, so the load through r1 faults.
    m_target.writeReg(1, 0x30000000u);
    startAt(m_target, kRam + 0x100);
    m_target.step();
    EXPECT_EQ(m_target.coreState(), SimTarget::CoreState::Running);
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegPc), kRam + 0x200);
    // The low nine bits of XPSR hold the number of the active exception, here 3 for hard fault.
    // The LR value checked next is the code for a return to thread mode on the main stack.
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegXpsr) & 0x1FFu, 3u);
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegLr), 0xFFFFFFF9u);
    uint32_t sp = regAfterHalt(m_target, SimTarget::RegSp);
    uint32_t stackedPc = 0, stackedR1 = 0;
    // The core pushes r0 to r3, r12, LR, PC and XPSR, with r0 at the lowest address: r1 is
    // therefore at offset 4 and the PC at 6 * 4 = 24.
    m_target.read32(sp + 24, stackedPc);
    m_target.read32(sp + 4, stackedR1);
    EXPECT_EQ(stackedPc, kRam + 0x100) << "the faulting instruction";
    EXPECT_EQ(stackedR1, 0x30000000u);
}

TEST_F(SimTargetTest, FaultInTheHandlerLocksUp)
{
    // The handler is the faulting program itself. The first bad load enters it, the second happens
    // while the hard fault is active and can't be taken again, so the core locks up.
    m_target.write32(kRam + 12, (kRam + 0x100) | 1u);
    m_target.write32(SCB_VTOR, kRam);
    putProgram(m_target, kRam + 0x100, {kLdrR0R1, kBSelf});
    m_target.writeReg(1, 0x30000000u);
    startAt(m_target, kRam + 0x100);
    m_target.step();
    EXPECT_EQ(m_target.coreState(), SimTarget::CoreState::Lockup);
    EXPECT_FALSE(m_target.isHalted());
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegPc), 0xFFFFFFFEu);
}

TEST_F(SimTargetTest, BreakpointHalts)
{
    // The addition behind the breakpoint would make r0 6; finding 5 shows that the core stopped
    // before it.
    putProgram(m_target, kRam + 0x100, {kMovsR0_5, kBkpt, kAddsR0_1});
    startAt(m_target, kRam + 0x100);
    m_target.step();
    EXPECT_TRUE(m_target.isHalted());
    uint32_t v = 0;
    m_target.readReg(0, v);
    EXPECT_EQ(v, 5u);
}

TEST_F(SimTargetTest, ResetHaltsAtTheResetVector)
{
    setFlashWord(m_target, 0, kRam + 0x800);
    // The reset handler is at 0x40; bit 0 is the Thumb mark and doesn't reach the PC.
    setFlashWord(m_target, 4, 0x41);
    // The core is released first, so the halted state checked below must come from reset().
    m_target.go();
    EXPECT_EQ(m_target.reset(), 0);
    EXPECT_TRUE(m_target.isHalted());
    uint32_t v = 0;
    m_target.readReg(SimTarget::RegPc, v);
    EXPECT_EQ(v, 0x40u);
    m_target.readReg(SimTarget::RegSp, v);
    EXPECT_EQ(v, kRam + 0x800);
}

TEST_F(SimTargetTest, CoreOnlyResetKeepsThePeripherals)
{
    // The watchdog's control register serves as the witness: it survives a reset of the core alone
    // and is cleared when the peripherals are reset too.
    m_target.write32(WDOG_CTRL, WDOG_CTRL_EN);
    m_target.reset(SimTarget::ResetCoreOnly);
    uint32_t v = 0;
    m_target.read32(WDOG_CTRL, v);
    EXPECT_EQ(v, WDOG_CTRL_EN);
    m_target.reset(SimTarget::ResetCoreAndPeripherals);
    m_target.read32(WDOG_CTRL, v);
    EXPECT_EQ(v, 0u);
}

TEST_F(SimTargetTest, ChangedFlashCodeIsRunAfresh)
{
    HostSequences host(m_target);
    setFlashWord(m_target, 0, kRam + 0x800);
    // The code starts at address 8, right behind the two vector words; 0x9 is that address with
    // the Thumb bit.
    setFlashWord(m_target, 4, 0x9);
    const uint16_t first[] = {kMovsR0_5, kBSelf};
    std::memcpy(m_target.flashController().mainFlash().data() + 8, first, sizeof first);
    m_target.reset();
    m_target.go();
    // The old code has to run once before the page is rewritten. Otherwise the test couldn't show
    // that nothing the core kept of it is used again at the same addresses.
    m_target.step();
    EXPECT_EQ(regAfterHalt(m_target, 0), 5u);

    // Reprogram page 0 through the controller: "adds r0, #1" twice, then loop.
    host.w(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    ASSERT_EQ(host.erasePage(0), 0);
    ASSERT_EQ(host.writeWord(0, kRam + 0x800), 0);
    ASSERT_EQ(host.writeWord(4, 0x9), 0);
    // The low halfword is executed first; here both are the same addition. The expected 2 also
    // depends on reset() clearing r0, which held 5 after the first run.
    ASSERT_EQ(host.writeWord(8, kAddsR0_1 | (uint32_t(kAddsR0_1) << 16)), 0);
    ASSERT_EQ(host.writeWord(12, kBSelf), 0);
    m_target.reset();
    m_target.go();
    m_target.step();
    EXPECT_EQ(regAfterHalt(m_target, 0), 2u);
}

TEST_F(SimTargetTest, SystemResetRequestFromCode)
{
    // str r1, [r0] with r0 = AIRCR, r1 = key | SYSRESETREQ.
    putProgram(m_target, kRam + 0x100, {0x6001, kBSelf});
    setFlashWord(m_target, 0, kRam + 0x800);
    setFlashWord(m_target, 4, 0x41);
    // The architecture accepts a write to AIRCR only with the key 0x05FA in the upper half; bit 2
    // is the reset request.
    m_target.writeReg(0, 0xE000ED0Cu);
    m_target.writeReg(1, 0x05FA0004u);
    startAt(m_target, kRam + 0x100);
    m_target.step();
    // Unlike reset() called by the debugger, a reset requested by code leaves the core running.
    EXPECT_FALSE(m_target.isHalted());
    m_target.halt();
    uint32_t sp = 0;
    m_target.readReg(SimTarget::RegSp, sp);
    // startAt() had set the stack pointer to kRam + 0x1000, so this value can only have been
    // loaded from the vector table in flash.
    EXPECT_EQ(sp, kRam + 0x800);
}

TEST_F(SimTargetTest, HostEraseCompletesWhileTheCoreIsHalted)
{
    // The fixture has halted the core, so no instruction runs here. The steps of the probe calls
    // alone must bring the erase to its end.
    HostSequences host(m_target);
    std::memset(m_target.flashController().mainFlash().data(), 0, 512);
    host.w(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    EXPECT_EQ(host.erasePage(0x10), 0);
    EXPECT_EQ(host.r(0x1FC), 0xFFFFFFFFu);
}

TEST_F(SimTargetTest, ProtectionWordsFromTheHost)
{
    HostSequences host(m_target);
    host.w(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    // Only bit 0 is cleared, which locks page 0; page 1 at 0x200 has the next bit and stays open.
    ASSERT_EQ(host.writeWord(LOCKBITS_PAGE_ADDRESS, 0xFFFFFFFEu), 0);
    EXPECT_TRUE(m_target.flashController().pageLocked(0));
    EXPECT_FALSE(m_target.flashController().pageLocked(0x200));
    ASSERT_EQ(host.writeWord(LOCKBITS_USER_PAGE_WORD, 0xFFFFFFFEu), 0);
    EXPECT_TRUE(m_target.flashController().userPageLocked());
    // A locked page's write ends without error in the sequence; only the status bit tells.
    EXPECT_EQ(host.writeWord(0x0, 0), 0);
    EXPECT_TRUE(host.r(FLASHCTL_STATUS) & FLASHCTL_STATUS_LOCKED);
    EXPECT_EQ(host.r(0), 0xFFFFFFFFu);
    // Erasing sets the bits again. The user page's lock word is in the same page, so both locks
    // are lifted at once.
    ASSERT_EQ(host.erasePage(LOCKBITS_PAGE_ADDRESS), 0);
    EXPECT_FALSE(m_target.flashController().pageLocked(0));
    EXPECT_FALSE(m_target.flashController().userPageLocked());
}

TEST_F(SimTargetTest, DebugLockTakesEffectAtResetAndTheKitUnlockErases)
{
    HostSequences host(m_target);
    std::memset(m_target.flashController().mainFlash().data(), 0x12, 1024);
    // lockDebug() ends with a reset, after which halting, memory reads and register reads are all
    // refused.
    EXPECT_EQ(host.lockDebug(m_target.config().unlockCode), 0);
    EXPECT_TRUE(m_target.debugLocked());
    uint32_t v = 0;
    EXPECT_NE(m_target.halt(), 0);
    EXPECT_EQ(m_target.read32(0, v), -1);
    EXPECT_EQ(m_target.readReg(0, v), -1);

    // Unlocking costs the contents: the flash filled with 0x12 and the debug word both read erased
    // afterwards.
    m_target.debugUnlock();
    EXPECT_FALSE(m_target.debugLocked());
    EXPECT_EQ(m_target.halt(), 0);
    EXPECT_EQ(m_target.read32(0, v), 0);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(m_target.read32(LOCKBITS_DEBUG_WORD, v), 0);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST_F(SimTargetTest, DebugLockNeedsTheUnlockCode)
{
    HostSequences host(m_target);
    // A wrong code leaves the controller's registers locked, so the write enable and the commands
    // after it do nothing. The word keeps bit 0, and lockDebug() gives up with -2 before its
    // reset.
    EXPECT_EQ(host.lockDebug(static_cast<uint16_t>(m_target.config().unlockCode + 1)), -2);
    EXPECT_FALSE(m_target.debugLocked());
}

TEST(SimTargetWatchdog, LockedWatchdogOfTheApplicationGoesWithPageZero)
{
    SimTargetConfig config;
    // Reset puts this value and the RAM power-down value below into their registers while page 0
    // holds a vector table. With page 0 erased, a reset leaves both registers at 0.
    config.applicationWatchdogCtrl = WDOG_CTRL_EN | WDOG_CTRL_LOCK;
    config.applicationRamPowerDown = 0x4;
    SimTarget target(config);
    setFlashWord(target, 0, kRam + 0x800);
    setFlashWord(target, 4, 0x41);
    target.reset();
    HostSequences host(target);
    EXPECT_EQ(host.r(WDOG_CTRL), WDOG_CTRL_EN | WDOG_CTRL_LOCK);
    EXPECT_EQ(host.r(EMU_RAM_POWERDOWN), 0x4u);
    // The LOCK bit makes the register ignore this write, so a host can't simply switch the
    // watchdog off.
    host.w(WDOG_CTRL, 0);
    EXPECT_EQ(host.r(WDOG_CTRL), WDOG_CTRL_EN | WDOG_CTRL_LOCK) << "locked";

    host.w(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    // Erasing page 0 removes the vector table, and the reset after it then finds no application to
    // set up the watchdog.
    ASSERT_EQ(host.erasePage(0), 0);
    target.reset();
    EXPECT_EQ(host.r(WDOG_CTRL), 0u);
    EXPECT_EQ(host.r(EMU_RAM_POWERDOWN), 0u);
}

// A core looping in RAM with the watchdog enabled by the host.
class WatchdogTest : public testing::Test
{
protected:
    // Static because it is called before any member exists. The period outlasts one step() of the
    // running core but not the further ones made in the expiry test.
    static SimTargetConfig shortPeriod()
    {
        SimTargetConfig config;
        config.watchdogPeriodTicks = 5000;
        return config;
    }

    // m_host keeps a reference to m_target, which is therefore declared first. The watchdog is
    // enabled while the core is still halted, and only then is the loop started.
    WatchdogTest() : m_target(shortPeriod()), m_host(m_target)
    {
        m_target.halt();
        putProgram(m_target, kRam + 0x100, {kBSelf});
        m_host.w(WDOG_CTRL, WDOG_CTRL_EN);
        startAt(m_target, kRam + 0x100);
    }

    SimTarget m_target;
    HostSequences m_host;
};

TEST_F(WatchdogTest, ExpiryResetsARunningCore)
{
    m_target.step();
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegPc), kRam + 0x100) << "not expired yet";
    m_target.go();
    for (int i = 0; i < 5; ++i)
        m_target.step();
    // Reset ran the erased flash: the core fetched from 0xFFFFFFFE and locked up.
    EXPECT_NE(regAfterHalt(m_target, SimTarget::RegPc), kRam + 0x100);
    // The watchdog's reset covers the peripherals, so it has switched itself off as well.
    EXPECT_EQ(m_host.r(WDOG_CTRL), 0u);
}

TEST_F(WatchdogTest, FeedingKeepsItQuiet)
{
    // Ten steps are more than the expiry test needs, so a PC still in the loop shows that writing
    // WDOG_CMD restarts the period.
    for (int i = 0; i < 10; ++i) {
        m_target.write32(WDOG_CMD, 1);
        m_target.step();
    }
    EXPECT_EQ(regAfterHalt(m_target, SimTarget::RegPc), kRam + 0x100);
}

TEST(SimTargetRamPowerDown, TopBlockIsGoneForDebuggerAndCore)
{
    SimTargetConfig config;
    config.ramKb = 32;
    config.applicationRamPowerDown = 0x1;
    SimTarget target(config);
    setFlashWord(target, 0, kRam + 0x800);
    setFlashWord(target, 4, 0x41);
    target.reset();
    // Bit 0 switches off the top 8 KB of the 32 KB, so usable RAM ends at offset 0x6000. The word
    // just below must still be writable and the one at the limit not.
    const uint32_t top = kRam + 24 * 1024;
    EXPECT_EQ(target.write32(top - 4, 1), 0);
    EXPECT_EQ(target.write32(top, 1), -1);
    std::vector<uint8_t> block(64);
    // The block has 32 bytes on each side of the limit and is refused, although its first half
    // could be written.
    EXPECT_EQ(target.writeMemory(top - 32, block.data(), 64), -1) << "a block reaching into it";

    // str r0, [r1] into the powered-down block: hard fault (handler loops at 0x200).
    target.write32(kRam + 12, (kRam + 0x200) | 1u);
    target.write32(SCB_VTOR, kRam);
    putProgram(target, kRam + 0x200, {kBSelf});
    putProgram(target, kRam + 0x100, {0x6008, kBSelf});
    // The core must meet the same limit as the debugger: the store goes 16 bytes into the missing
    // block and ends in the hard-fault handler.
    target.writeReg(1, top + 0x10);
    startAt(target, kRam + 0x100);
    target.step();
    EXPECT_EQ(regAfterHalt(target, SimTarget::RegPc), kRam + 0x200);
}

TEST(SimTargetRamPowerDown, WrittenBitsHoldUntilReset)
{
    SimTarget target;
    target.halt();
    ASSERT_EQ(target.write32(kRam + 0x3000, 0x1234), 0);
    ASSERT_EQ(target.write32(EMU_RAM_POWERDOWN, 0x1), 0);
    uint32_t v = 0;
    EXPECT_EQ(target.read32(kRam + 0x3000, v), -1);
    // A power-down bit can't be taken back by writing 0: the register still reads 1, and only the
    // reset brings the block back, with its contents cleared to 0.
    target.write32(EMU_RAM_POWERDOWN, 0);
    EXPECT_EQ(target.read32(EMU_RAM_POWERDOWN, v), 0);
    EXPECT_EQ(v, 1u);
    target.reset();
    EXPECT_EQ(target.read32(kRam + 0x3000, v), 0);
    EXPECT_EQ(v, 0u) << "contents were lost";
}

// A target with every persistent memory: flash, user page, lock bits and a small NOR flash.
SimTargetConfig targetWithNor()
{
    SimTargetConfig config;
    config.norPresent = true;
    // Four sectors of 16 KB keep the saved file small.
    config.norSizeBytes = 64 * 1024;
    config.norSectorBytes = 16 * 1024;
    return config;
}

TEST(SimTargetState, SaveAndLoadKeepFlashLockBitsAndNor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SimTargetConfig config = targetWithNor();
    {
        // The first target is destroyed at the end of this block, so what the second one holds can
        // only come from the saved files.
        SimTarget target(config);
        target.flashController().mainFlash()[100] = 0x42;
        target.flashController().userPage()[3] = 0x17;
        target.flashController().lockBits()[0] = 0xFE;
        target.norFlash()->data()[5] = 0x99;
        QString error;
        ASSERT_TRUE(target.save(dir.path(), &error)) << error.toStdString();
    }
    SimTarget target(config);
    QString error;
    ASSERT_TRUE(target.load(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(target.flashController().mainFlash()[100], 0x42);
    EXPECT_EQ(target.flashController().userPage()[3], 0x17);
    EXPECT_TRUE(target.flashController().pageLocked(0));
    EXPECT_EQ(target.norFlash()->data()[5], 0x99);
}

TEST(SimTargetState, MissingFilesLeaveTheTargetErased)
{
    QTemporaryDir dir;
    SimTarget target;
    // A folder without any of the files is accepted as a fresh start. This differs from a folder
    // where just one is missing, which the next test expects to be refused.
    ASSERT_TRUE(target.load(dir.path()));
    EXPECT_EQ(target.flashController().mainFlash()[0], 0xFF);
}

// The memories are saved together: a folder that lost one of them is refused, naming it, and the target
// keeps what it had.
class SimTargetStateMissingFile : public testing::TestWithParam<const char *>
{};

TEST_P(SimTargetStateMissingFile, IsRefusedNamingIt)
{
    QTemporaryDir dir;
    const SimTargetConfig config = targetWithNor();
    {
        SimTarget target(config);
        // Marks the saved flash. When a file other than flash.bin is missing, this byte could be
        // loaded, so the 0xFF expected at the end shows that nothing is taken from an incomplete
        // folder.
        target.flashController().mainFlash()[0] = 0x42;
        ASSERT_TRUE(target.save(dir.path()));
    }
    const QString missing = QDir(dir.path()).filePath(QLatin1String(GetParam()));
    ASSERT_TRUE(QFile::remove(missing));
    SimTarget target(config);
    QString error;
    EXPECT_FALSE(target.load(dir.path(), &error));
    // Compared in full, so the message has to begin with the complete path of the missing file and
    // not just its name.
    EXPECT_EQ(error, missing + QStringLiteral(" is missing: the state folder is incomplete"));
    EXPECT_EQ(target.flashController().mainFlash()[0], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Table, SimTargetStateMissingFile,
                         testing::Values("flash.bin", "userpage.bin", "lockbits.bin", "nor.bin"));

TEST(SimTargetState, WrongSizeIsRefused)
{
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(QStringLiteral("flash.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Far shorter than the flash and all zeros: had any of it been taken over, byte 0 would no
    // longer read 0xFF.
    file.write(QByteArray(100, '\0'));
    file.close();
    SimTarget target;
    QString error;
    EXPECT_FALSE(target.load(dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("flash.bin")));
    EXPECT_EQ(target.flashController().mainFlash()[0], 0xFF);
}

TEST(SimTargetState, LoadedDebugLockIsInForce)
{
    QTemporaryDir dir;
    {
        SimTarget target;
        // Clears bit 0 of the debug word straight in the array and saves without a reset. The lock
        // must then be in force right after load(), with no reset() in between.
        target.flashController().lockBits()[LOCKBITS_DEBUG_WORD - LOCKBITS_PAGE_ADDRESS] = 0xFE;
        ASSERT_TRUE(target.save(dir.path()));
    }
    SimTarget target;
    ASSERT_TRUE(target.load(dir.path()));
    EXPECT_TRUE(target.debugLocked());
}

// ---- display controller ----

SimTargetConfig displayTarget(uint8_t family, uint32_t control, uint32_t frameBase, uint32_t stride, uint32_t size)
{
    SimTargetConfig config;
    config.family = family;
    config.tftControl = control;
    config.tftFrameBase = frameBase;
    config.tftStride = stride;
    config.tftSize = size;
    return config;
}

uint32_t word(SimTarget &target, uint32_t address)
{
    // No test expects this value, so a read that reports success without filling in the word fails
    // too.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(target.read32(address, value), 0);
    return value;
}

TEST(SimTargetDisplay, RegistersHoldTheConfiguredValuesAfterEveryReset)
{
    SimTarget target(displayTarget(74, 0x00200002, 0x1000, 32, 0x00EF013F));
    EXPECT_EQ(word(target, EBI_TFTCTRL), 0x00200002u);
    EXPECT_EQ(word(target, EBI_TFTFRAMEBASE), 0x1000u);
    EXPECT_EQ(word(target, EBI_TFTSTRIDE), 32u);
    EXPECT_EQ(word(target, EBI_TFTSIZE), 0x00EF013Fu);
    // The write must take effect first; otherwise the 32 found after reset() would prove nothing.
    ASSERT_EQ(target.write32(EBI_TFTSTRIDE, 0), 0);
    EXPECT_EQ(word(target, EBI_TFTSTRIDE), 0u);
    target.reset();
    EXPECT_EQ(word(target, EBI_TFTSTRIDE), 32u);
}

TEST(SimTargetDisplay, SeriesWithoutTheControllerReadZeroAndIgnoreWrites)
{
    SimTarget target(displayTarget(71, 0, 0, 0, 0));
    // The write is accepted with 0 and has no effect, so code for other series doesn't fault on
    // it.
    ASSERT_EQ(target.write32(EBI_TFTCTRL, 2), 0);
    EXPECT_EQ(word(target, EBI_TFTCTRL), 0u);
    EXPECT_EQ(word(target, EBI_TFTSIZE), 0u);
    uint16_t pixel = 0;
    EXPECT_EQ(target.read16(0x88000000u, pixel), -1); // no bank mapped
}

// Reads the frame buffer line by line as a debugger does and compares it with the pattern.
void expectPattern(SimTarget &target, const simdisplay::FrameBuffer &buffer)
{
    std::vector<uint16_t> line(buffer.width);
    for (uint32_t y = 0; y < buffer.height; ++y) {
        // lineBytes() is the distance between line starts and includes the stride, while only the
        // width * 2 bytes of pixels are read.
        ASSERT_EQ(target.readMemory(static_cast<uint32_t>(buffer.address + buffer.lineBytes() * y), line.data(),
                                    buffer.width * 2),
                  0)
            << "line " << y;
        // ASSERT leaves the helper at the first wrong pixel instead of reporting thousands of
        // them.
        for (uint32_t x = 0; x < buffer.width; ++x)
            ASSERT_EQ(line[x], simdisplay::patternPixel(buffer, x, y)) << x << ", " << y;
    }
}

TEST(SimTargetDisplay, ExternalFrameBufferHoldsThePatternInTheBankItNames)
{
    SimTarget target(displayTarget(74, 0x00200002, 0x1000, 32, 0x00EF013F));
    // The size word holds height - 1 in the upper half and width - 1 in the lower: 0xEF is 239 and
    // 0x13F is 319, so 240 lines of 320 pixels. The base 0x1000 is an offset into the bank at
    // 0x88000000.
    const auto buffer = simdisplay::frameBuffer(0x00200002, 0x1000, 32, 0x00EF013F);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->address, 0x88001000u);
    EXPECT_EQ(buffer->width, 320u);
    EXPECT_EQ(buffer->height, 240u);
    EXPECT_FALSE(buffer->rgb555);
    expectPattern(target, *buffer);
    // The corners and the diagonal carry the white and blue marks, the rest depends on x and y.
    EXPECT_EQ(simdisplay::patternPixel(*buffer, 0, 0), 0xFFFF);
    EXPECT_EQ(simdisplay::patternPixel(*buffer, 319, 239), 0xFFFF);
    EXPECT_EQ(simdisplay::patternPixel(*buffer, 7, 7), 0x001F);
    EXPECT_NE(simdisplay::patternPixel(*buffer, 10, 20), simdisplay::patternPixel(*buffer, 10, 21));
    EXPECT_NE(simdisplay::patternPixel(*buffer, 10, 20), simdisplay::patternPixel(*buffer, 11, 20));
    // The stride bytes between the lines are not part of the picture.
    uint16_t gap = 0xAAAA;
    ASSERT_EQ(target.read16(0x88001000u + 640, gap), 0);
    EXPECT_EQ(gap, 0);
    // The bank is mapped only as far as the frame buffer needs; the other banks not at all.
    uint16_t pixel = 0;
    EXPECT_EQ(target.read16(0x88100000u, pixel), -1);
    EXPECT_EQ(target.read16(0x88000000u, pixel), -1);
    EXPECT_EQ(target.read16(0x84000000u, pixel), -1);
}

TEST(SimTargetDisplay, InternalFrameBufferInRamInRgb555)
{
    // Here the base is a full RAM address. The size word means 120 lines of 160 pixels, or 38400
    // bytes; with the 0x400 in front that is 39424, which fits into the 64 KB set below but
    // wouldn't into 32.
    SimTargetConfig config = displayTarget(72, 0x01000001, 0x20000400, 0, 0x0077009F);
    config.ramKb = 64;
    SimTarget target(config);
    const auto buffer = simdisplay::frameBuffer(config.tftControl, config.tftFrameBase, 0, config.tftSize);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->rgb555);
    EXPECT_EQ(simdisplay::patternPixel(*buffer, 0, 3), 0xFFFF);
    // Red in bits 10-14: nothing above bit 14.
    EXPECT_EQ(simdisplay::patternPixel(*buffer, 158, 1) & 0x8000, 0);
    expectPattern(target, *buffer);
}

TEST(SimTargetDisplay, NoFrameBufferWhileDirectDriveIsOff)
{
    // Only the lowest two bits matter here: 1 and 2 gave a frame buffer in the tests above, while
    // 0 and 3 give none.
    EXPECT_FALSE(simdisplay::frameBuffer(0x00200000, 0x1000, 0, 0x00EF013F));
    EXPECT_FALSE(simdisplay::frameBuffer(0x00200003, 0x1000, 0, 0x00EF013F));
    SimTarget target(displayTarget(75, 0x00200003, 0x1000, 0, 0x00EF013F));
    uint16_t pixel = 0;
    // Without a frame buffer the bank isn't mapped, so even the configured base address can't be
    // read.
    EXPECT_EQ(target.read16(0x88001000u, pixel), -1);
}

} // namespace
