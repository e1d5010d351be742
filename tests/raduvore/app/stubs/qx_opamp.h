/* Test stand-in for the device library's operational amplifier header: what the OPAMP setup code
 * writes. The amplifiers sit in DAC0, whose registers come from qx_dac.h. */
#ifndef QX_OPAMP_H
#define QX_OPAMP_H

#include "qx_dac.h"

#include <stdbool.h>
#include <stdint.h>

/* The values are written out because they are the amplifier numbers. They choose one amplifier
   within the DAC that is passed beside them. */
typedef enum { OPA0 = 0, OPA1 = 1, OPA2 = 2 } OPAMP_TypeDef;

typedef enum { opaNegSelDisable, opaNegSelUnityGain, opaNegSelResTap, opaNegSelNegPad } OPAMP_NegSel_TypeDef;

typedef enum { opaPosSelDisable, opaPosSelPosPad, opaPosSelOpaIn, opaPosSelResTapOpa0 } OPAMP_PosSel_TypeDef;

/* The order matches the OUTMODE field codes in qx_dac.h before their shift: opaOutModeAlt is 2,
   and DAC_OPA0MUX_OUTMODE_ALT is 2 shifted by 12. */
typedef enum { opaOutModeDisable, opaOutModeMain, opaOutModeAlt, opaOutModeAll } OPAMP_OutMode_TypeDef;

typedef enum {
    opaResSelDefault,
    opaResSelR2eq0_33R1,
    opaResSelR2eqR1,
    opaResSelR1eq1_67R1,
    opaResSelR2eq2R1,
    opaResSelR2eq3R1,
    opaResSelR2eq4_33R1,
    opaResSelR2eq7R1,
    opaResSelR2eq15R1
} OPAMP_ResSel_TypeDef;

typedef enum {
    opaResInMuxDisable,
    opaResInMuxOpaIn,
    opaResInMuxNegPad,
    opaResInMuxPosPad,
    opaResInMuxVss
} OPAMP_ResInMux_TypeDef;

typedef struct
{
    OPAMP_NegSel_TypeDef negSel;
    OPAMP_PosSel_TypeDef posSel;
    OPAMP_OutMode_TypeDef outMode;
    OPAMP_ResSel_TypeDef resSel;
    OPAMP_ResInMux_TypeDef resInMux;
    /* Holds OUTPEN bits already shifted into place, for example DAC_OPA2MUX_OUTPEN_OUT0, which is
       0x40000, and not an output number. */
    uint32_t outPen;
    bool lpfPosPadDisable;
    bool lpfNegPadDisable;
    bool nextOut;
    bool npEn;
    bool ppEn;
    bool hcmDisable;
} OPAMP_Init_TypeDef;

/* By position the output goes to the main path, outPen is 0 and, of the six flags at the end, only
   ppEn is true. */
#define OPA_INIT_UNITY_GAIN \
    { \
        opaNegSelUnityGain, opaPosSelPosPad, opaOutModeMain, opaResSelDefault, opaResInMuxDisable, 0, false, false, \
            false, false, true, false \
    }

/* Differs from the general default only in outPen, which enables output OUT0 of OPA2. */
#define OPA_INIT_UNITY_GAIN_OPA2 \
    { \
        opaNegSelUnityGain, opaPosSelPosPad, opaOutModeMain, opaResSelDefault, opaResInMuxDisable, \
            DAC_OPA2MUX_OUTPEN_OUT0, false, false, false, false, true, false \
    }

/* Needs both the DAC and the amplifier number, since the amplifiers share one DAC_TypeDef. */
void OPAMP_Enable(DAC_TypeDef *dac, OPAMP_TypeDef opa, const OPAMP_Init_TypeDef *init);

#endif
