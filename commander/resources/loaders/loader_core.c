/* Mailbox loop and internal-flash programming shared by both loaders. */
#include "loader.h"

/* Runs on the target and turns mailbox commands into flash operations. loader_main probes the
   device once, publishes its geometry, then polls the command word and carries out one erase or
   write at a time. An erase skips blank pages; a write is cut at page borders and streamed word by
   word into the controller. Detected errors do not travel back through the callers: they end in
   loader_fail, which leaves the code in the status word and spins, so the loader must be restarted
   before it takes another command. */
extern uint32_t __loader_end;

/* page_size is a power of two, which the address masks below depend on. double_word is 1 only
   together with 4096-byte pages. */
struct geometry
{
    uint32_t page_size;
    uint32_t double_word;
};

#define CTL_ERRORS (FLASHCTL_STATUS_LOCKED | FLASHCTL_STATUS_INVADDR | FLASHCTL_STATUS_WORDTIMEOUT)

/* Write enable is dropped before the code is published, so the controller is already closed when
   the host sees the error. Callers rely on this never returning. */
void loader_fail(uint32_t code)
{
    REG32(FLASHCTL_WRITECTRL) &= ~(FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
    MAILBOX[LOADER_MB_STATUS] = code;
    for (;;) {
    }
}

/* Call only with an error bit set: what is neither locked nor an invalid address is reported as a
   time-out. Locked wins when several bits are set. */
static void check_controller(uint32_t status)
{
    if (status & FLASHCTL_STATUS_LOCKED)
        loader_fail(LOADER_STATUS_LOCKED);
    if (status & FLASHCTL_STATUS_INVADDR)
        loader_fail(LOADER_STATUS_INVALID_ADDRESS);
    loader_fail(LOADER_STATUS_TIMEOUT);
}

static void wait_not_busy(void)
{
    for (uint32_t i = 0; i < LOADER_POLL_LIMIT; ++i) {
        uint32_t status = REG32(FLASHCTL_STATUS);
        /* Errors are tested before the busy bit, so an operation that stopped with an error is not
           taken for a finished one. */
        if (status & CTL_ERRORS)
            check_controller(status);
        if (!(status & FLASHCTL_STATUS_BUSY))
            return;
    }
    loader_fail(LOADER_STATUS_TIMEOUT);
}

static void wait_data_ready(void)
{
    for (uint32_t i = 0; i < LOADER_POLL_LIMIT; ++i) {
        uint32_t status = REG32(FLASHCTL_STATUS);
        if (status & CTL_ERRORS)
            check_controller(status);
        if (status & FLASHCTL_STATUS_WDATAREADY)
            return;
    }
    loader_fail(LOADER_STATUS_TIMEOUT);
}

static void read_device_info(struct geometry *geo)
{
    uint32_t sizes = REG32(DEVINFO_MEMORY_SIZES);
    uint32_t low = sizes & 0xFFFFu;
    uint32_t high = sizes >> 16;
    /* The larger half is the flash size and the smaller the RAM size, both in KB: 0x00200080 gives
       128 KB of flash and 32768 bytes of RAM. */
    uint32_t flash_kb = low > high ? low : high;
    uint32_t ram = (low > high ? high : low) * 1024u;
    uint32_t part = REG32(DEVINFO_PART);
    uint32_t family = (part >> 16) & 0xFFu;
    uint32_t revision = part >> 24;

    geo->page_size = 512;
    geo->double_word = 0;
    switch (family) {
    case 71:
        if (revision < 4)
            ram = 2048;
        break;
    case 73: break;
    case 72:
    case 74:
    case 75:
        geo->page_size = 2048;
        if (revision >= 13 && flash_kb >= 512) {
            geo->page_size = 4096;
            geo->double_word = 1;
        }
        break;
    /* An unlisted family keeps 512-byte pages and ignores both sizes read from the device. */
    default:
        ram = 2048;
        flash_kb = 1025;
        break;
    }

    /* The data buffer starts where the image ends. With the end at 0x20000600 and 2048 bytes of
       RAM, 1536 are used and 512 remain. */
    uint32_t buffer = (uint32_t)&__loader_end;
    uint32_t used = buffer - LOADER_LOAD_ADDRESS;
    MAILBOX[LOADER_MB_PAGE_SIZE] = geo->page_size;
    MAILBOX[LOADER_MB_RAM_SIZE] = ram;
    MAILBOX[LOADER_MB_FLASH_SIZE_KB] = flash_kb;
    MAILBOX[LOADER_MB_FAMILY] = family;
    MAILBOX[LOADER_MB_PRODUCTION_REVISION] = revision;
    MAILBOX[LOADER_MB_BUFFER_ADDRESS] = buffer;
    /* A RAM smaller than the loader leaves no buffer; the host refuses a zero-sized one. */
    MAILBOX[LOADER_MB_BUFFER_SIZE] = ram > used ? (ram - used) & ~3u : 0;
}

static int page_erased(uint32_t address, uint32_t page_size)
{
    const volatile uint32_t *word = (const volatile uint32_t *)address;
    for (uint32_t i = 0; i < page_size / 4; ++i) {
        if (word[i] != 0xFFFFFFFFu)
            return 0;
    }
    return 1;
}

/* Erases every page that the range touches; the first page is taken from its start so that an
   image beginning inside a page still finds all of its pages erased. */
static void erase_internal(const struct geometry *geo, uint32_t address, uint32_t length)
{
    uint32_t page = geo->page_size;
    if (length == 0)
        return;
    /* The write of an unaligned start fails: erase nothing for it. */
    if (address & 3u)
        loader_fail(LOADER_STATUS_UNALIGNED);
    if (address + length < address)
        loader_fail(LOADER_STATUS_INVALID_ADDRESS);
    uint32_t end = address + length;
    REG32(FLASHCTL_WRITECTRL) |= FLASHCTL_WRITECTRL_WREN;
    /* With 512-byte pages, address 0x1204 and length 0x200 visit the pages at 0x1200 and 0x1400. */
    for (uint32_t at = address & ~(page - 1u); at < end; at += page) {
        if (!page_erased(at, page)) {
            REG32(FLASHCTL_ADDRB) = at;
            REG32(FLASHCTL_WRITECMD) = FLASHCTL_CMD_LADDRIM;
            REG32(FLASHCTL_WRITECMD) = FLASHCTL_CMD_ERASEPAGE;
            wait_not_busy();
        }
        /* After the topmost page the sum wraps to 0, which is below end again, and the loop would
           go on from there. */
        if (at + page < at)
            break;
    }
    REG32(FLASHCTL_WRITECTRL) &= ~FLASHCTL_WRITECTRL_WREN;
}

/* Loads the address once and streams the words after it, so a chunk must stay inside one page and
   hold at least one word. It returns while the last word may still be programming; the next
   wait_not_busy covers that. */
static void program_chunk(uint32_t address, const uint32_t *words, uint32_t count, uint32_t double_word)
{
    wait_not_busy();
    if (double_word)
        REG32(FLASHCTL_WRITECTRL) |= FLASHCTL_WRITECTRL_DWORD;
    else
        REG32(FLASHCTL_WRITECTRL) &= ~FLASHCTL_WRITECTRL_DWORD;
    REG32(FLASHCTL_ADDRB) = address;
    REG32(FLASHCTL_WRITECMD) = FLASHCTL_CMD_LADDRIM;
    REG32(FLASHCTL_WDATA) = words[0];
    REG32(FLASHCTL_WRITECMD) = FLASHCTL_CMD_WRITEONCE;
    for (uint32_t i = 1; i < count; ++i) {
        wait_data_ready();
        REG32(FLASHCTL_WDATA) = words[i];
    }
}

static void write_internal(const struct geometry *geo, uint32_t address, uint8_t *buffer, uint32_t length)
{
    uint32_t buffer_size = MAILBOX[LOADER_MB_BUFFER_SIZE];
    if (address & 3u)
        loader_fail(LOADER_STATUS_UNALIGNED);
    /* Padding with 0xFF leaves the extra flash bytes unprogrammed: length 10 becomes 12. The
       rounded length still fits because the buffer size is itself a multiple of four. */
    if (length & 3u) {
        for (uint32_t i = length; i < buffer_size; ++i)
            buffer[i] = 0xFF;
        length = (length + 3u) & ~3u;
    }
    if (address + length < address)
        loader_fail(LOADER_STATUS_INVALID_ADDRESS);

    const uint32_t *words = (const uint32_t *)buffer;
    uint32_t page_mask = geo->page_size - 1u;
    REG32(FLASHCTL_WRITECTRL) |= FLASHCTL_WRITECTRL_WREN;
    uint32_t offset = 0;
    while (offset < length) {
        uint32_t at = address + offset;
        uint32_t left = length - offset;
        /* For 512-byte pages and at = 0x11F8 this gives 0x1FF - 0x1F8 + 1 = 8 bytes. */
        uint32_t to_page_end = (page_mask - (at & page_mask)) + 1u;
        uint32_t bytes = left < to_page_end ? left : to_page_end;
        uint32_t double_word = 0;
        /* Double-word mode needs an 8-byte aligned start and whole pairs. From 0x1004 with 24
           bytes left, the chunks are 4 bytes single, 16 double and 4 single. */
        if (geo->double_word) {
            if ((at & 7u) != 0 || bytes < 8) {
                bytes = 4;
            } else {
                bytes &= ~7u;
                double_word = 1;
            }
        }
        program_chunk(at, words + offset / 4u, bytes / 4u, double_word);
        offset += bytes;
    }
    /* The final chunk may still be in progress; write enable must stay on until it ends. */
    wait_not_busy();
    REG32(FLASHCTL_WRITECTRL) &= ~(FLASHCTL_WRITECTRL_WREN | FLASHCTL_WRITECTRL_DWORD);
}

void loader_main(void)
{
    struct geometry geo;
#ifdef LOADER_WITH_NOR
    struct nor_flash nor;
    nor_board_init(&nor);
    MAILBOX[LOADER_MB_NOR_SIZE] = nor.present ? nor.size : 0u;
#else
    MAILBOX[LOADER_MB_NOR_SIZE] = 0u;
#endif
    read_device_info(&geo);
    /* READY comes after all geometry words, so a host that waits for it reads complete values. */
    MAILBOX[LOADER_MB_STATUS] = LOADER_STATUS_READY;

    for (;;) {
        uint32_t command = MAILBOX[LOADER_MB_COMMAND];
        if (command != LOADER_CMD_ERASE && command != LOADER_CMD_WRITE)
            continue;
        /* BUSY is set before the command is acknowledged; otherwise a host seeing TAKEN could
           still read the READY of the previous command. */
        MAILBOX[LOADER_MB_STATUS] = LOADER_STATUS_BUSY;
        MAILBOX[LOADER_MB_COMMAND] = LOADER_CMD_TAKEN;
        /* Parameters are fetched after the acknowledgement and the buffer is read in place, so the
           host must set them before the command and leave them alone until READY. */
        uint32_t address = MAILBOX[LOADER_MB_FLASH_ADDRESS];
        uint32_t length = MAILBOX[LOADER_MB_LENGTH];
        uint8_t *buffer = (uint8_t *)MAILBOX[LOADER_MB_BUFFER_ADDRESS];

        /* A write longer than the buffer would program whatever lies behind it. */
        if (command == LOADER_CMD_WRITE && length > MAILBOX[LOADER_MB_BUFFER_SIZE])
            loader_fail(LOADER_STATUS_INVALID_ADDRESS);
#ifdef LOADER_WITH_NOR
        if (address >= LOADER_NOR_COMMAND_BASE) {
            if (command == LOADER_CMD_ERASE)
                nor_erase(&nor, address, length);
            else
                nor_write(&nor, address, buffer, length);
            MAILBOX[LOADER_MB_STATUS] = LOADER_STATUS_READY;
            continue;
        }
#endif
        if (command == LOADER_CMD_ERASE)
            erase_internal(&geo, address, length);
        else
            write_internal(&geo, address, buffer, length);
        MAILBOX[LOADER_MB_STATUS] = LOADER_STATUS_READY;
    }
}
