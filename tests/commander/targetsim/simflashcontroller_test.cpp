// Flash-controller model at register level, with time passed in explicitly.
#include <gtest/gtest.h>

#include <cstring>

#include "loader_abi.h"
#include "simflashcontroller.h"

namespace {

// The model's register calls take offsets, so the helpers subtract this base from the absolute
// FLASHCTL_ addresses.
constexpr uint32_t kBase = 0x400C0000u;

// Gives each test a fresh controller and a clock of its own: time passes only where m_now is
// increased, so busy periods can be checked to the tick. m_config is declared before m_ctl because
// members are initialized in that order and the controller is built from it.
class FlashControllerTest : public testing::Test
{
protected:
    explicit FlashControllerTest(SimTargetConfig config = SimTargetConfig()) : m_config(config), m_ctl(m_config) {}

    void write(uint32_t reg, uint32_t value) { m_ctl.writeRegister(reg - kBase, value, m_now); }
    uint32_t status() { return m_ctl.readRegister(FLASHCTL_STATUS - kBase, m_now); }
    uint32_t word(uint32_t address)
    {
        uint32_t value = 0;
        std::memcpy(&value, m_ctl.mainFlash().data() + address, 4);
        return value;
    }
    void setWord(uint32_t address, uint32_t value) { std::memcpy(m_ctl.mainFlash().data() + address, &value, 4); }
    // ADDRB only holds the address until LADDRIM makes it the current one. The locked and
    // invalid-address flags can be read right after this, before any erase or write command.
    void load(uint32_t address)
    {
        write(FLASHCTL_ADDRB, address);
        write(FLASHCTL_WRITECMD, FLASHCTL_CMD_LADDRIM);
    }
    // Write enable (and mode), address, first word, write-once: the start of every write.
    void beginWrite(uint32_t address, uint32_t firstWord, uint32_t ctrl = FLASHCTL_WRITECTRL_WREN)
    {
        write(FLASHCTL_WRITECTRL, ctrl);
        load(address);
        write(FLASHCTL_WDATA, firstWord);
        write(FLASHCTL_WRITECMD, FLASHCTL_CMD_WRITEONCE);
    }
    // word() looks straight into the flash array and doesn't let the model catch up, so update()
    // has to complete the pending work first.
    void finish()
    {
        m_now += 1000000;
        m_ctl.update(m_now);
    }
    // One bit per page, cleared meaning locked: page 1 is bit 1 of byte 0, so an erased 0xFF
    // becomes 0xFD.
    void lockPage(uint32_t page) { m_ctl.lockBits()[page / 8] &= static_cast<uint8_t>(~(1u << (page % 8))); }

    SimTargetConfig m_config;
    SimFlashController m_ctl;
    uint64_t m_now = 100;
};

TEST_F(FlashControllerTest, EraseTakesItsTimeAndClearsOnePage)
{
    // Three pages are zeroed so that the neighbours on both sides show whether the erase stays
    // within page 1.
    std::memset(m_ctl.mainFlash().data(), 0, 3 * 512);
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    // Any address in the page will do: 0x300 lies in the middle of page 1, yet the erase covers
    // 0x200 to 0x3FF.
    load(0x300);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_ERASEPAGE);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_BUSY);
    // One tick before the end the controller must still be busy, and one tick later no longer.
    m_now += m_config.pageEraseTicks - 1;
    EXPECT_TRUE(status() & FLASHCTL_STATUS_BUSY);
    m_now += 1;
    EXPECT_FALSE(status() & FLASHCTL_STATUS_BUSY);
    EXPECT_EQ(word(0x1FC), 0u);
    EXPECT_EQ(word(0x200), 0xFFFFFFFFu);
    EXPECT_EQ(word(0x3FC), 0xFFFFFFFFu);
    EXPECT_EQ(word(0x400), 0u);
}

TEST_F(FlashControllerTest, ProgrammingOnlyClearsBits)
{
    // The result is old AND new, since programming can't set a bit: 0xFFFF00FF & 0x0F0F0F0F =
    // 0x0F0F000F.
    setWord(0x40, 0xFFFF00FFu);
    beginWrite(0x40, 0x0F0F0F0Fu);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_BUSY);
    finish();
    EXPECT_EQ(word(0x40), 0x0F0F000Fu);
}

TEST_F(FlashControllerTest, WithoutWriteEnableNothingHappens)
{
    // Starting from zeros, an erase that took effect would show as 0xFFFFFFFF.
    std::memset(m_ctl.mainFlash().data(), 0, 512);
    load(0);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_ERASEPAGE);
    write(FLASHCTL_WDATA, 0);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_WRITEONCE);
    EXPECT_FALSE(status() & FLASHCTL_STATUS_BUSY);
    finish();
    EXPECT_EQ(word(0), 0u);
}

TEST_F(FlashControllerTest, WordsFollowEachOtherThroughWriteDataReady)
{
    beginWrite(0x100, 0x11111111u);
    // First word programming, the data register free again for the next one.
    EXPECT_EQ(status() & (FLASHCTL_STATUS_BUSY | FLASHCTL_STATUS_WDATAREADY),
              FLASHCTL_STATUS_BUSY | FLASHCTL_STATUS_WDATAREADY);
    // The second word waits in the data register while the first is being programmed, so
    // WDATAREADY stays off until the first word's ticks are over.
    write(FLASHCTL_WDATA, 0x22222222u);
    EXPECT_FALSE(status() & FLASHCTL_STATUS_WDATAREADY);
    m_now += m_config.wordWriteTicks;
    EXPECT_TRUE(status() & FLASHCTL_STATUS_WDATAREADY);
    write(FLASHCTL_WDATA, 0x33333333u);
    // One address load and one WRITEONCE served all three words; the address moved on by 4 after
    // each.
    finish();
    EXPECT_EQ(word(0x100), 0x11111111u);
    EXPECT_EQ(word(0x104), 0x22222222u);
    EXPECT_EQ(word(0x108), 0x33333333u);
    EXPECT_EQ(word(0x10C), 0xFFFFFFFFu);
}

TEST_F(FlashControllerTest, DataBeforeTheAddressIsKept)
{
    // The debug-lock sequence writes the data register before loading the address.
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    write(FLASHCTL_ADDRB, LOCKBITS_DEBUG_WORD);
    // The address is not loaded yet here, so the data register has to keep its value across the
    // LADDRIM command.
    write(FLASHCTL_WDATA, 0);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_LADDRIM);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_WRITEONCE);
    finish();
    EXPECT_TRUE(m_ctl.debugLockWordCleared());
}

TEST_F(FlashControllerTest, LockedPageRefusesEraseAndWrite)
{
    std::memset(m_ctl.mainFlash().data(), 0, 0x800);
    lockPage(1);
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    load(0x200);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_LOCKED);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_ERASEPAGE);
    EXPECT_FALSE(status() & FLASHCTL_STATUS_BUSY);
    finish();
    EXPECT_EQ(word(0x200), 0u);
    // A new address clears the flag.
    load(0x400);
    EXPECT_FALSE(status() & FLASHCTL_STATUS_LOCKED);
}

TEST_F(FlashControllerTest, AutoIncrementStopsAtALockedPage)
{
    lockPage(1);
    // 0x1FC is the last word of page 0. The second word would go to 0x200 in locked page 1, so it
    // is refused while the first one stays programmed.
    beginWrite(0x1FC, 0x12345678u);
    write(FLASHCTL_WDATA, 0x9ABCDEF0u);
    finish();
    EXPECT_EQ(word(0x1FC), 0x12345678u);
    EXPECT_EQ(word(0x200), 0xFFFFFFFFu);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_LOCKED);
}

struct InvalidCase
{
    // Becomes the end of the generated test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    uint32_t address;
};

class FlashControllerInvalidTest : public FlashControllerTest, public testing::WithParamInterface<InvalidCase>
{};

TEST_P(FlashControllerInvalidTest, AddressOutsideWritableMemoriesIsInvalid)
{
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    load(GetParam().address);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_INVADDR);
    write(FLASHCTL_WRITECMD, FLASHCTL_CMD_ERASEPAGE);
    EXPECT_FALSE(status() & FLASHCTL_STATUS_BUSY);
}

// flashEnd and pastUserPage are the first addresses behind their memories and check the upper
// bounds. The device information page belongs to the memory map but can't be changed through the
// controller.
INSTANTIATE_TEST_SUITE_P(Addresses, FlashControllerInvalidTest,
                         testing::Values(InvalidCase{"flashEnd", 128 * 1024}, InvalidCase{"ram", 0x20000000},
                                         InvalidCase{"deviceInfo", DEVINFO_PAGE_ADDRESS},
                                         InvalidCase{"pastUserPage", USER_PAGE_ADDRESS + 512}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(FlashControllerTest, UserPageFollowsItsLockBit)
{
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    load(USER_PAGE_ADDRESS);
    EXPECT_EQ(status() & (FLASHCTL_STATUS_LOCKED | FLASHCTL_STATUS_INVADDR), 0u);
    // Clearing bit 0 locks the user page as a whole, so an address 8 bytes into it is refused too.
    m_ctl.lockBits()[LOCKBITS_USER_PAGE_WORD - LOCKBITS_PAGE_ADDRESS] = 0xFE;
    EXPECT_TRUE(m_ctl.userPageLocked());
    load(USER_PAGE_ADDRESS + 8);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_LOCKED);
    // The lock-bits page itself stays writable.
    load(LOCKBITS_PAGE_ADDRESS);
    EXPECT_EQ(status() & (FLASHCTL_STATUS_LOCKED | FLASHCTL_STATUS_INVADDR), 0u);
}

TEST_F(FlashControllerTest, RegisterLockNeedsTheUnlockCode)
{
    // Writing 0 locks the registers: LOCK then reads 1 and WRITECTRL ignores writes until the
    // configured unlock code has been written.
    write(FLASHCTL_LOCK, 0);
    EXPECT_EQ(m_ctl.readRegister(FLASHCTL_LOCK - kBase, m_now), 1u);
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    EXPECT_EQ(m_ctl.readRegister(FLASHCTL_WRITECTRL - kBase, m_now), 0u);
    write(FLASHCTL_LOCK, m_config.unlockCode);
    EXPECT_EQ(m_ctl.readRegister(FLASHCTL_LOCK - kBase, m_now), 0u);
    write(FLASHCTL_WRITECTRL, FLASHCTL_WRITECTRL_WREN);
    EXPECT_EQ(m_ctl.readRegister(FLASHCTL_WRITECTRL - kBase, m_now), FLASHCTL_WRITECTRL_WREN);
}

TEST_F(FlashControllerTest, InjectedWordTimeOutSetsItsBit)
{
    // The flag is up as soon as the word is started, and the word stays erased even after the
    // programming time.
    m_ctl.setInjectWordTimeout(true);
    beginWrite(0, 0);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_WORDTIMEOUT);
    finish();
    EXPECT_EQ(word(0), 0xFFFFFFFFu);
}

TEST_F(FlashControllerTest, ResetDropsPendingWork)
{
    beginWrite(0, 0);
    // The word is still pending here; reset() drops it together with the write enable.
    m_ctl.reset();
    finish();
    EXPECT_EQ(word(0), 0xFFFFFFFFu);
    EXPECT_EQ(m_ctl.readRegister(FLASHCTL_WRITECTRL - kBase, m_now), 0u);
}

TEST_F(FlashControllerTest, MassEraseClearsFlashAndLockBitsButNotTheUserPage)
{
    std::memset(m_ctl.mainFlash().data(), 0, 1024);
    m_ctl.userPage()[0] = 0;
    m_ctl.lockBits()[LOCKBITS_DEBUG_WORD - LOCKBITS_PAGE_ADDRESS] = 0;
    // Works at once: no write enable, no command and no elapsed time are needed.
    m_ctl.massErase();
    EXPECT_EQ(word(0), 0xFFFFFFFFu);
    EXPECT_FALSE(m_ctl.debugLockWordCleared());
    EXPECT_EQ(m_ctl.userPage()[0], 0);
}

// The default configuration ignores the DWORD bit; this device honours it and has pages of 4096
// bytes.
SimTargetConfig doubleWordDevice()
{
    SimTargetConfig config;
    config.family = 74;
    config.productionRevision = 13;
    config.flashKb = 512;
    return config;
}

class DoubleWordTest : public FlashControllerTest
{
protected:
    DoubleWordTest() : FlashControllerTest(doubleWordDevice()) {}
};

TEST_F(DoubleWordTest, TwoWordsAreProgrammedTogether)
{
    ASSERT_EQ(m_ctl.pageSize(), 4096u);
    // The first word only fills half of the pair, so nothing starts until the second arrives. Both
    // are then finished after a single wordWriteTicks.
    beginWrite(0x1000, 0xAAAAAAAAu, FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
    EXPECT_FALSE(status() & FLASHCTL_STATUS_BUSY) << "waits for the second word";
    EXPECT_TRUE(status() & FLASHCTL_STATUS_WDATAREADY);
    write(FLASHCTL_WDATA, 0xBBBBBBBBu);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_BUSY);
    m_now += m_config.wordWriteTicks;
    m_ctl.update(m_now);
    EXPECT_EQ(word(0x1000), 0xAAAAAAAAu);
    EXPECT_EQ(word(0x1004), 0xBBBBBBBBu);
}

TEST_F(DoubleWordTest, UnalignedDoubleWordIsInvalid)
{
    // 0x1004 is a multiple of 4 but not of 8, so it can't begin a pair.
    beginWrite(0x1004, 0, FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
    write(FLASHCTL_WDATA, 0);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_INVADDR);
    finish();
    EXPECT_EQ(word(0x1004), 0xFFFFFFFFu);
}

TEST_F(FlashControllerTest, DoubleWordBitIsIgnoredWithoutSupport)
{
    // Here the first word starts programming by itself, and 0x14 stays erased because no second
    // word belongs to it.
    beginWrite(0x10, 0, FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
    EXPECT_TRUE(status() & FLASHCTL_STATUS_BUSY);
    finish();
    EXPECT_EQ(word(0x10), 0u);
    EXPECT_EQ(word(0x14), 0xFFFFFFFFu);
}

} // namespace
