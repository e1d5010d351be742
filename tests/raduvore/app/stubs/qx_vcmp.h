/* Test stand-in for the device library's voltage comparator header: what the VCMP setup code
 * writes. The instance VCMP comes from qx_part.h. */
#ifndef QX_VCMP_H
#define QX_VCMP_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t ROUTE;
} VCMP_TypeDef;

typedef enum {
    vcmpWarmTime4Cycles,
    vcmpWarmTime8Cycles,
    vcmpWarmTime16Cycles,
    vcmpWarmTime32Cycles,
    vcmpWarmTime64Cycles,
    vcmpWarmTime128Cycles,
    vcmpWarmTime256Cycles,
    vcmpWarmTime512Cycles
} VCMP_WarmTime_TypeDef;

typedef enum { vcmpHystNone, vcmpHyst20mV } VCMP_Hysteresis_TypeDef;

typedef struct
{
    bool halfBias;
    int biasProg;
    bool irqFalling;
    bool irqRising;
    VCMP_WarmTime_TypeDef warmup;
    VCMP_Hysteresis_TypeDef hyst;
    int inactive;
    bool lowPowerRef;
    int triggerLevel;
    bool enable;
} VCMP_Init_TypeDef;

#define VCMP_INIT_DEFAULT \
    { \
        true, 7, false, false, vcmpWarmTime4Cycles, vcmpHystNone, 0, true, 39, true \
    }

void VCMP_Init(const VCMP_Init_TypeDef *init);

#endif
