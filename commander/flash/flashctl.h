#pragma once
// Direct sequences on the target's flash controller through the probe library, one register access per
// library call: page erase, single word writes and the protection words of the lock-bits page. Bulk
// programming goes through the flash loader (flashthread.h).

#include "loader_abi.h"

#include <QtGlobal>

// Results.
constexpr int FlashctlOk = 0;
constexpr int FlashctlTimeout = -1;    // also: an empty or inverted range, debug lock already in place
constexpr int FlashctlOutOfRange = -2; // a page-lock word beyond the flash's would be needed; or
                                       // the debug-lock word did not change
constexpr int FlashctlRefused = -3;    // a register write failed, or the controller reported the
                                       // address locked or invalid

// Flash-controller registers: the one map the loaders and the simulated target use too.
constexpr quint32 FlashctlWriteCtrl = FLASHCTL_WRITECTRL;
constexpr quint32 FlashctlWriteCmd = FLASHCTL_WRITECMD;
constexpr quint32 FlashctlAddress = FLASHCTL_ADDRB;
constexpr quint32 FlashctlWriteData = FLASHCTL_WDATA;
constexpr quint32 FlashctlStatus = FLASHCTL_STATUS;
constexpr quint32 FlashctlLock = FLASHCTL_LOCK;

constexpr quint32 FlashctlWriteEnable = FLASHCTL_WRITECTRL_WREN;
constexpr quint32 FlashctlCmdLoadAddress = FLASHCTL_CMD_LADDRIM;
constexpr quint32 FlashctlCmdErasePage = FLASHCTL_CMD_ERASEPAGE;
constexpr quint32 FlashctlCmdWriteOnce = FLASHCTL_CMD_WRITEONCE;
constexpr quint32 FlashctlStatusBusy = FLASHCTL_STATUS_BUSY;
constexpr quint32 FlashctlStatusLocked = FLASHCTL_STATUS_LOCKED;
constexpr quint32 FlashctlStatusInvalidAddress = FLASHCTL_STATUS_INVADDR;

// Lock-bits page: page-lock words from its start, then the user-page and debug-lock words.
constexpr quint32 LockBitsPage = LOCKBITS_PAGE_ADDRESS;
constexpr quint32 UserPageLockWord = LOCKBITS_USER_PAGE_WORD;
constexpr quint32 DebugLockWord = LOCKBITS_DEBUG_WORD;
// Page-lock words 0 to 125; word 126 is the user page's, 127 the debug lock's.
constexpr int PageLockWords = 126;

// The controller's unlock code, written before the debug-lock word.
constexpr quint32 FlashctlUnlockCode = 0x1B71;

// Erases the page holding the address (write enable must be set). 0, or -1 when the controller stays
// busy for 5000 status reads.
int flashctl_erase_page(quint32 address);
// Writes one word once (write enable must be set). 0 or -1 as above.
int flashctl_write_word(quint32 address, quint32 value);
// Halts the core (its failure code is returned) and locks the user page; the core stays halted.
int flashctl_lock_user_page();
// Erases the lock-bits page: every page, the user page and debug access read unlocked.
int flashctl_unprotect_all();
// Protects the flash pages from the one holding start to the one holding stop, the address of the last
// protected word (the page holding stop itself is included). The lock words written are those from the
// first page's word to the word holding stop - 1, so the whole flash is 0 to its size in bytes and writes
// no word beyond the flash's. stop not above start: -1; a word beyond the page-lock words: -2; both before
// anything is touched. Bits once cleared stay cleared: pages locked earlier stay locked.
int flashctl_protect_range(quint32 start, quint32 stop, quint32 pageSize);
// Clears the debug-lock word and resets the target: -1 when it was already locked, -2 when it did not
// change.
int flashctl_lock_debug();
