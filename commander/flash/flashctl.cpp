/*
 * Erases and writes target flash by driving the flash controller's registers one probe access at a
 * time. The two primitives load an address, give a command and poll the status until the
 * controller is idle. They expect write enable to be set already, so the lock and unprotect
 * sequences set it first. Protection works by clearing bits in the lock-bits page, and erasing
 * that page sets them again.
 */
#include "commander/flash/flashctl.h"

#include "commander/jlink/probelibrary.h"

namespace {

constexpr int StatusReads = 5000;

jlink::ProbeLibrary &probe() { return jlink::probeLibrary(); }

bool writeRegister(quint32 address, quint32 value) { return probe().writeU32(address, value) == 0; }

quint32 readWord(quint32 address, quint32 previous)
{
    quint32 value = previous;
    // A failed read keeps the previous value.
    if (probe().readMemU32(address, 1, &value, nullptr) < 0)
        return previous;
    return value;
}

// Waits until the controller is no longer busy, then reports what it made of the command.
int waitForController()
{
    // Starting from busy makes a failed first read count as busy. Later failures repeat the last
    // value, which was busy too, so a probe that stops answering ends in the timeout.
    quint32 status = FlashctlStatusBusy;
    for (int i = 0; i < StatusReads; ++i) {
        status = readWord(FlashctlStatus, status);
        if (!(status & FlashctlStatusBusy))
            return (status & (FlashctlStatusLocked | FlashctlStatusInvalidAddress)) ? FlashctlRefused : FlashctlOk;
    }
    return FlashctlTimeout;
}

} // namespace

int flashctl_erase_page(quint32 address)
{
    // The chain stops at the first failed write, so the erase command is not sent after an address
    // that did not arrive.
    if (!writeRegister(FlashctlAddress, address) || !writeRegister(FlashctlWriteCmd, FlashctlCmdLoadAddress) ||
        !writeRegister(FlashctlWriteCmd, FlashctlCmdErasePage))
        return FlashctlRefused;
    return waitForController();
}

int flashctl_write_word(quint32 address, quint32 value)
{
    if (!writeRegister(FlashctlAddress, address) || !writeRegister(FlashctlWriteCmd, FlashctlCmdLoadAddress) ||
        !writeRegister(FlashctlWriteData, value) || !writeRegister(FlashctlWriteCmd, FlashctlCmdWriteOnce))
        return FlashctlRefused;
    return waitForController();
}

int flashctl_lock_user_page()
{
    const int halted = probe().halt();
    if (halted != 0)
        return halted;
    if (!writeRegister(FlashctlWriteCtrl, FlashctlWriteEnable))
        return FlashctlRefused;
    return flashctl_write_word(UserPageLockWord, 0xFFFFFFFE);
}

int flashctl_unprotect_all()
{
    probe().halt();
    int result = FlashctlRefused;
    if (writeRegister(FlashctlWriteCtrl, FlashctlWriteEnable))
        result = flashctl_erase_page(LockBitsPage);
    probe().go();
    return result;
}

int flashctl_protect_range(quint32 start, quint32 stop, quint32 pageSize)
{
    if (stop <= start || pageSize == 0)
        return FlashctlTimeout;
    const quint32 firstPage = start / pageSize;
    const quint32 lastPage = stop / pageSize;
    const quint64 wordSpan = 32 * quint64(pageSize);
    // The lock words the walk visits: from the word of the first page, one word on while the next word
    // starts below stop. The user-page and debug-lock words are never part of a range.
    const quint64 firstWord = start / wordSpan;
    // Taking stop - 1 keeps a range that ends on a word's boundary out of the next word. With
    // 2048-byte pages a word covers 65536 bytes, so 0 to 131072 visits words 0 and 1; page 64 is
    // within lastPage, but its word 2 is not visited.
    const quint64 lastWord = (quint64(stop) - 1) / wordSpan;
    if (lastWord >= quint64(PageLockWords))
        return FlashctlOutOfRange;

    probe().halt();
    int result = FlashctlOk;
    for (quint64 n = firstWord; n <= lastWord && result == FlashctlOk; ++n) {
        quint32 mask = 0xFFFFFFFF;
        for (quint32 bit = 0; bit < 32; ++bit) {
            const quint64 page = 32 * n + bit;
            // A cleared bit locks its page and a set bit leaves it as it is: pages 3 to 5 give the
            // mask 0xFFFFFFC7.
            if (page >= firstPage && page <= lastPage)
                mask &= ~(1u << bit);
        }
        if (!writeRegister(FlashctlWriteCtrl, FlashctlWriteEnable))
            result = FlashctlRefused;
        else
            result = flashctl_write_word(LockBitsPage + 4 * quint32(n), mask);
    }
    probe().go();
    return result;
}

int flashctl_lock_debug()
{
    probe().halt();
    quint32 word = 0;
    if (probe().readMemU32(DebugLockWord, 1, &word, nullptr) < 0)
        return FlashctlRefused;
    if (!(word & 1))
        return FlashctlTimeout;
    if (!writeRegister(FlashctlLock, FlashctlUnlockCode) || !writeRegister(FlashctlWriteCtrl, FlashctlWriteEnable) ||
        !writeRegister(FlashctlLock, FlashctlUnlockCode) || !writeRegister(FlashctlAddress, DebugLockWord) ||
        !writeRegister(FlashctlWriteData, 0) || !writeRegister(FlashctlWriteCmd, FlashctlCmdLoadAddress) ||
        !writeRegister(FlashctlWriteCmd, FlashctlCmdWriteOnce))
        return FlashctlRefused;
    // This sequence does not poll the status; reading the word back shows whether the lock took
    // effect.
    if (probe().readMemU32(DebugLockWord, 1, &word, nullptr) < 0 || (word & 1))
        return FlashctlOutOfRange;
    probe().reset();
    return FlashctlOk;
}
