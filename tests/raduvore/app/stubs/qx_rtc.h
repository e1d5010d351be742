/* Test stand-in for the device library's real-time counter header: what the RTC setup code
 * writes. The instance RTC comes from qx_part.h. */
#ifndef QX_RTC_H
#define QX_RTC_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t ROUTE;
} RTC_TypeDef;

typedef struct
{
    bool enable;
    bool debugRun;
    bool comp0Top;
} RTC_Init_TypeDef;

#define RTC_INIT_DEFAULT \
    { \
        true, false, true \
    }

void RTC_Init(const RTC_Init_TypeDef *init);

#endif
