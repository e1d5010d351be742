/* Vector table and exception handlers of a flash loader. */
#include "loader.h"

/* Starts the loader from its own vector table and turns fatal exceptions into status codes. */
extern uint32_t __stack_top;

void reset_handler(void) __attribute__((noreturn));
void nmi_handler(void) __attribute__((noreturn));
void hardfault_handler(void) __attribute__((noreturn));

/* Four words fill 16 bytes, which puts the mailbox at 0x20000010. */
__attribute__((section(".vectors"), used)) const void *const loader_vectors[4] = {
    &__stack_top,
    (const void *)reset_handler,
    (const void *)nmi_handler,
    (const void *)hardfault_handler,
};

void reset_handler(void)
{
    /* Without this, faults would not reach the handlers below. */
    REG32(SCB_VTOR) = LOADER_LOAD_ADDRESS;
    __asm volatile("cpsid i" ::: "memory");
    /* RAM may hold old values; a stale command would run at once. */
    MAILBOX[LOADER_MB_STATUS] = LOADER_STATUS_BUSY;
    MAILBOX[LOADER_MB_COMMAND] = LOADER_CMD_NONE;
    loader_main();
}

static void __attribute__((noreturn)) report_and_stop(uint32_t code)
{
    MAILBOX[LOADER_MB_STATUS] = code;
    for (;;) {
    }
}

void nmi_handler(void) { report_and_stop(LOADER_STATUS_NMI); }

void hardfault_handler(void) { report_and_stop(LOADER_STATUS_HARDFAULT); }
