/*
 * Answers 16-bit bus cycles as a NOR flash chip would, using a state machine that advances on
 * writes. Unlock words at fixed addresses lead m_mode from array reading to program, erase or
 * buffered write, and a wrong word in the unlock steps falls back to reading. The array changes at
 * the moment a command is complete; m_busyUntil then makes reads return status and writes go
 * unheeded until that tick. Code that looks at data() directly therefore sees the result before
 * bus reads do.
 */
#include "simnorflash.h"

#include <algorithm>

namespace {

constexpr uint16_t kCmdReset = 0xF0;
constexpr uint16_t kCmdResetAlt = 0xFF;
constexpr uint16_t kCmdCfi = 0x98;
constexpr uint16_t kCmdProgram = 0xA0;
constexpr uint16_t kCmdEraseSetup = 0x80;
constexpr uint16_t kCmdSectorErase = 0x30;
constexpr uint16_t kCmdWriteBuffer = 0x25;
constexpr uint16_t kCmdBufferConfirm = 0x29;

// Compares the low 11 bits of the word address, so command addresses repeat through the device:
// byte offsets 0xAAA and 0x1AAA both match word 0x555.
bool atWord(uint32_t offset, uint32_t word) { return ((offset / 2) & 0x7FFu) == word; }

// Rounds down: 48 gives 5, as 32 does, and 0 gives 0.
unsigned log2Of(uint32_t value)
{
    unsigned n = 0;
    while ((1u << (n + 1)) <= value && n < 31)
        ++n;
    return n;
}

} // namespace

SimNorFlash::SimNorFlash(uint32_t sizeBytes, uint32_t sectorBytes, uint32_t writeBufferBytes, uint32_t programTicks,
                         uint32_t sectorEraseTicks) :
    m_data(sizeBytes, 0xFF),
    m_sectorBytes(sectorBytes), m_writeBufferBytes(writeBufferBytes), m_programTicks(programTicks),
    m_eraseTicks(sectorEraseTicks)
{}

uint16_t SimNorFlash::cfiWord(uint32_t wordOffset) const
{
    // The query reports the sector count minus one and the sector size in units of 256 bytes, each
    // split into two bytes. For 8 MiB in 64 KiB sectors these are 0x7F and 0x100.
    uint32_t blocks = size() / m_sectorBytes - 1;
    uint32_t units = m_sectorBytes / 256;
    switch (wordOffset) {
    case 0x10: return 'Q';
    case 0x11: return 'R';
    case 0x12: return 'Y';
    case 0x13: return 0x02; // AMD/Fujitsu standard command set
    case 0x15: return 0x40;
    case 0x1B: return 0x27;
    case 0x1C: return 0x36;
    case 0x1F: return 0x04;
    case 0x20: return 0x06;
    case 0x21: return 0x09;
    case 0x27: return static_cast<uint16_t>(log2Of(size()));
    case 0x28: return 0x01; // x16 interface
    case 0x2A: return static_cast<uint16_t>(m_writeBufferBytes ? log2Of(m_writeBufferBytes) : 0);
    case 0x2C: return 0x01; // one erase-block region
    case 0x2D: return blocks & 0xFF;
    case 0x2E: return (blocks >> 8) & 0xFF;
    case 0x2F: return units & 0xFF;
    case 0x30: return (units >> 8) & 0xFF;
    case 0x40: return 'P';
    case 0x41: return 'R';
    case 0x42: return 'I';
    default: return 0;
    }
}

// Bits can go from 1 to 0 here but not back; that takes a sector erase. Offsets past the end are
// ignored.
void SimNorFlash::programHalfword(uint32_t offset, uint16_t value)
{
    if (offset + 1 >= m_data.size())
        return;
    m_data[offset] &= static_cast<uint8_t>(value);
    m_data[offset + 1] &= static_cast<uint8_t>(value >> 8);
}

// The mode returns to Read at once, so array data appears as soon as the busy time is over,
// without a reset command.
void SimNorFlash::startBusy(uint64_t now, uint64_t ticks, bool erase, uint16_t lastValue)
{
    m_busyUntil = now + ticks;
    m_busyErase = erase;
    m_busyValue = lastValue;
    m_mode = Mode::Read;
}

void SimNorFlash::resetMode()
{
    m_mode = Mode::Read;
    m_bufferWords.clear();
}

uint16_t SimNorFlash::read16(uint32_t offset, uint64_t now)
{
    offset &= ~1u;
    if (now < m_busyUntil) {
        // Status: DQ6 toggles on every read, DQ7 shows the complement of the data being written.
        m_toggle = !m_toggle;
        // While 0x1234 is programmed, bit 7 of the data is 0, so status reads alternate between
        // 0xC0 and 0x80. An erase shows 0 until the erased 0xFF appears.
        uint16_t dq7 = m_busyErase ? 0 : static_cast<uint16_t>(~m_busyValue & 0x80u);
        return static_cast<uint16_t>((m_toggle ? 0x40u : 0u) | dq7);
    }
    if (m_mode == Mode::Cfi)
        return cfiWord(offset / 2);
    if (offset + 1 >= m_data.size())
        return 0xFFFF;
    return static_cast<uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
}

void SimNorFlash::write16(uint32_t offset, uint16_t value, uint64_t now)
{
    offset &= ~1u;
    // Even a reset command is ignored while busy.
    if (now < m_busyUntil)
        return;
    // In these two states 0xF0 and 0xFF are ordinary data to be programmed, so they must not count
    // as resets.
    if ((value == kCmdReset || value == kCmdResetAlt) && m_mode != Mode::BufferData && m_mode != Mode::Program) {
        resetMode();
        return;
    }
    switch (m_mode) {
    case Mode::Read:
        if (value == 0xAA && atWord(offset, 0x555))
            m_mode = Mode::Unlock1;
        else if (value == kCmdCfi && atWord(offset, 0x55))
            m_mode = Mode::Cfi;
        break;
    // Query mode is left by a reset command; other writes change nothing.
    case Mode::Cfi: break;
    case Mode::Unlock1: m_mode = (value == 0x55 && atWord(offset, 0x2AA)) ? Mode::Unlock2 : Mode::Read; break;
    case Mode::Unlock2:
        if (value == kCmdProgram && atWord(offset, 0x555)) {
            m_mode = Mode::Program;
        } else if (value == kCmdEraseSetup && atWord(offset, 0x555)) {
            m_mode = Mode::EraseSetup;
        } else if (value == kCmdWriteBuffer && m_writeBufferBytes != 0) {
            // The count, data and confirm cycles that follow must all fall in this sector.
            m_bufferSector = sectorOf(offset);
            m_mode = Mode::BufferCount;
        } else {
            m_mode = Mode::Read;
        }
        break;
    case Mode::Program:
        programHalfword(offset, value);
        startBusy(now, m_programTicks, false, value);
        break;
    case Mode::EraseSetup: m_mode = (value == 0xAA && atWord(offset, 0x555)) ? Mode::EraseUnlock1 : Mode::Read; break;
    case Mode::EraseUnlock1: m_mode = (value == 0x55 && atWord(offset, 0x2AA)) ? Mode::EraseUnlock2 : Mode::Read; break;
    case Mode::EraseUnlock2:
        if (value == kCmdSectorErase && offset < size()) {
            uint32_t start = sectorOf(offset) * m_sectorBytes;
            // The upper limit is clamped for a device whose size is not a whole number of sectors.
            std::fill(m_data.begin() + start, m_data.begin() + std::min<uint32_t>(start + m_sectorBytes, size()), 0xFF);
            startBusy(now, m_eraseTicks, true, 0xFFFF);
        } else {
            m_mode = Mode::Read;
        }
        break;
    case Mode::BufferCount:
        // Count is halfwords minus one, at an address of the same sector.
        if (sectorOf(offset) != m_bufferSector || (value + 1u) * 2u > m_writeBufferBytes) {
            resetMode();
            break;
        }
        // With a 32-byte buffer a count of 15 means 16 halfwords and just fits; 16 would need 34
        // bytes and has been refused above.
        m_bufferRemaining = value + 1u;
        m_bufferWords.clear();
        m_mode = Mode::BufferData;
        break;
    case Mode::BufferData: {
        // The first word fixes the buffer-sized page. With 32 bytes, offsets 0x105E and 0x1060 are
        // pages 130 and 131, so having both in one load aborts it.
        uint32_t page = offset / m_writeBufferBytes;
        if (m_bufferWords.empty())
            m_bufferPage = page;
        if (page != m_bufferPage || sectorOf(offset) != m_bufferSector) {
            resetMode(); // write-buffer abort
            break;
        }
        // Words are held back here; the array stays unchanged until the confirm command, and an
        // abort programs nothing.
        m_bufferWords.emplace_back(offset, value);
        if (--m_bufferRemaining == 0)
            m_mode = Mode::BufferConfirm;
        break;
    }
    case Mode::BufferConfirm:
        if (value == kCmdBufferConfirm && sectorOf(offset) == m_bufferSector) {
            for (const auto &word : m_bufferWords)
                programHalfword(word.first, word.second);
            // The count was at least one, so a last word exists. It is taken before the clear
            // because the status bit is derived from it.
            uint16_t last = m_bufferWords.back().second;
            m_bufferWords.clear();
            startBusy(now, m_programTicks * 2, false, last);
        } else {
            resetMode();
        }
        break;
    }
}
