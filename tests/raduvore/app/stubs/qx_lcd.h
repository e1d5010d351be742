/* Test stand-in for the device library's LCD register names: what the LCD statements write. The
 * instance LCD and its routing fields come from qx_part.h, the boost bit CMU_LCDCTRL_VBOOSTEN from
 * qx_cmu.h. */
#ifndef QX_LCD_H
#define QX_LCD_H

#include <stdint.h>

#ifndef __IO
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t DISPCTRL;
    __IO uint32_t SEGEN;
    __IO uint32_t ROUTE;
} LCD_TypeDef;

#define _LCD_DISPCTRL_MUX_SHIFT 0
#define _LCD_DISPCTRL_MUX_MASK 0x3UL
#define LCD_DISPCTRL_MUX_STATIC (0x0UL << 0)
#define LCD_DISPCTRL_MUX_DUPLEX (0x1UL << 0)
#define LCD_DISPCTRL_MUX_TRIPLEX (0x2UL << 0)
#define LCD_DISPCTRL_MUX_QUADRUPLEX (0x3UL << 0)
#define LCD_DISPCTRL_VLCDSEL_VEXTBOOST (0x1UL << 16)

#endif
