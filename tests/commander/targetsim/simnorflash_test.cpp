// CFI NOR flash model: query, unlock cycles, program, erase, buffered program, status.
#include <gtest/gtest.h>

#include "simnorflash.h"

namespace {

// A 1 MiB device with 64 KiB sectors and a 64-byte write buffer. A word takes 10 ticks to program
// and a sector 100 to erase, counted on m_now, which only the tests advance.
class NorFlashTest : public testing::Test
{
protected:
    NorFlashTest() : m_nor(1u << 20, 64u << 10, 64, 10, 100) {}

    // Commands are given by halfword number while the model takes byte offsets: 0x555 becomes
    // 0xAAA.
    void cmd(uint32_t word, uint16_t value) { m_nor.write16(2 * word, value, m_now); }
    void unlock()
    {
        cmd(0x555, 0xAA);
        cmd(0x2AA, 0x55);
    }
    uint16_t read(uint32_t offset) { return m_nor.read16(offset, m_now); }

    SimNorFlash m_nor;
    uint64_t m_now = 0;
};

TEST_F(NorFlashTest, CfiQueryDescribesTheDevice)
{
    cmd(0x55, 0x98);
    EXPECT_EQ(read(2 * 0x10), 'Q');
    EXPECT_EQ(read(2 * 0x11), 'R');
    EXPECT_EQ(read(2 * 0x12), 'Y');
    // Sizes are exponents of two: 2^20 bytes of flash, 2^6 bytes of buffer. The sector count is
    // stored minus one, and the sector size in units of 256 bytes: 256 * 256 = 64 KiB.
    EXPECT_EQ(read(2 * 0x27), 20); // 1 MiB
    EXPECT_EQ(read(2 * 0x2A), 6);  // 64-byte write buffer
    EXPECT_EQ(read(2 * 0x2C), 1);
    EXPECT_EQ(read(2 * 0x2D) | (read(2 * 0x2E) << 8), 15);  // 16 sectors
    EXPECT_EQ(read(2 * 0x2F) | (read(2 * 0x30) << 8), 256); // of 64 KiB
    cmd(0, 0xF0);
    EXPECT_EQ(read(2 * 0x10), 0xFFFF);
}

TEST_F(NorFlashTest, WordProgramShowsToggleWhileBusy)
{
    unlock();
    cmd(0x555, 0xA0);
    m_nor.write16(0x100, 0x1234, m_now);
    // Bit 6 changes with each read while the device is busy, so two reads in a row differ.
    uint16_t a = read(0x100);
    uint16_t b = read(0x100);
    EXPECT_NE(a & 0x40, b & 0x40);
    EXPECT_EQ(a & 0x80, 0x80) << "DQ7 is the complement of the data's bit 7";
    m_now += 10;
    EXPECT_EQ(read(0x100), 0x1234);
    EXPECT_EQ(read(0x100), 0x1234);
}

TEST_F(NorFlashTest, ProgramWithoutUnlockIsIgnored)
{
    cmd(0x555, 0xA0);
    m_nor.write16(0x100, 0x0000, m_now);
    EXPECT_EQ(read(0x100), 0xFFFF);
    cmd(0x555, 0xAA);
    cmd(0x2AB, 0x55); // wrong second cycle
    cmd(0x555, 0xA0);
    m_nor.write16(0x100, 0x0000, m_now);
    EXPECT_EQ(read(0x100), 0xFFFF);
}

TEST_F(NorFlashTest, SectorEraseClearsOnlyItsSector)
{
    std::fill(m_nor.data().begin(), m_nor.data().end(), 0);
    unlock();
    cmd(0x555, 0x80);
    unlock();
    // The address of the last cycle selects the sector: 0x10020 lies in sector 1, 0x10000 to
    // 0x1FFFF.
    m_nor.write16(0x10000 + 0x20, 0x30, m_now);
    EXPECT_EQ(read(0x10000) & 0x80, 0) << "busy during erase";
    m_now += 100;
    EXPECT_EQ(m_nor.data()[0xFFFF], 0);
    EXPECT_EQ(m_nor.data()[0x10000], 0xFF);
    EXPECT_EQ(m_nor.data()[0x1FFFF], 0xFF);
    EXPECT_EQ(m_nor.data()[0x20000], 0);
}

TEST_F(NorFlashTest, BufferedProgramWritesAllWords)
{
    unlock();
    m_nor.write16(0x40, 0x25, m_now);
    // The count is given minus one, so 2 announces three halfwords; 0x29 then starts programming.
    m_nor.write16(0x40, 2, m_now);
    m_nor.write16(0x40, 0x1111, m_now);
    m_nor.write16(0x42, 0x2222, m_now);
    m_nor.write16(0x44, 0x3333, m_now);
    m_nor.write16(0x40, 0x29, m_now);
    m_now += 100;
    EXPECT_EQ(read(0x40), 0x1111);
    EXPECT_EQ(read(0x42), 0x2222);
    EXPECT_EQ(read(0x44), 0x3333);
}

TEST_F(NorFlashTest, BufferCrossingItsBoundaryAborts)
{
    unlock();
    // The words at 0x3C and 0x3E would fit, but the one at 0x40 makes the device drop all three.
    m_nor.write16(0x3C, 0x25, m_now);
    m_nor.write16(0x3C, 2, m_now);
    m_nor.write16(0x3C, 0x1111, m_now);
    m_nor.write16(0x3E, 0x2222, m_now);
    m_nor.write16(0x40, 0x3333, m_now); // next 64-byte buffer
    m_nor.write16(0x3C, 0x29, m_now);
    m_now += 100;
    EXPECT_EQ(read(0x3C), 0xFFFF);
    EXPECT_EQ(read(0x40), 0xFFFF);
}

TEST_F(NorFlashTest, BufferLongerThanTheDeviceTakesAborts)
{
    unlock();
    m_nor.write16(0, 0x25, m_now);
    m_nor.write16(0, 32, m_now); // 33 halfwords > 64 bytes
    m_nor.write16(0, 0x0000, m_now);
    EXPECT_EQ(read(0), 0xFFFF);
}

} // namespace
