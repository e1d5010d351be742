/* Test stand-in for the device library's watchdog header: what the WDOG setup code writes. The
 * instance WDOG comes from qx_part.h. */
#ifndef QX_WDOG_H
#define QX_WDOG_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t ROUTE;
} WDOG_TypeDef;

typedef enum { wdogClkSelULFRCO, wdogClkSelLFRCO, wdogClkSelLFXO } WDOG_ClkSel_TypeDef;

/* Values count up from 0, so wdogPeriod_9 is 0 and wdogPeriod_256k is 15. */
typedef enum {
    wdogPeriod_9,
    wdogPeriod_17,
    wdogPeriod_33,
    wdogPeriod_65,
    wdogPeriod_129,
    wdogPeriod_257,
    wdogPeriod_513,
    wdogPeriod_1k,
    wdogPeriod_2k,
    wdogPeriod_4k,
    wdogPeriod_8k,
    wdogPeriod_16k,
    wdogPeriod_32k,
    wdogPeriod_64k,
    wdogPeriod_128k,
    wdogPeriod_256k
} WDOG_PeriodSel_TypeDef;

typedef struct
{
    bool enable;
    bool debugRun;
    bool em2Run;
    bool em3Run;
    bool em4Block;
    bool swoscBlock;
    bool lock;
    WDOG_ClkSel_TypeDef clkSel;
    WDOG_PeriodSel_TypeDef perSel;
} WDOG_Init_TypeDef;

/* Positional: the values follow the field order of WDOG_Init_TypeDef, enable first, then six false
   flags, clock and period. Reordering the bool fields would still compile but change which one is
   set. */
#define WDOG_INIT_DEFAULT \
    { \
        true, false, false, false, false, false, false, wdogClkSelULFRCO, wdogPeriod_256k \
    }

/* A declaration is enough, as a syntax-only check never links. */
void WDOG_Init(const WDOG_Init_TypeDef *init);

#endif
