/* Pieces shared by the two flash loaders. */
#ifndef ZK_LOADER_H
#define ZK_LOADER_H

#include <stdint.h>

#include "loader_abi.h"

#define REG32(a) (*(volatile uint32_t *)(a))
#define REG16(a) (*(volatile uint16_t *)(a))
#define MAILBOX ((volatile uint32_t *)LOADER_MAILBOX_ADDRESS)

/* Every wait polls at most this many times. */
#define LOADER_POLL_LIMIT 10000000u

/* Writes the code to the status word and stops for good. */
void loader_fail(uint32_t code) __attribute__((noreturn));

/* Runs after the vectors' reset handler has set up the core. */
void loader_main(void) __attribute__((noreturn));

#ifdef LOADER_WITH_NOR
struct nor_flash
{
    uint32_t present;
    uint32_t size;         /* bytes */
    uint32_t sector_size;  /* bytes, from the first erase-block region */
    uint32_t write_buffer; /* bytes per buffered write, 0 when only word program works */
};

void nor_board_init(struct nor_flash *nor);
void nor_erase(const struct nor_flash *nor, uint32_t address, uint32_t length);
void nor_write(const struct nor_flash *nor, uint32_t address, const uint8_t *data, uint32_t length);
#endif

#endif
