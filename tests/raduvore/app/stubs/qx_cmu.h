/* Test stand-in for the device library's clock-management header: just enough declarations for
 * the generated initialisation code to be checked by the target compiler. */
#ifndef QX_CMU_H
#define QX_CMU_H

#include <stdbool.h>
#include <stdint.h>

#define __IO volatile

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

/* Every other peripheral is reached only through its routing register. */
typedef struct
{
    __IO uint32_t CTRL;
    __IO uint32_t STATUS;
    __IO uint32_t ROUTE;
} Peripheral_TypeDef;

#define CMU ((CMU_TypeDef *)0x400C8000UL)
#define GPIO ((GPIO_TypeDef *)0x40006000UL)

/* Peripheral instances, clock names and register field values of the part at hand. */
#include "qx_part.h"

void CMU_ClockEnable(CMU_Clock_TypeDef clock, bool enable);

#endif
