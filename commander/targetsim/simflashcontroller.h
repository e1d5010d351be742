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

    bool busy() const { return operation_ != Operation::None; }
    uint32_t pageSize() const { return pageSize_; }

    // Arrays as the bus sees them. Each is allocated in whole 4 KiB units so that it can be
    // mapped into the CPU's address space.
    std::vector<uint8_t> &mainFlash() { return mainFlash_; }
    std::vector<uint8_t> &userPage() { return userPage_; }
    std::vector<uint8_t> &lockBits() { return lockBits_; }
    const std::vector<uint8_t> &mainFlash() const { return mainFlash_; }
    const std::vector<uint8_t> &lockBits() const { return lockBits_; }
    uint32_t flashBytes() const { return flashBytes_; }

    uint32_t lockWord(unsigned index) const;
    bool pageLocked(uint32_t flashAddress) const;
    bool userPageLocked() const;
    bool debugLockWordCleared() const;

    // Erases main flash and the lock-bits page (the kit's debug unlock).
    void massErase();

    // Called with the range of every change to the arrays.
    std::function<void(uint32_t address, uint32_t length)> onChanged;

    void setInjectWordTimeout(bool on) { injectWordTimeout_ = on; }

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

    uint32_t flashBytes_;
    uint32_t pageSize_;
    bool doubleWordSupported_;
    uint16_t unlockCode_;
    uint32_t wordTicks_;
    uint32_t eraseTicks_;
    bool injectWordTimeout_;

    std::vector<uint8_t> mainFlash_;
    std::vector<uint8_t> userPage_;
    std::vector<uint8_t> lockBits_;

    uint32_t writeCtrl_ = 0;
    uint32_t addrb_ = 0;
    uint32_t address_ = 0;
    bool addressLoaded_ = false;
    bool registersLocked_ = false;
    bool locked_ = false;
    bool invalidAddress_ = false;
    bool wordTimeout_ = false;
    bool writing_ = false;
    std::vector<uint32_t> latch_;

    Operation operation_ = Operation::None;
    uint64_t doneAt_ = 0;
    uint32_t opAddress_ = 0;
    uint32_t opWords_[2] = {0, 0};
    unsigned opCount_ = 0;
};
