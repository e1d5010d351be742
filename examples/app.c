/* A small Cortex-M3 application for the starter kit's UVK32KP890F128, linked to run from flash at
   0x4000 (behind a 16 KiB boot loader): a vector table and a main loop that counts. */

#include <stdint.h>

void reset_handler(void);
void default_handler(void);

/* Initial stack pointer: the top of the part's 16 KiB of RAM. */
#define STACK_TOP 0x20004000u

__attribute__((section(".vectors"), used)) static const uintptr_t vectors[16] = {
    STACK_TOP,
    (uintptr_t)reset_handler,
    (uintptr_t)default_handler, /* NMI */
    (uintptr_t)default_handler, /* hard fault */
    (uintptr_t)default_handler, /* memory management fault */
    (uintptr_t)default_handler, /* bus fault */
    (uintptr_t)default_handler, /* usage fault */
};

void default_handler(void)
{
    for (;;) {
    }
}

void reset_handler(void)
{
    volatile uint32_t counter = 0;
    for (;;)
        ++counter;
}
