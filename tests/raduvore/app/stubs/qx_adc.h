/* Test stand-in for the device library's analogue-to-digital converter header: what the ADC setup
 * code writes. The instance ADC0 and its routing fields come from qx_part.h. */
#ifndef QX_ADC_H
#define QX_ADC_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
/* Defined only if no header included earlier did so, which keeps the order of the includes free. */
#define __IO volatile
#endif

/* Only the routing register is written directly; the other settings travel in the descriptors
   below. */
typedef struct
{
    __IO uint32_t ROUTE;
} ADC_TypeDef;

/* The value is the position and not the rate: adcOvsRateSel2 is 0 and adcOvsRateSel4096 is 11, so
   the rate is 2 to the power of value plus one. */
typedef enum {
    adcOvsRateSel2,
    adcOvsRateSel4,
    adcOvsRateSel8,
    adcOvsRateSel16,
    adcOvsRateSel32,
    adcOvsRateSel64,
    adcOvsRateSel128,
    adcOvsRateSel256,
    adcOvsRateSel512,
    adcOvsRateSel1024,
    adcOvsRateSel2048,
    adcOvsRateSel4096
} ADC_OvsRateSel_TypeDef;

typedef enum { adcLPFilterBypass, adcLPFilterRC, adcLPFilterDeCap } ADC_LPFilter_TypeDef;

typedef enum { adcWarmupNormal, adcWarmupFastBG, adcWarmupKeepScanRefWarm, adcWarmupKeepADCWarm } ADC_Warmup_TypeDef;

typedef enum {
    adcPRSSELCh0,
    adcPRSSELCh1,
    adcPRSSELCh2,
    adcPRSSELCh3,
    adcPRSSELCh4,
    adcPRSSELCh5,
    adcPRSSELCh6,
    adcPRSSELCh7
} ADC_PRSSEL_TypeDef;

/* Here the value is the base-two logarithm of the number in the name: adcAcqTime1 is 0,
   adcAcqTime16 is 4 and adcAcqTime256 is 8. */
typedef enum {
    adcAcqTime1,
    adcAcqTime2,
    adcAcqTime4,
    adcAcqTime8,
    adcAcqTime16,
    adcAcqTime32,
    adcAcqTime64,
    adcAcqTime128,
    adcAcqTime256
} ADC_AcqTime_TypeDef;

typedef enum {
    adcRef1V25,
    adcRef2V5,
    adcRefVDD,
    adcRef5VDIFF,
    adcRefExtSingle,
    adcRef2xExtDiff,
    adcRef2xVDD
} ADC_Ref_TypeDef;

/* The single and scan descriptors have no field for an oversampling rate to go with adcResOVS; the
   one field for it is ovsRateSel in ADC_Init_TypeDef. */
typedef enum { adcRes12Bit, adcRes8Bit, adcRes6Bit, adcResOVS } ADC_Res_TypeDef;

/* A plain number for exactly one input, not a bit mask. The channel pairs have values of their
   own, from adcSingleInpCh0Ch1 at 15 to adcSingleInpCh6Ch7 at 18. */
typedef enum {
    adcSingleInpCh0,
    adcSingleInpCh1,
    adcSingleInpCh2,
    adcSingleInpCh3,
    adcSingleInpCh4,
    adcSingleInpCh5,
    adcSingleInpCh6,
    adcSingleInpCh7,
    adcSingleInpTemp,
    adcSingleInpVDDDiv3,
    adcSingleInpVDD,
    adcSingleInpVSS,
    adcSingleInpVrefDiv2,
    adcSingleInpDACOut0,
    adcSingleInpDACOut1,
    adcSingleInpCh0Ch1,
    adcSingleInpCh2Ch3,
    adcSingleInpCh4Ch5,
    adcSingleInpCh6Ch7
} ADC_SingleInput_TypeDef;

/* One bit for each channel from bit 8 upwards, so the masks can be joined with OR: CH0 and CH2
   together give 0x500. */
#define ADC_SCANCTRL_INPUTMASK_CH0 (0x1UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH1 (0x2UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH2 (0x4UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH3 (0x8UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH4 (0x10UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH5 (0x20UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH6 (0x40UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH7 (0x80UL << 8)
/* The pairs use the same bits as the first four channels: CH2CH3 and CH1 are both 0x200. The mask
   alone cannot tell them apart; the scan descriptor carries a separate diff flag. */
#define ADC_SCANCTRL_INPUTMASK_CH0CH1 (0x1UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH2CH3 (0x2UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH4CH5 (0x4UL << 8)
#define ADC_SCANCTRL_INPUTMASK_CH6CH7 (0x8UL << 8)

/* The member order is bound to ADC_INIT_DEFAULT, which has no member names. */
typedef struct
{
    ADC_OvsRateSel_TypeDef ovsRateSel;
    ADC_LPFilter_TypeDef lpfMode;
    ADC_Warmup_TypeDef warmUpMode;
    uint8_t timebase;
    uint8_t prescale;
    bool tailgate;
} ADC_Init_TypeDef;

typedef struct
{
    ADC_PRSSEL_TypeDef prsSel;
    ADC_AcqTime_TypeDef acqTime;
    ADC_Ref_TypeDef reference;
    ADC_Res_TypeDef resolution;
    ADC_SingleInput_TypeDef input;
    bool diff;
    bool prsEnable;
    bool leftAdjust;
    bool rep;
} ADC_InitSingle_TypeDef;

typedef struct
{
    ADC_PRSSEL_TypeDef prsSel;
    ADC_AcqTime_TypeDef acqTime;
    ADC_Ref_TypeDef reference;
    ADC_Res_TypeDef resolution;
    /* A mask of ADC_SCANCTRL_INPUTMASK bits, where the single descriptor has an enumerator. An
       adcSingleInp value would compile here but select the wrong bits. */
    uint32_t input;
    bool diff;
    bool prsEnable;
    bool leftAdjust;
    bool rep;
} ADC_InitScan_TypeDef;

#define ADC_INIT_DEFAULT \
    { \
        adcOvsRateSel2, adcLPFilterBypass, adcWarmupNormal, 0, 0, false \
    }

#define ADC_INITSINGLE_DEFAULT \
    { \
        adcPRSSELCh0, adcAcqTime1, adcRef1V25, adcRes12Bit, adcSingleInpCh0, false, false, false, false \
    }

/* The input mask is 0, so no channel is selected until the caller sets it. The single default
   names channel 0 instead. */
#define ADC_INITSCAN_DEFAULT \
    { \
        adcPRSSELCh0, adcAcqTime1, adcRef1V25, adcRes12Bit, 0, false, false, false, false \
    }

uint8_t ADC_TimebaseCalc(uint32_t hfperFreq);
/* The ADC frequency comes first, the peripheral clock second. Both are uint32_t, so a swap goes
   unnoticed by the compiler. The result has the type of the prescale field in ADC_Init_TypeDef. */
uint8_t ADC_PrescaleCalc(uint32_t adcFreq, uint32_t hfperFreq);
void ADC_Init(ADC_TypeDef *adc, const ADC_Init_TypeDef *init);
void ADC_InitSingle(ADC_TypeDef *adc, const ADC_InitSingle_TypeDef *init);
void ADC_InitScan(ADC_TypeDef *adc, const ADC_InitScan_TypeDef *init);

#endif
