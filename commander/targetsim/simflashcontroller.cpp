#include "simflashcontroller.h"

#include <algorithm>
#include <cstring>

#include "loader_abi.h"

namespace {

constexpr uint32_t kMapUnit = 4096;

uint32_t roundToMapUnit(uint32_t bytes) { return (bytes + kMapUnit - 1) / kMapUnit * kMapUnit; }

constexpr uint32_t kWriteCtrl = FLASHCTL_WRITECTRL - 0x400C0000u;
constexpr uint32_t kWriteCmd = FLASHCTL_WRITECMD - 0x400C0000u;
constexpr uint32_t kAddrb = FLASHCTL_ADDRB - 0x400C0000u;
constexpr uint32_t kWdata = FLASHCTL_WDATA - 0x400C0000u;
constexpr uint32_t kStatus = FLASHCTL_STATUS - 0x400C0000u;
constexpr uint32_t kLock = FLASHCTL_LOCK - 0x400C0000u;

} // namespace

SimFlashController::SimFlashController(const SimTargetConfig &config) :
    flashBytes_(config.flashBytes()), pageSize_(config.pageSize()), doubleWordSupported_(config.doubleWordWrites()),
    unlockCode_(config.unlockCode), wordTicks_(config.wordWriteTicks), eraseTicks_(config.pageEraseTicks),
    injectWordTimeout_(config.injectWordTimeout), mainFlash_(roundToMapUnit(std::max<uint32_t>(flashBytes_, 1)), 0xFF),
    userPage_(roundToMapUnit(pageSize_), 0xFF), lockBits_(roundToMapUnit(pageSize_), 0xFF)
{}

SimFlashController::Target SimFlashController::classify(uint32_t address) const
{
    if (address < flashBytes_)
        return Target::Main;
    if (address >= USER_PAGE_ADDRESS && address - USER_PAGE_ADDRESS < pageSize_)
        return Target::UserPage;
    if (address >= LOCKBITS_PAGE_ADDRESS && address - LOCKBITS_PAGE_ADDRESS < pageSize_)
        return Target::LockBits;
    return Target::None;
}

uint8_t *SimFlashController::bytesAt(uint32_t address)
{
    switch (classify(address)) {
    case Target::Main: return mainFlash_.data() + address;
    case Target::UserPage: return userPage_.data() + (address - USER_PAGE_ADDRESS);
    case Target::LockBits: return lockBits_.data() + (address - LOCKBITS_PAGE_ADDRESS);
    case Target::None: break;
    }
    return nullptr;
}

uint32_t SimFlashController::lockWord(unsigned index) const
{
    uint32_t word = 0;
    std::memcpy(&word, lockBits_.data() + 4u * index, 4);
    return word;
}

bool SimFlashController::pageLocked(uint32_t flashAddress) const
{
    uint32_t page = flashAddress / pageSize_;
    return ((lockWord(page / 32) >> (page % 32)) & 1u) == 0;
}

bool SimFlashController::userPageLocked() const
{
    return (lockWord((LOCKBITS_USER_PAGE_WORD - LOCKBITS_PAGE_ADDRESS) / 4) & 1u) == 0;
}

bool SimFlashController::debugLockWordCleared() const
{
    return (lockWord((LOCKBITS_DEBUG_WORD - LOCKBITS_PAGE_ADDRESS) / 4) & 1u) == 0;
}

bool SimFlashController::addressUsable(uint32_t address)
{
    switch (classify(address)) {
    case Target::None: invalidAddress_ = true; return false;
    case Target::Main:
        if (pageLocked(address)) {
            locked_ = true;
            return false;
        }
        return true;
    case Target::UserPage:
        if (userPageLocked()) {
            locked_ = true;
            return false;
        }
        return true;
    case Target::LockBits: return true;
    }
    return false;
}

unsigned SimFlashController::wordsPerUnit() const
{
    return (doubleWordSupported_ && (writeCtrl_ & FLASHCTL_WRITECTRL_DWORD)) ? 2 : 1;
}

uint32_t SimFlashController::status() const
{
    uint32_t s = 0;
    if (busy())
        s |= FLASHCTL_STATUS_BUSY;
    if (locked_)
        s |= FLASHCTL_STATUS_LOCKED;
    if (invalidAddress_)
        s |= FLASHCTL_STATUS_INVADDR;
    if (latch_.size() < wordsPerUnit())
        s |= FLASHCTL_STATUS_WDATAREADY;
    if (wordTimeout_)
        s |= FLASHCTL_STATUS_WORDTIMEOUT;
    return s;
}

void SimFlashController::loadAddress()
{
    address_ = addrb_;
    addressLoaded_ = true;
    locked_ = invalidAddress_ = wordTimeout_ = false;
    writing_ = false;
    addressUsable(address_);
}

void SimFlashController::startErase(uint64_t now)
{
    if (!(writeCtrl_ & FLASHCTL_WRITECTRL_WREN) || !addressLoaded_ || locked_ || invalidAddress_ || busy())
        return;
    writing_ = false;
    opAddress_ = address_ & ~(pageSize_ - 1u);
    operation_ = Operation::Erase;
    doneAt_ = now + eraseTicks_;
}

void SimFlashController::tryStartProgram(uint64_t now)
{
    if (busy() || !writing_)
        return;
    unsigned unit = wordsPerUnit();
    if (latch_.size() < unit)
        return;
    auto stop = [this] {
        writing_ = false;
        latch_.clear();
    };
    if (unit == 2 && (address_ & 7u) != 0) {
        invalidAddress_ = true;
        return stop();
    }
    // Auto-increment may run off the end of a memory or into a locked page.
    if (!addressUsable(address_) || classify(address_ + 4u * unit - 1u) != classify(address_))
        return stop();
    if (injectWordTimeout_) {
        injectWordTimeout_ = false;
        wordTimeout_ = true;
        return stop();
    }
    opAddress_ = address_;
    opCount_ = unit;
    for (unsigned i = 0; i < unit; ++i)
        opWords_[i] = latch_[i];
    latch_.erase(latch_.begin(), latch_.begin() + unit);
    address_ += 4u * unit;
    operation_ = Operation::Program;
    doneAt_ = now + wordTicks_;
}

void SimFlashController::finishOperation()
{
    if (operation_ == Operation::Erase) {
        if (uint8_t *page = bytesAt(opAddress_))
            std::memset(page, 0xFF, pageSize_);
        if (onChanged)
            onChanged(opAddress_, pageSize_);
    } else if (operation_ == Operation::Program) {
        uint8_t *bytes = bytesAt(opAddress_);
        for (unsigned i = 0; bytes && i < opCount_; ++i) {
            uint32_t old = 0;
            std::memcpy(&old, bytes + 4 * i, 4);
            old &= opWords_[i]; // programming only clears bits
            std::memcpy(bytes + 4 * i, &old, 4);
        }
        if (onChanged)
            onChanged(opAddress_, 4u * opCount_);
    }
    operation_ = Operation::None;
}

void SimFlashController::update(uint64_t now)
{
    while (busy() && now >= doneAt_) {
        uint64_t finished = doneAt_;
        finishOperation();
        tryStartProgram(finished);
    }
}

void SimFlashController::reset()
{
    writeCtrl_ = 0;
    addrb_ = address_ = 0;
    addressLoaded_ = registersLocked_ = false;
    locked_ = invalidAddress_ = wordTimeout_ = false;
    writing_ = false;
    latch_.clear();
    operation_ = Operation::None;
}

void SimFlashController::massErase()
{
    reset();
    std::fill(mainFlash_.begin(), mainFlash_.end(), 0xFF);
    std::fill(lockBits_.begin(), lockBits_.end(), 0xFF);
    if (onChanged) {
        onChanged(0, flashBytes_);
        onChanged(LOCKBITS_PAGE_ADDRESS, pageSize_);
    }
}

uint32_t SimFlashController::readRegister(uint32_t offset, uint64_t now)
{
    update(now);
    switch (offset) {
    case kWriteCtrl: return writeCtrl_;
    case kAddrb: return addrb_;
    case kStatus: return status();
    case kLock: return registersLocked_ ? 1u : 0u;
    default: return 0;
    }
}

void SimFlashController::writeRegister(uint32_t offset, uint32_t value, uint64_t now)
{
    update(now);
    if (offset == kLock) {
        registersLocked_ = (value & 0xFFFFu) != unlockCode_;
        return;
    }
    if (registersLocked_)
        return;
    switch (offset) {
    case kWriteCtrl:
        writeCtrl_ = value & (FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
        if (!(writeCtrl_ & FLASHCTL_WRITECTRL_WREN)) {
            writing_ = false;
            latch_.clear();
        }
        break;
    case kAddrb: addrb_ = value; break;
    case kWdata:
        if (latch_.size() < wordsPerUnit())
            latch_.push_back(value);
        tryStartProgram(now);
        break;
    case kWriteCmd:
        if (value & FLASHCTL_CMD_LADDRIM)
            loadAddress();
        if (value & FLASHCTL_CMD_ERASEPAGE)
            startErase(now);
        if ((value & FLASHCTL_CMD_WRITEONCE) && (writeCtrl_ & FLASHCTL_WRITECTRL_WREN) && addressLoaded_ && !locked_ &&
            !invalidAddress_) {
            writing_ = true;
            tryStartProgram(now);
        }
        break;
    default: break;
    }
}
