/* Test stand-in for the device library's clock-management header: the fixed names of the clock
 * section (the oscillators' drive settings included), the GPIO and debug-pin sections and the LCD
 * boost. The names that depend on the part (peripheral instances, clock names, routing fields,
 * GPIO mode values) come from the qx_part.h that the test writes from the part's catalogue entry. */
#ifndef QX_CMU_H
#define QX_CMU_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t CTRL;
    __IO uint32_t HFCORECLKDIV;
    __IO uint32_t HFPERCLKDIV;
    __IO uint32_t OSCENCMD;
    __IO uint32_t CMD;
    __IO uint32_t LFCLKSEL;
    __IO uint32_t STATUS;
    __IO uint32_t HFCORECLKEN0;
    __IO uint32_t HFPERCLKEN0;
    __IO uint32_t LCDCTRL;
    __IO uint32_t ROUTE;
} CMU_TypeDef;

typedef struct
{
    __IO uint32_t CTRL;
    __IO uint32_t MODEL;
    __IO uint32_t MODEH;
    __IO uint32_t DOUT;
    __IO uint32_t DOUTSET;
    __IO uint32_t DOUTCLR;
    __IO uint32_t DOUTTGL;
    __IO uint32_t DIN;
    __IO uint32_t PINLOCKN;
} GPIO_P_TypeDef;

typedef struct
{
    GPIO_P_TypeDef P[6];
    __IO uint32_t EXTIPSELL;
    __IO uint32_t EXTIPSELH;
    __IO uint32_t ROUTE;
    __IO uint32_t INSENSE;
    __IO uint32_t LOCK;
} GPIO_TypeDef;

#define CMU ((CMU_TypeDef *)0x400C8000UL)
#define GPIO ((GPIO_TypeDef *)0x40006000UL)

/* Clock section */
#define CMU_OSCENCMD_HFXOEN (0x1UL << 2)
#define CMU_OSCENCMD_LFRCOEN (0x1UL << 6)
#define CMU_OSCENCMD_LFXOEN (0x1UL << 8)
#define CMU_STATUS_HFXORDY (0x1UL << 3)
#define CMU_STATUS_LFRCORDY (0x1UL << 7)
#define CMU_STATUS_LFXORDY (0x1UL << 9)
#define CMU_CMD_HFCLKSEL_HFXO (0x2UL << 0)
#define CMU_HFCORECLKEN0_LE (0x1UL << 4)
#define _CMU_LFCLKSEL_LFA_SHIFT 0
#define _CMU_LFCLKSEL_LFA_MASK 0x3UL
#define CMU_LFCLKSEL_LFA_LFRCO (0x1UL << 0)
#define CMU_LFCLKSEL_LFA_LFXO (0x2UL << 0)
#define _CMU_LFCLKSEL_LFB_SHIFT 2
#define _CMU_LFCLKSEL_LFB_MASK 0xCUL
#define CMU_LFCLKSEL_LFB_LFRCO (0x1UL << 2)
#define CMU_LFCLKSEL_LFB_LFXO (0x2UL << 2)

/* Crystal oscillator drive, written ahead of the oscillators' enable */
#define _CMU_CTRL_HFXOBOOST_MASK 0xCUL
#define CMU_CTRL_HFXOBOOST_50PCENT (0x0UL << 2)
#define CMU_CTRL_HFXOBOOST_70PCENT (0x1UL << 2)
#define CMU_CTRL_HFXOBOOST_80PCENT (0x2UL << 2)
#define CMU_CTRL_HFXOBOOST_100PCENT (0x3UL << 2)
#define _CMU_CTRL_LFXOBOOST_MASK 0x2000UL
#define CMU_CTRL_LFXOBOOST_70PCENT (0x0UL << 13)
#define CMU_CTRL_LFXOBOOST_100PCENT (0x1UL << 13)

/* GPIO section */
#define _CMU_HFPERCLKEN0_GPIO_SHIFT 13
#define _CMU_HFPERCLKEN0_GPIO_MASK 0x2000UL
#define CMU_HFPERCLKEN0_GPIO (0x1UL << 13)
#define _GPIO_P_MODEL_MODE0_SHIFT 0
#define _GPIO_P_MODEL_MODE0_MASK 0xFUL
#define _GPIO_P_MODEL_MODE1_SHIFT 4
#define _GPIO_P_MODEL_MODE1_MASK 0xF0UL
#define _GPIO_P_MODEL_MODE2_SHIFT 8
#define _GPIO_P_MODEL_MODE2_MASK 0xF00UL
#define _GPIO_P_MODEL_MODE3_SHIFT 12
#define _GPIO_P_MODEL_MODE3_MASK 0xF000UL
#define _GPIO_P_MODEL_MODE4_SHIFT 16
#define _GPIO_P_MODEL_MODE4_MASK 0xF0000UL
#define _GPIO_P_MODEL_MODE5_SHIFT 20
#define _GPIO_P_MODEL_MODE5_MASK 0xF00000UL
#define _GPIO_P_MODEL_MODE6_SHIFT 24
#define _GPIO_P_MODEL_MODE6_MASK 0xF000000UL
#define _GPIO_P_MODEL_MODE7_SHIFT 28
#define _GPIO_P_MODEL_MODE7_MASK 0xF0000000UL
#define _GPIO_P_MODEH_MODE8_SHIFT 0
#define _GPIO_P_MODEH_MODE8_MASK 0xFUL
#define _GPIO_P_MODEH_MODE9_SHIFT 4
#define _GPIO_P_MODEH_MODE9_MASK 0xF0UL
#define _GPIO_P_MODEH_MODE10_SHIFT 8
#define _GPIO_P_MODEH_MODE10_MASK 0xF00UL
#define _GPIO_P_MODEH_MODE11_SHIFT 12
#define _GPIO_P_MODEH_MODE11_MASK 0xF000UL
#define _GPIO_P_MODEH_MODE12_SHIFT 16
#define _GPIO_P_MODEH_MODE12_MASK 0xF0000UL
#define _GPIO_P_MODEH_MODE13_SHIFT 20
#define _GPIO_P_MODEH_MODE13_MASK 0xF00000UL
#define _GPIO_P_MODEH_MODE14_SHIFT 24
#define _GPIO_P_MODEH_MODE14_MASK 0xF000000UL
#define _GPIO_P_MODEH_MODE15_SHIFT 28
#define _GPIO_P_MODEH_MODE15_MASK 0xF0000000UL

/* Debug-pin section */
#define GPIO_ROUTE_SWCLKPEN (0x1UL << 0)
#define GPIO_ROUTE_SWDIOPEN (0x1UL << 1)

/* LCD voltage boost */
#define CMU_LCDCTRL_VBOOSTEN (0x1UL << 3)

/* The reduced LFXO boost of the LFXO drive settings. */
#include "qx_emu.h"

/* Peripheral instances, clock names, routing fields and GPIO mode values of the part at hand. */
#include "qx_part.h"

void CMU_ClockEnable(CMU_Clock_TypeDef clock, bool enable);

#endif
