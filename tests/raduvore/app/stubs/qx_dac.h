/* Test stand-in for the device library's digital-to-analogue converter header: what the DAC and
 * OPAMP setup code writes of it. The instance DAC0 and the routing fields come from qx_part.h. */
#ifndef QX_DAC_H
#define QX_DAC_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
/* Shared with the other stub headers, hence the guard; whichever is included first defines it. */
#define __IO volatile
#endif

/* The amplifiers' multiplexer registers belong to the converter, which is why qx_opamp.h includes
   this header and OPAMP_Enable takes a DAC_TypeDef. */
typedef struct
{
    __IO uint32_t ROUTE;
    __IO uint32_t OPA0MUX;
    __IO uint32_t OPA1MUX;
    __IO uint32_t OPA2MUX;
} DAC_TypeDef;

/* A two-bit field at bit 12. MAIN is 0x1000, ALT is 0x2000 and ALL is both bits, 0x3000. DISABLE
   is 0, so joining it with OR clears nothing. */
#define DAC_OPA0MUX_OUTMODE_DISABLE (0x0UL << 12)
#define DAC_OPA0MUX_OUTMODE_MAIN (0x1UL << 12)
#define DAC_OPA0MUX_OUTMODE_ALT (0x2UL << 12)
#define DAC_OPA0MUX_OUTMODE_ALL (0x3UL << 12)
/* One enable bit for each output from bit 18, 0x40000, to bit 22, 0x400000, so several outputs can
   be joined with OR. */
#define DAC_OPA0MUX_OUTPEN_OUT0 (0x1UL << 18)
#define DAC_OPA0MUX_OUTPEN_OUT1 (0x1UL << 19)
#define DAC_OPA0MUX_OUTPEN_OUT2 (0x1UL << 20)
#define DAC_OPA0MUX_OUTPEN_OUT3 (0x1UL << 21)
#define DAC_OPA0MUX_OUTPEN_OUT4 (0x1UL << 22)

/* The same bit positions as for OPA0. A constant of the wrong amplifier therefore compiles and
   gives the same number. */
#define DAC_OPA1MUX_OUTMODE_DISABLE (0x0UL << 12)
#define DAC_OPA1MUX_OUTMODE_MAIN (0x1UL << 12)
#define DAC_OPA1MUX_OUTMODE_ALT (0x2UL << 12)
#define DAC_OPA1MUX_OUTMODE_ALL (0x3UL << 12)
#define DAC_OPA1MUX_OUTPEN_OUT0 (0x1UL << 18)
#define DAC_OPA1MUX_OUTPEN_OUT1 (0x1UL << 19)
#define DAC_OPA1MUX_OUTPEN_OUT2 (0x1UL << 20)
#define DAC_OPA1MUX_OUTPEN_OUT3 (0x1UL << 21)
#define DAC_OPA1MUX_OUTPEN_OUT4 (0x1UL << 22)

#define DAC_OPA2MUX_OUTMODE_DISABLE (0x0UL << 12)
#define DAC_OPA2MUX_OUTMODE_MAIN (0x1UL << 12)
#define DAC_OPA2MUX_OUTMODE_ALT (0x2UL << 12)
#define DAC_OPA2MUX_OUTMODE_ALL (0x3UL << 12)
/* OPA2 has just the two enable bits OUT0 and OUT1, where the other amplifiers have five. */
#define DAC_OPA2MUX_OUTPEN_OUT0 (0x1UL << 18)
#define DAC_OPA2MUX_OUTPEN_OUT1 (0x1UL << 19)

typedef enum { dacRefresh8, dacRefresh16, dacRefresh32, dacRefresh64 } DAC_Refresh_TypeDef;

typedef enum { dacRef1V25, dacRef2V5, dacRefVDD } DAC_Ref_TypeDef;

typedef enum { dacOutputDisable, dacOutputPin, dacOutputADC, dacOutputPinADC } DAC_Output_TypeDef;

typedef enum { dacConvModeContinuous, dacConvModeSampleHold, dacConvModeSampleOff } DAC_ConvMode_TypeDef;

/* The None entry takes 0, so channel n has the value n + 1: dacPRSSELCh0 is 1. The ADC enumeration
   has no such entry and starts with channel 0 at 0, so the two must not be cast into each other. */
typedef enum {
    dacPRSSELNone,
    dacPRSSELCh0,
    dacPRSSELCh1,
    dacPRSSELCh2,
    dacPRSSELCh3,
    dacPRSSELCh4,
    dacPRSSELCh5,
    dacPRSSELCh6,
    dacPRSSELCh7
} DAC_PRSSEL_TypeDef;

typedef struct
{
    DAC_Refresh_TypeDef refresh;
    DAC_Ref_TypeDef reference;
    DAC_Output_TypeDef outMode;
    DAC_ConvMode_TypeDef convMode;
    uint8_t prescale;
    bool ch0ResetPre;
    bool outEnablePRS;
    bool sineEnable;
    bool diff;
} DAC_Init_TypeDef;

typedef struct
{
    bool enable;
    bool prsEnable;
    bool refreshEnable;
    DAC_PRSSEL_TypeDef prsSel;
} DAC_InitChannel_TypeDef;

/* Values go in by position: output to the pin, continuous conversion, prescale 0 and all four
   flags off. */
#define DAC_INIT_DEFAULT \
    { \
        dacRefresh8, dacRef1V25, dacOutputPin, dacConvModeContinuous, 0, false, false, false, false \
    }

/* The channel stays disabled until the caller sets enable. prsSel names channel 0, but prsEnable
   is false. */
#define DAC_INITCHANNEL_DEFAULT \
    { \
        false, false, false, dacPRSSELCh0 \
    }

void DAC_Init(DAC_TypeDef *dac, const DAC_Init_TypeDef *init);
/* The settings of one channel are kept apart from those of the whole converter, so one descriptor
   can be passed for more than one ch. */
void DAC_InitChannel(DAC_TypeDef *dac, const DAC_InitChannel_TypeDef *init, unsigned int ch);

#endif
