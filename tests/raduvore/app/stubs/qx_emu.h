/* Test stand-in for the device library's energy-management header: the auxiliary control register
 * that the LFXO drive settings of some series write. No part has an EMU module of its own, so
 * qx_cmu.h includes this header for the clock section. */
#ifndef QX_EMU_H
#define QX_EMU_H

#include <stdint.h>

#ifndef __IO
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t CTRL;
    __IO uint32_t MEMCTRL;
    __IO uint32_t LOCK;
    __IO uint32_t AUXCTRL;
} EMU_TypeDef;

#define EMU ((EMU_TypeDef *)0x400C6000UL)

/* Reduced LFXO boost */
#define _EMU_AUXCTRL_REDLFXOBOOST_MASK 0x100UL
#define EMU_AUXCTRL_REDLFXOBOOST (0x1UL << 8)

#endif
