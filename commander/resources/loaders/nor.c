/* Development kit support for the NOR loader: board bring-up, external bus and a CFI NOR flash
   (AMD/Fujitsu command set, 16-bit bus) on bank 3. Every NOR failure reports a time-out. */
#include "loader.h"

/* Drives a 16-bit NOR flash through memory-mapped bus accesses. nor_board_init brings up the bus,
   identifies the board and reads the flash geometry into nor_flash; it must run before nor_erase
   and nor_write, which only read that structure. Both check the range first, then send a command
   sequence per sector, halfword or buffer and poll the flash until the result can be read back.
   When no usable flash is found, present stays 0 and later commands fail in check_range. */
#define NOR_WORD(offset) REG16(NOR_BASE + 2u * (offset))
/* Takes a byte address, whereas NOR_WORD counts 16-bit words: NOR_WORD(0x555) is NOR_BASE + 0xAAA. */
#define NOR_AT(address) REG16(address)

#define NOR_CMD_RESET 0xF0u
#define NOR_CMD_CFI_QUERY 0x98u
#define NOR_CMD_PROGRAM 0xA0u
#define NOR_CMD_ERASE_SETUP 0x80u
#define NOR_CMD_SECTOR_ERASE 0x30u
#define NOR_CMD_WRITE_BUFFER 0x25u
#define NOR_CMD_BUFFER_CONFIRM 0x29u

#define NOR_MAX_WRITE_BUFFER 64u

static void nor_fail(void) __attribute__((noreturn));
/* Puts the flash back into read mode before the loader stops for good. */
static void nor_fail(void)
{
    NOR_WORD(0) = NOR_CMD_RESET;
    loader_fail(LOADER_STATUS_TIMEOUT);
}

static void configure_bus(void)
{
    /* The clocks come first: the GPIO and bus registers written below need them running. */
    REG32(CMU_HFPERCLKEN0) |= CMU_HFPERCLKEN0_GPIO;
    REG32(CMU_HFCORECLKEN0) |= CMU_HFCORECLKEN0_EBI;
    /* Address, data and control pins of the external bus as push-pull outputs (ports A, D, E, F). */
    static const uint32_t port_offsets[] = {0x000u, 0x090u, 0x0B4u, 0x0D8u};
    for (uint32_t i = 0; i < sizeof port_offsets / sizeof port_offsets[0]; ++i) {
        REG32(GPIO_BASE + port_offsets[i] + 0x4u) = 0x44444444u; /* low pins */
        REG32(GPIO_BASE + port_offsets[i] + 0x8u) = 0x44444444u; /* high pins */
    }
    REG32(EBI_ADDRTIMING) = 0x00000303u;
    REG32(EBI_RDTIMING) = 0x00070703u;
    REG32(EBI_WRTIMING) = 0x00070703u;
    /* 16-bit data and address, banks 0 (board controller) and 3 (NOR flash). */
    REG32(EBI_CTRL) = EBI_CTRL_BANK0EN | EBI_CTRL_BANK3EN;
}

/* On the 16-bit bus the query data sits in the low byte of each word. */
static uint32_t cfi_byte(uint32_t offset) { return NOR_WORD(offset) & 0xFFu; }

void nor_board_init(struct nor_flash *nor)
{
    nor->present = 0;
    nor->size = 0;
    nor->sector_size = 0;
    nor->write_buffer = 0;

    configure_bus();
    /* The ID is read over bank 0, so the bus must be configured by now. Another board leaves here
       with present at 0, before bank 3 is accessed. */
    if (REG16(BC_REG_ID) != BC_ID_DEVELOPMENT_KIT)
        return;
    REG16(BC_REG_BUS_CONFIG) = BC_BUS_CONFIG_EBI;

    NOR_WORD(0) = NOR_CMD_RESET;
    NOR_WORD(0x55) = NOR_CMD_CFI_QUERY;
    if (cfi_byte(0x10) == 'Q' && cfi_byte(0x11) == 'R' && cfi_byte(0x12) == 'Y' && cfi_byte(0x2C) != 0) {
        /* Sizes are stored as exponents: 24 means 16 MB of flash and 5 a 32-byte write buffer.
           Only the first erase region is read, so one sector size is used for the whole chip. */
        uint32_t size_log2 = cfi_byte(0x27);
        uint32_t buffer_log2 = cfi_byte(0x2A);
        uint32_t blocks = (cfi_byte(0x2D) | (cfi_byte(0x2E) << 8)) + 1u;
        uint32_t block_units = cfi_byte(0x2F) | (cfi_byte(0x30) << 8);
        /* The unit is 256 bytes, so 0x0200 gives 131072; 0 stands for 128 bytes. */
        uint32_t sector = block_units ? block_units * 256u : 128u;
        /* The upper limit of 26 is 64 MB, exactly one bus bank, so valid offsets cannot leave bank
           3. */
        if (size_log2 >= 10 && size_log2 <= 26 && blocks != 0) {
            nor->size = 1u << size_log2;
            nor->sector_size = sector;
            nor->write_buffer = buffer_log2 >= 1 && buffer_log2 < 16 ? 1u << buffer_log2 : 0;
            if (nor->write_buffer > NOR_MAX_WRITE_BUFFER)
                nor->write_buffer = NOR_MAX_WRITE_BUFFER;
            nor->present = 1;
        }
    }
    /* Ends query mode on success and on mismatch alike; until then reads would not return the
       stored data. */
    NOR_WORD(0) = NOR_CMD_RESET;
}

static void unlock(void)
{
    NOR_WORD(0x555) = 0xAAu;
    NOR_WORD(0x2AA) = 0x55u;
}

/* Toggle-bit wait: DQ6 stops toggling when the operation ends; DQ5 marks an internal time-out. */
static void wait_ready(uint32_t address, uint16_t expected)
{
    for (uint32_t i = 0; i < LOADER_POLL_LIMIT; ++i) {
        uint16_t first = NOR_AT(address);
        uint16_t second = NOR_AT(address);
        if (((first ^ second) & 0x40u) == 0) {
            /* The end of toggling alone does not prove success, so the stored value is compared
               too. */
            if (NOR_AT(address) != expected)
                nor_fail();
            return;
        }
        if (second & 0x20u) {
            /* The operation may finish just as DQ5 rises, so the toggle bit is sampled again
               before giving up. */
            first = NOR_AT(address);
            second = NOR_AT(address);
            if (((first ^ second) & 0x40u) == 0 && NOR_AT(address) == expected)
                return;
            nor_fail();
        }
    }
    nor_fail();
}

static void check_range(const struct nor_flash *nor, uint32_t address, uint32_t length)
{
    if (!nor->present || address < NOR_BASE)
        nor_fail();
    uint32_t offset = address - NOR_BASE;
    /* Comparing length with the space left avoids an overflowing address + length; the callers add
       them only after this check. */
    if (offset > nor->size || length > nor->size - offset)
        nor_fail();
}

static int sector_erased(uint32_t address, uint32_t size)
{
    const volatile uint32_t *word = (const volatile uint32_t *)address;
    for (uint32_t i = 0; i < size / 4u; ++i) {
        if (word[i] != 0xFFFFFFFFu)
            return 0;
    }
    return 1;
}

void nor_erase(const struct nor_flash *nor, uint32_t address, uint32_t length)
{
    check_range(nor, address, length);
    uint32_t end = address + length;
    /* Rounds down to the sector start, which needs a power-of-two size. With 128 KB sectors,
       offset 0x21000 and length 0x20000 touch the sectors at 0x20000 and 0x40000. */
    uint32_t sector = NOR_BASE + ((address - NOR_BASE) & ~(nor->sector_size - 1u));
    for (; sector < end; sector += nor->sector_size) {
        if (sector_erased(sector, nor->sector_size))
            continue;
        unlock();
        NOR_WORD(0x555) = NOR_CMD_ERASE_SETUP;
        unlock();
        NOR_AT(sector) = NOR_CMD_SECTOR_ERASE;
        wait_ready(sector, 0xFFFFu);
    }
}

static void program_word(uint32_t address, uint16_t value)
{
    /* Programming can only clear bits, so the result is old AND new: 0x12FF with 0xFF34 ends as
       0x1234. The old value must be read before the command sequence starts. */
    uint16_t expected = NOR_AT(address) & value;
    unlock();
    NOR_WORD(0x555) = NOR_CMD_PROGRAM;
    NOR_AT(address) = value;
    wait_ready(address, expected);
}

static uint16_t halfword_at(const uint8_t *data) { return (uint16_t)(data[0] | (data[1] << 8)); }

/* Needs at least one halfword and a run inside a single write-buffer block. The flash is told the
   count minus one, and completion is polled at the last address written. */
static void program_buffer(uint32_t address, const uint8_t *data, uint32_t halfwords)
{
    uint32_t last = address + 2u * (halfwords - 1u);
    uint16_t expected = NOR_AT(last) & halfword_at(data + 2u * (halfwords - 1u));
    unlock();
    NOR_AT(address) = NOR_CMD_WRITE_BUFFER;
    NOR_AT(address) = (uint16_t)(halfwords - 1u);
    for (uint32_t i = 0; i < halfwords; ++i)
        NOR_AT(address + 2u * i) = halfword_at(data + 2u * i);
    NOR_AT(address) = NOR_CMD_BUFFER_CONFIRM;
    wait_ready(last, expected);
}

void nor_write(const struct nor_flash *nor, uint32_t address, const uint8_t *data, uint32_t length)
{
    check_range(nor, address, length);
    uint32_t at = address;
    uint32_t end = address + length;
    /* A leading odd byte is the high half of its bus word; 0xFF leaves the other half as it is. */
    if ((at & 1u) && at < end) {
        program_word(at - 1u, (uint16_t)(0x00FFu | (data[0] << 8)));
        ++at;
    }
    while (end - at >= 2u) {
        uint32_t chunk_end = end & ~1u;
        if (nor->write_buffer) {
            /* Stops at the next buffer boundary: with 64 bytes and at = 0x8C000030, the first
               chunk ends at 0x8C000040 and holds 8 halfwords. */
            uint32_t buffer_end = (at | (nor->write_buffer - 1u)) + 1u;
            if (buffer_end < chunk_end)
                chunk_end = buffer_end;
            program_buffer(at, data + (at - address), (chunk_end - at) / 2u);
        } else {
            chunk_end = at + 2u;
            program_word(at, halfword_at(data + (at - address)));
        }
        at = chunk_end;
    }
    /* A trailing byte is the low half of its word; the 0xFF above it leaves the neighbouring byte
       unchanged. */
    if (at < end)
        program_word(at, (uint16_t)(0xFF00u | data[at - address]));
}
