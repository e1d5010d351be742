/* Test stand-in for the device library's analog comparator header: what the ACMP setup code
 * writes. The instances ACMP0 and ACMP1 and the routing fields come from qx_part.h. */
#ifndef QX_ACMP_H
#define QX_ACMP_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
/* The guard lets this header be included alone or after another one that has already defined __IO.
   The volatile qualifier makes the compiler carry out each register access as written. */
#define __IO volatile
#endif

/* ROUTE is the only register here, so setup code that names any other comparator register fails to
   compile against this header. */
typedef struct
{
    __IO uint32_t ROUTE;
} ACMP_TypeDef;

typedef enum {
    acmpWarmTime4,
    acmpWarmTime8,
    acmpWarmTime16,
    acmpWarmTime32,
    acmpWarmTime64,
    acmpWarmTime128,
    acmpWarmTime256,
    acmpWarmTime512
} ACMP_WarmTime_TypeDef;

typedef enum {
    acmpHysteresisLevel0,
    acmpHysteresisLevel1,
    acmpHysteresisLevel2,
    acmpHysteresisLevel3,
    acmpHysteresisLevel4,
    acmpHysteresisLevel5,
    acmpHysteresisLevel6,
    acmpHysteresisLevel7
} ACMP_HysteresisLevel_TypeDef;

typedef enum { acmpResistor0, acmpResistor1, acmpResistor2, acmpResistor3 } ACMP_CapsenseResistor_TypeDef;

/* The values follow position: acmpChannel0 to acmpChannel7 are 0 to 7, acmpChannel1V25 is 8 and
   acmpChannelDAC0Ch1 is 12. An insertion shifts all that follow. */
typedef enum {
    acmpChannel0,
    acmpChannel1,
    acmpChannel2,
    acmpChannel3,
    acmpChannel4,
    acmpChannel5,
    acmpChannel6,
    acmpChannel7,
    acmpChannel1V25,
    acmpChannel2V5,
    acmpChannelVDD,
    acmpChannelDAC0Ch0,
    acmpChannelDAC0Ch1
} ACMP_Channel_TypeDef;

/* ACMP_INIT_DEFAULT fills this struct by position, so members and macro values must keep the same
   order. */
typedef struct
{
    bool fullBias;
    bool halfBias;
    uint32_t biasProg;
    bool interruptOnFallingEdge;
    bool interruptOnRisingEdge;
    ACMP_WarmTime_TypeDef warmTime;
    ACMP_HysteresisLevel_TypeDef hysteresisLevel;
    bool inactiveValue;
    bool lowPowerReferenceEnabled;
    uint32_t vddLevel;
} ACMP_Init_TypeDef;

typedef struct
{
    bool fullBias;
    bool halfBias;
    uint32_t biasProg;
    ACMP_WarmTime_TypeDef warmTime;
    ACMP_HysteresisLevel_TypeDef hysteresisLevel;
    /* Sits between hysteresisLevel and lowPowerReferenceEnabled, where ACMP_CAPSENSE_INIT_DEFAULT
       has its acmpResistor3. */
    ACMP_CapsenseResistor_TypeDef resistor;
    bool lowPowerReferenceEnabled;
    uint32_t vddLevel;
} ACMP_CapsenseInit_TypeDef;

/* By position this gives half bias on, biasProg 7, both interrupt edges off and vddLevel 0. */
#define ACMP_INIT_DEFAULT \
    { \
        false, true, 7, false, false, acmpWarmTime512, acmpHysteresisLevel5, false, false, 0 \
    }

/* Unlike the plain default, halfBias is off here and vddLevel is 0x3D, that is 61. */
#define ACMP_CAPSENSE_INIT_DEFAULT \
    { \
        false, false, 7, acmpWarmTime512, acmpHysteresisLevel5, acmpResistor3, false, 0x3D \
    }

void ACMP_Init(ACMP_TypeDef *acmp, const ACMP_Init_TypeDef *init);
void ACMP_CapsenseInit(ACMP_TypeDef *acmp, const ACMP_CapsenseInit_TypeDef *init);
/* The negative input comes first. Both selections have the same type, so swapped arguments compile
   without a message. */
void ACMP_ChannelSet(ACMP_TypeDef *acmp, ACMP_Channel_TypeDef negSel, ACMP_Channel_TypeDef posSel);
void ACMP_CapsenseChannelSet(ACMP_TypeDef *acmp, ACMP_Channel_TypeDef channel);

#endif
