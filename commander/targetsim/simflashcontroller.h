// Model of the target's flash controller with the arrays it programs: main flash, user page
// and lock-bits page. Time is passed in by the caller (ticks); operations finish lazily when
// the controller is next looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "simtargetconfig.h"

class SimFlashController
{
public:
    explicit SimFlashController(const SimTargetConfig &config);

    // Register block at 0x400C0000; offset within it.
    uint32_t readRegister(uint32_t offset, uint64_t now);
    void writeRegister(uint32_t offset, uint32_t value, uint64_t now);

    // Completes every operation that has finished by `now`.
    void update(uint64_t now);
    // Registers to their reset values; pending work is dropped, memory keeps its contents.
    void reset();

    bool busy() const { return m_operation != Operation::None; }
    uint32_t pageSize() const { return m_pageSize; }

    // Arrays as the bus sees them. Each is allocated in whole 4 KiB units so that it can be
    // mapped into the CPU's address space.
    std::vector<uint8_t> &mainFlash() { return m_mainFlash; }
    std::vector<uint8_t> &userPage() { return m_userPage; }
    std::vector<uint8_t> &lockBits() { return m_lockBits; }
    const std::vector<uint8_t> &mainFlash() const { return m_mainFlash; }
    const std::vector<uint8_t> &lockBits() const { return m_lockBits; }
    uint32_t flashBytes() const { return m_flashBytes; }

    uint32_t lockWord(unsigned index) const;
    bool pageLocked(uint32_t flashAddress) const;
    bool userPageLocked() const;
    bool debugLockWordCleared() const;

    // Erases main flash and the lock-bits page (the kit's debug unlock).
    void massErase();

    // Called with the range of every change to the arrays.
    std::function<void(uint32_t address, uint32_t length)> m_onChanged;

    void setInjectWordTimeout(bool on) { m_injectWordTimeout = on; }

private:
    enum class Operation { None, Erase, Program };
    enum class Target { None, Main, UserPage, LockBits };

    Target classify(uint32_t address) const;
    uint8_t *bytesAt(uint32_t address);
    bool addressUsable(uint32_t address);
    void loadAddress();
    void startErase(uint64_t now);
    void tryStartProgram(uint64_t now);
    void finishOperation();
    uint32_t status() const;
    unsigned wordsPerUnit() const;

    uint32_t m_flashBytes;
    uint32_t m_pageSize;
    bool m_doubleWordSupported;
    uint16_t m_unlockCode;
    uint32_t m_wordTicks;
    uint32_t m_eraseTicks;
    bool m_injectWordTimeout;

    std::vector<uint8_t> m_mainFlash;
    std::vector<uint8_t> m_userPage;
    std::vector<uint8_t> m_lockBits;

    uint32_t m_writeCtrl = 0;
    uint32_t m_addrb = 0;
    uint32_t m_address = 0;
    bool m_addressLoaded = false;
    bool m_registersLocked = false;
    bool m_locked = false;
    bool m_invalidAddress = false;
    bool m_wordTimeout = false;
    bool m_writing = false;
    std::vector<uint32_t> m_latch;

    Operation m_operation = Operation::None;
    uint64_t m_doneAt = 0;
    uint32_t m_opAddress = 0;
    uint32_t m_opWords[2] = {0, 0};
    unsigned m_opCount = 0;
};
