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

bool atWord(uint32_t offset, uint32_t word) { return ((offset / 2) & 0x7FFu) == word; }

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
    data_(sizeBytes, 0xFF),
    sectorBytes_(sectorBytes), writeBufferBytes_(writeBufferBytes), programTicks_(programTicks),
    eraseTicks_(sectorEraseTicks)
{}

uint16_t SimNorFlash::cfiWord(uint32_t wordOffset) const
{
    uint32_t blocks = size() / sectorBytes_ - 1;
    uint32_t units = sectorBytes_ / 256;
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
    case 0x2A: return static_cast<uint16_t>(writeBufferBytes_ ? log2Of(writeBufferBytes_) : 0);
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

void SimNorFlash::programHalfword(uint32_t offset, uint16_t value)
{
    if (offset + 1 >= data_.size())
        return;
    data_[offset] &= static_cast<uint8_t>(value);
    data_[offset + 1] &= static_cast<uint8_t>(value >> 8);
}

void SimNorFlash::startBusy(uint64_t now, uint64_t ticks, bool erase, uint16_t lastValue)
{
    busyUntil_ = now + ticks;
    busyErase_ = erase;
    busyValue_ = lastValue;
    mode_ = Mode::Read;
}

void SimNorFlash::resetMode()
{
    mode_ = Mode::Read;
    bufferWords_.clear();
}

uint16_t SimNorFlash::read16(uint32_t offset, uint64_t now)
{
    offset &= ~1u;
    if (now < busyUntil_) {
        // Status: DQ6 toggles on every read, DQ7 shows the complement of the data being written.
        toggle_ = !toggle_;
        uint16_t dq7 = busyErase_ ? 0 : static_cast<uint16_t>(~busyValue_ & 0x80u);
        return static_cast<uint16_t>((toggle_ ? 0x40u : 0u) | dq7);
    }
    if (mode_ == Mode::Cfi)
        return cfiWord(offset / 2);
    if (offset + 1 >= data_.size())
        return 0xFFFF;
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
}

void SimNorFlash::write16(uint32_t offset, uint16_t value, uint64_t now)
{
    offset &= ~1u;
    if (now < busyUntil_)
        return;
    if ((value == kCmdReset || value == kCmdResetAlt) && mode_ != Mode::BufferData && mode_ != Mode::Program) {
        resetMode();
        return;
    }
    switch (mode_) {
    case Mode::Read:
        if (value == 0xAA && atWord(offset, 0x555))
            mode_ = Mode::Unlock1;
        else if (value == kCmdCfi && atWord(offset, 0x55))
            mode_ = Mode::Cfi;
        break;
    case Mode::Cfi: break;
    case Mode::Unlock1: mode_ = (value == 0x55 && atWord(offset, 0x2AA)) ? Mode::Unlock2 : Mode::Read; break;
    case Mode::Unlock2:
        if (value == kCmdProgram && atWord(offset, 0x555)) {
            mode_ = Mode::Program;
        } else if (value == kCmdEraseSetup && atWord(offset, 0x555)) {
            mode_ = Mode::EraseSetup;
        } else if (value == kCmdWriteBuffer && writeBufferBytes_ != 0) {
            bufferSector_ = sectorOf(offset);
            mode_ = Mode::BufferCount;
        } else {
            mode_ = Mode::Read;
        }
        break;
    case Mode::Program:
        programHalfword(offset, value);
        startBusy(now, programTicks_, false, value);
        break;
    case Mode::EraseSetup: mode_ = (value == 0xAA && atWord(offset, 0x555)) ? Mode::EraseUnlock1 : Mode::Read; break;
    case Mode::EraseUnlock1: mode_ = (value == 0x55 && atWord(offset, 0x2AA)) ? Mode::EraseUnlock2 : Mode::Read; break;
    case Mode::EraseUnlock2:
        if (value == kCmdSectorErase && offset < size()) {
            uint32_t start = sectorOf(offset) * sectorBytes_;
            std::fill(data_.begin() + start, data_.begin() + std::min<uint32_t>(start + sectorBytes_, size()), 0xFF);
            startBusy(now, eraseTicks_, true, 0xFFFF);
        } else {
            mode_ = Mode::Read;
        }
        break;
    case Mode::BufferCount:
        // Count is halfwords minus one, at an address of the same sector.
        if (sectorOf(offset) != bufferSector_ || (value + 1u) * 2u > writeBufferBytes_) {
            resetMode();
            break;
        }
        bufferRemaining_ = value + 1u;
        bufferWords_.clear();
        mode_ = Mode::BufferData;
        break;
    case Mode::BufferData: {
        uint32_t page = offset / writeBufferBytes_;
        if (bufferWords_.empty())
            bufferPage_ = page;
        if (page != bufferPage_ || sectorOf(offset) != bufferSector_) {
            resetMode(); // write-buffer abort
            break;
        }
        bufferWords_.emplace_back(offset, value);
        if (--bufferRemaining_ == 0)
            mode_ = Mode::BufferConfirm;
        break;
    }
    case Mode::BufferConfirm:
        if (value == kCmdBufferConfirm && sectorOf(offset) == bufferSector_) {
            for (const auto &word : bufferWords_)
                programHalfword(word.first, word.second);
            uint16_t last = bufferWords_.back().second;
            bufferWords_.clear();
            startBusy(now, programTicks_ * 2, false, last);
        } else {
            resetMode();
        }
        break;
    }
}
