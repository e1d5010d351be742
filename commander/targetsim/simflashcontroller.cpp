/*
 * Plays a flash controller over three byte arrays, so register writes erase pages and clear bits
 * as flash does. A load-address command takes over and checks the address; erase and write
 * commands then start timed operations, and data words wait in a latch until a full unit can be
 * programmed. No timer runs: both register accessors first call update(), which applies operations
 * whose end tick has passed. The locked and invalid-address flags stay set until the next address
 * load or a reset and block new erase and write commands.
 */
#include "simflashcontroller.h"

#include <algorithm>
#include <cstring>

#include "loader_abi.h"

namespace {

constexpr uint32_t kMapUnit = 4096;

// Rounds up to whole units: 1 and 4096 give 4096, 4097 gives 8192, 0 stays 0.
uint32_t roundToMapUnit(uint32_t bytes) { return (bytes + kMapUnit - 1) / kMapUnit * kMapUnit; }

constexpr uint32_t kWriteCtrl = FLASHCTL_WRITECTRL - 0x400C0000u;
constexpr uint32_t kWriteCmd = FLASHCTL_WRITECMD - 0x400C0000u;
constexpr uint32_t kAddrb = FLASHCTL_ADDRB - 0x400C0000u;
constexpr uint32_t kWdata = FLASHCTL_WDATA - 0x400C0000u;
constexpr uint32_t kStatus = FLASHCTL_STATUS - 0x400C0000u;
constexpr uint32_t kLock = FLASHCTL_LOCK - 0x400C0000u;

} // namespace

// The arrays start erased, which also means unlocked, since a lock bit locks when it is 0. A flash
// size of 0 still gets one unit, so there is memory to map.
SimFlashController::SimFlashController(const SimTargetConfig &config) :
    m_flashBytes(config.flashBytes()), m_pageSize(config.pageSize()), m_doubleWordSupported(config.doubleWordWrites()),
    m_unlockCode(config.unlockCode), m_wordTicks(config.wordWriteTicks), m_eraseTicks(config.pageEraseTicks),
    m_injectWordTimeout(config.injectWordTimeout),
    m_mainFlash(roundToMapUnit(std::max<uint32_t>(m_flashBytes, 1)), 0xFF),
    m_userPage(roundToMapUnit(m_pageSize), 0xFF), m_lockBits(roundToMapUnit(m_pageSize), 0xFF)
{}

// The arrays may be longer than the real memories because of rounding; addresses in that padding
// count as None. Each subtraction follows its lower-bound test, so it cannot wrap.
SimFlashController::Target SimFlashController::classify(uint32_t address) const
{
    if (address < m_flashBytes)
        return Target::Main;
    if (address >= USER_PAGE_ADDRESS && address - USER_PAGE_ADDRESS < m_pageSize)
        return Target::UserPage;
    if (address >= LOCKBITS_PAGE_ADDRESS && address - LOCKBITS_PAGE_ADDRESS < m_pageSize)
        return Target::LockBits;
    return Target::None;
}

uint8_t *SimFlashController::bytesAt(uint32_t address)
{
    switch (classify(address)) {
    case Target::Main: return m_mainFlash.data() + address;
    case Target::UserPage: return m_userPage.data() + (address - USER_PAGE_ADDRESS);
    case Target::LockBits: return m_lockBits.data() + (address - LOCKBITS_PAGE_ADDRESS);
    case Target::None: break;
    }
    return nullptr;
}

uint32_t SimFlashController::lockWord(unsigned index) const
{
    uint32_t word = 0;
    std::memcpy(&word, m_lockBits.data() + 4u * index, 4);
    return word;
}

// A cleared bit locks. With 2048-byte pages, address 0x12000 is page 36, which is bit 4 of lock
// word 1.
bool SimFlashController::pageLocked(uint32_t flashAddress) const
{
    uint32_t page = flashAddress / m_pageSize;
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

// Besides answering, this records the reason for a refusal in the status flags. It does not clear
// old flags; loadAddress() does that first.
bool SimFlashController::addressUsable(uint32_t address)
{
    switch (classify(address)) {
    case Target::None: m_invalidAddress = true; return false;
    case Target::Main:
        if (pageLocked(address)) {
            m_locked = true;
            return false;
        }
        return true;
    case Target::UserPage:
        if (userPageLocked()) {
            m_locked = true;
            return false;
        }
        return true;
    case Target::LockBits: return true;
    }
    return false;
}

unsigned SimFlashController::wordsPerUnit() const
{
    return (m_doubleWordSupported && (m_writeCtrl & FLASHCTL_WRITECTRL_DWORD)) ? 2 : 1;
}

uint32_t SimFlashController::status() const
{
    uint32_t s = 0;
    if (busy())
        s |= FLASHCTL_STATUS_BUSY;
    if (m_locked)
        s |= FLASHCTL_STATUS_LOCKED;
    if (m_invalidAddress)
        s |= FLASHCTL_STATUS_INVADDR;
    // Ready means the latch has room, so in double-word mode it is still reported after the first
    // word.
    if (m_latch.size() < wordsPerUnit())
        s |= FLASHCTL_STATUS_WDATAREADY;
    if (m_wordTimeout)
        s |= FLASHCTL_STATUS_WORDTIMEOUT;
    return s;
}

// Writing the address register alone has no effect on programming; this command copies it. A
// running operation is not disturbed, because it works from m_opAddress.
void SimFlashController::loadAddress()
{
    m_address = m_addrb;
    m_addressLoaded = true;
    m_locked = m_invalidAddress = m_wordTimeout = false;
    m_writing = false;
    addressUsable(m_address);
}

void SimFlashController::startErase(uint64_t now)
{
    // A refused erase is dropped without setting a flag here; an address error was already
    // recorded when the address was loaded.
    if (!(m_writeCtrl & FLASHCTL_WRITECTRL_WREN) || !m_addressLoaded || m_locked || m_invalidAddress || busy())
        return;
    m_writing = false;
    // Rounds down to the page start, which needs a power-of-two page size: with 2048-byte pages
    // 0x1A34 becomes 0x1800.
    m_opAddress = m_address & ~(m_pageSize - 1u);
    m_operation = Operation::Erase;
    m_doneAt = now + m_eraseTicks;
}

// Called after a data word, after a write command and after an operation ends, since any of these
// can supply the last missing condition. Returns quietly while something is still missing.
void SimFlashController::tryStartProgram(uint64_t now)
{
    if (busy() || !m_writing)
        return;
    unsigned unit = wordsPerUnit();
    if (m_latch.size() < unit)
        return;
    auto stop = [this] {
        m_writing = false;
        m_latch.clear();
    };
    if (unit == 2 && (m_address & 7u) != 0) {
        m_invalidAddress = true;
        return stop();
    }
    // Auto-increment may run off the end of a memory or into a locked page.
    if (!addressUsable(m_address) || classify(m_address + 4u * unit - 1u) != classify(m_address))
        return stop();
    // The injected timeout is used up here, so it hits one attempt and not those after it.
    if (m_injectWordTimeout) {
        m_injectWordTimeout = false;
        m_wordTimeout = true;
        return stop();
    }
    // The words and address are copied out so that the latch can take the next unit while this one
    // is being programmed.
    m_opAddress = m_address;
    m_opCount = unit;
    for (unsigned i = 0; i < unit; ++i)
        m_opWords[i] = m_latch[i];
    m_latch.erase(m_latch.begin(), m_latch.begin() + unit);
    m_address += 4u * unit;
    m_operation = Operation::Program;
    m_doneAt = now + m_wordTicks;
}

void SimFlashController::finishOperation()
{
    if (m_operation == Operation::Erase) {
        if (uint8_t *page = bytesAt(m_opAddress))
            std::memset(page, 0xFF, m_pageSize);
        if (m_onChanged)
            m_onChanged(m_opAddress, m_pageSize);
    } else if (m_operation == Operation::Program) {
        uint8_t *bytes = bytesAt(m_opAddress);
        for (unsigned i = 0; bytes && i < m_opCount; ++i) {
            // Old 0xFFFF00FF programmed with 0x12345678 becomes 0x12340078.
            uint32_t old = 0;
            std::memcpy(&old, bytes + 4 * i, 4);
            old &= m_opWords[i]; // programming only clears bits
            std::memcpy(bytes + 4 * i, &old, 4);
        }
        if (m_onChanged)
            m_onChanged(m_opAddress, 4u * m_opCount);
    }
    m_operation = Operation::None;
}

// The next unit starts at the tick the last one ended, not at `now`, so late polling costs no
// time. With 20 ticks per word, a word begun at 100 and one waiting, update(150) finishes both, at
// 120 and 140.
void SimFlashController::update(uint64_t now)
{
    while (busy() && now >= m_doneAt) {
        uint64_t finished = m_doneAt;
        finishOperation();
        tryStartProgram(finished);
    }
}

void SimFlashController::reset()
{
    m_writeCtrl = 0;
    m_addrb = m_address = 0;
    m_addressLoaded = m_registersLocked = false;
    m_locked = m_invalidAddress = m_wordTimeout = false;
    m_writing = false;
    m_latch.clear();
    m_operation = Operation::None;
}

// The reset comes first so that a pending operation cannot change the erased arrays later. The
// user page is kept.
void SimFlashController::massErase()
{
    reset();
    std::fill(m_mainFlash.begin(), m_mainFlash.end(), 0xFF);
    std::fill(m_lockBits.begin(), m_lockBits.end(), 0xFF);
    if (m_onChanged) {
        m_onChanged(0, m_flashBytes);
        m_onChanged(LOCKBITS_PAGE_ADDRESS, m_pageSize);
    }
}

uint32_t SimFlashController::readRegister(uint32_t offset, uint64_t now)
{
    update(now);
    switch (offset) {
    case kWriteCtrl: return m_writeCtrl;
    case kAddrb: return m_addrb;
    case kStatus: return status();
    case kLock: return m_registersLocked ? 1u : 0u;
    default: return 0;
    }
}

void SimFlashController::writeRegister(uint32_t offset, uint32_t value, uint64_t now)
{
    update(now);
    // Handled before the lock test, or a locked controller could not be unlocked again. A value
    // whose low half differs from the unlock code locks.
    if (offset == kLock) {
        m_registersLocked = (value & 0xFFFFu) != m_unlockCode;
        return;
    }
    if (m_registersLocked)
        return;
    switch (offset) {
    case kWriteCtrl:
        m_writeCtrl = value & (FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
        // Dropping write enable ends the write run and discards queued words; an operation already
        // started still completes.
        if (!(m_writeCtrl & FLASHCTL_WRITECTRL_WREN)) {
            m_writing = false;
            m_latch.clear();
        }
        break;
    case kAddrb: m_addrb = value; break;
    case kWdata:
        // A word that arrives while the latch is full is lost, so the program has to wait for the
        // ready bit.
        if (m_latch.size() < wordsPerUnit())
            m_latch.push_back(value);
        tryStartProgram(now);
        break;
    case kWriteCmd:
        // The address load comes first, so one store may carry both the load and an erase or write
        // of the new address.
        if (value & FLASHCTL_CMD_LADDRIM)
            loadAddress();
        if (value & FLASHCTL_CMD_ERASEPAGE)
            startErase(now);
        if ((value & FLASHCTL_CMD_WRITEONCE) && (m_writeCtrl & FLASHCTL_WRITECTRL_WREN) && m_addressLoaded &&
            !m_locked && !m_invalidAddress) {
            m_writing = true;
            tryStartProgram(now);
        }
        break;
    default: break;
    }
}
