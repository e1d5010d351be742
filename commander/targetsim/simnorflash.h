// CFI NOR flash on a 16-bit bus with the AMD/Fujitsu command set: unlock cycles, word program,
// sector erase, buffered program, CFI query, and toggle-bit status while busy.
#pragma once

#include <cstdint>
#include <vector>

class SimNorFlash
{
public:
    SimNorFlash(uint32_t sizeBytes, uint32_t sectorBytes, uint32_t writeBufferBytes, uint32_t programTicks,
                uint32_t sectorEraseTicks);

    // Bus accesses; offset from the start of the device, halfword aligned.
    uint16_t read16(uint32_t offset, uint64_t now);
    void write16(uint32_t offset, uint16_t value, uint64_t now);

    // Back to reading the array (power-up or bus reset); an operation in progress completes.
    void resetMode();

    uint32_t size() const { return static_cast<uint32_t>(m_data.size()); }
    std::vector<uint8_t> &data() { return m_data; }
    const std::vector<uint8_t> &data() const { return m_data; }

private:
    enum class Mode {
        Read,
        Cfi,
        Unlock1,
        Unlock2,
        Program,
        EraseSetup,
        EraseUnlock1,
        EraseUnlock2,
        BufferCount,
        BufferData,
        BufferConfirm,
    };

    uint32_t sectorOf(uint32_t offset) const { return offset / m_sectorBytes; }
    uint16_t cfiWord(uint32_t wordOffset) const;
    void programHalfword(uint32_t offset, uint16_t value);
    void startBusy(uint64_t now, uint64_t ticks, bool erase, uint16_t lastValue);

    std::vector<uint8_t> m_data;
    uint32_t m_sectorBytes;
    uint32_t m_writeBufferBytes;
    uint32_t m_programTicks;
    uint32_t m_eraseTicks;

    Mode m_mode = Mode::Read;
    uint64_t m_busyUntil = 0;
    bool m_busyErase = false;
    uint16_t m_busyValue = 0;
    bool m_toggle = false;

    uint32_t m_bufferSector = 0;
    uint32_t m_bufferRemaining = 0;
    uint32_t m_bufferPage = 0;
    std::vector<std::pair<uint32_t, uint16_t>> m_bufferWords;
};
