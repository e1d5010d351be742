/* Test stand-in for the device library's low-energy sensor interface header: what the LESENSE
 * setup code names. The instance LESENSE and its routing fields come from qx_part.h. */
#ifndef QX_LESENSE_H
#define QX_LESENSE_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
/* Left alone if another stub header has defined it already. */
#define __IO volatile
#endif

/* The scan, channel and excitation settings go through the descriptors and functions below; ROUTE
   alone is a register to write directly. */
typedef struct
{
    __IO uint32_t ROUTE;
} LESENSE_TypeDef;

typedef enum { lesenseScanStartPeriodic, lesenseScanStartOneShot, lesenseScanStartPRS } LESENSE_ScanMode_TypeDef;

/* Channel n has the value n, as there is no entry for no channel. A zeroed descriptor therefore
   names channel 0. */
typedef enum {
    lesensePRSCh0,
    lesensePRSCh1,
    lesensePRSCh2,
    lesensePRSCh3,
    lesensePRSCh4,
    lesensePRSCh5,
    lesensePRSCh6,
    lesensePRSCh7
} LESENSE_PRSSel_TypeDef;

/* Direct mapping comes first and so is what a descriptor gets when its initialiser leaves
   scanConfSel out. */
typedef enum {
    lesenseScanConfDirMap,
    lesenseScanConfInvMap,
    lesenseScanConfToggle,
    lesenseScanConfDecDef
} LESENSE_ScanConfSel_TypeDef;

typedef enum { lesenseBufTrigHalf, lesenseBufTrigFull } LESENSE_BufTrigLevel_TypeDef;

typedef enum { lesenseDMAWakeUpDisable, lesenseDMAWakeUpBufValid, lesenseDMAWakeUpBufLevel } LESENSE_DMAWakeUp_TypeDef;

typedef enum { lesenseBiasModeDutyCycle, lesenseBiasModeHighAcc, lesenseBiasModeDontTouch } LESENSE_BiasMode_TypeDef;

typedef enum { lesenseDACIfData, lesenseACMPThres } LESENSE_ControlDACData_TypeDef;

/* Disable takes 0 here, so continuous conversion is 1, whereas dacConvModeContinuous in qx_dac.h
   is 0. The two enumerations are not interchangeable. */
typedef enum {
    lesenseDACConvModeDisable,
    lesenseDACConvModeContinuous,
    lesenseDACConvModeSampleHold,
    lesenseDACConvModeSampleOff
} LESENSE_ControlDACConv_TypeDef;

/* The two bits of the value act separately: 1 is the pin, 2 is the ADC and ACMP, and 3 is both. */
typedef enum {
    lesenseDACOutModeDisable,
    lesenseDACOutModePin,
    lesenseDACOutModeADCACMP,
    lesenseDACOutModePinADCACMP
} LESENSE_ControlDACOut_TypeDef;

typedef enum { lesenseDACRefVdd, lesenseDACRefBandGap } LESENSE_DACRef_TypeDef;

typedef enum { lesenseACMPModeDisable, lesenseACMPModeMux, lesenseACMPModeMuxThres } LESENSE_ControlACMP_TypeDef;

typedef enum {
    lesenseWarmupModeNormal,
    lesenseWarmupModeACMP,
    lesenseWarmupModeDAC,
    lesenseWarmupModeKeepWarm
} LESENSE_WarmupMode_TypeDef;

typedef enum { lesenseDecInputSensorSt, lesenseDecInputPRS } LESENSE_DecInput_TypeDef;

typedef enum { lesenseChPinExHigh, lesenseChPinExLow, lesenseChPinExDACOut } LESENSE_ChPinExMode_TypeDef;

/* Disabled must stay first, because LESENSE_CH_CONF_DEFAULT does not name chPinIdleMode and so
   leaves it at 0. */
typedef enum {
    lesenseChPinIdleDis,
    lesenseChPinIdleHigh,
    lesenseChPinIdleLow,
    lesenseChPinIdleDACCh0,
    lesenseChPinIdleDACCh1
} LESENSE_ChPinIdleMode_TypeDef;

typedef enum { lesenseClkLF, lesenseClkHF } LESENSE_ChClk_TypeDef;

typedef enum { lesenseSampleModeCounter, lesenseSampleModeACMP } LESENSE_ChSampleMode_TypeDef;

/* No interrupt is the zero value, which the channel default relies on without naming it. */
typedef enum {
    lesenseSetIntNone,
    lesenseSetIntLevel,
    lesenseSetIntPosEdge,
    lesenseSetIntNegEdge
} LESENSE_ChIntMode_TypeDef;

typedef enum { lesenseCompModeLess, lesenseCompModeGreaterOrEq } LESENSE_ChCompMode_TypeDef;

typedef enum { lesenseAltExMapALTEX, lesenseAltExMapACMP } LESENSE_AltExMap_TypeDef;

typedef enum { lesenseAltExPinIdleDis, lesenseAltExPinIdleHigh, lesenseAltExPinIdleLow } LESENSE_AltExIdle_TypeDef;

/* LESENSE_INIT_DEFAULT names only scanStart and bufTrigLevel of this group. The flags become false
   and the other enumerations take their first entry, such as lesenseBiasModeDutyCycle. */
typedef struct
{
    LESENSE_ScanMode_TypeDef scanStart;
    LESENSE_PRSSel_TypeDef prsSel;
    LESENSE_ScanConfSel_TypeDef scanConfSel;
    bool invACMP0;
    bool invACMP1;
    bool dualSample;
    bool storeScanRes;
    bool bufOverWr;
    LESENSE_BufTrigLevel_TypeDef bufTrigLevel;
    LESENSE_DMAWakeUp_TypeDef wakeupOnDMA;
    LESENSE_BiasMode_TypeDef biasMode;
    bool debugRun;
} LESENSE_CoreCtrlDesc_TypeDef;

typedef struct
{
    uint8_t startDelay;
} LESENSE_TimeCtrlDesc_TypeDef;

/* Zero throughout means both DAC channels disabled for conversion and output, lesenseDACRefVdd as
   reference, both comparators disabled and normal warm-up. The default initialiser yields just
   that. */
typedef struct
{
    LESENSE_ControlDACData_TypeDef dacCh0Data;
    LESENSE_ControlDACConv_TypeDef dacCh0ConvMode;
    LESENSE_ControlDACOut_TypeDef dacCh0OutMode;
    LESENSE_ControlDACData_TypeDef dacCh1Data;
    LESENSE_ControlDACConv_TypeDef dacCh1ConvMode;
    LESENSE_ControlDACOut_TypeDef dacCh1OutMode;
    uint8_t dacPresc;
    LESENSE_DACRef_TypeDef dacRef;
    LESENSE_ControlACMP_TypeDef acmp0Mode;
    LESENSE_ControlACMP_TypeDef acmp1Mode;
    LESENSE_WarmupMode_TypeDef warmupMode;
} LESENSE_PerCtrlDesc_TypeDef;

typedef struct
{
    LESENSE_DecInput_TypeDef decInput;
    uint32_t initState;
    bool chkState;
    bool intMap;
    bool hystPRS0;
    bool hystPRS1;
    bool hystPRS2;
    bool hystIRQ;
    bool prsCount;
    /* The four selectors are independent fields of the same type. Left out of an initialiser, all
       four become lesensePRSCh0 and not channels 0 to 3. */
    LESENSE_PRSSel_TypeDef prsChSel0;
    LESENSE_PRSSel_TypeDef prsChSel1;
    LESENSE_PRSSel_TypeDef prsChSel2;
    LESENSE_PRSSel_TypeDef prsChSel3;
} LESENSE_DecCtrlDesc_TypeDef;

/* The groups are nested by value, so one object holds the whole setup and a single field is
   reached as, for example, perCtrl.dacPresc. */
typedef struct
{
    LESENSE_CoreCtrlDesc_TypeDef coreCtrl;
    LESENSE_TimeCtrlDesc_TypeDef timeCtrl;
    LESENSE_PerCtrlDesc_TypeDef perCtrl;
    LESENSE_DecCtrlDesc_TypeDef decCtrl;
} LESENSE_Init_TypeDef;

/* Describes a channel without saying which one; the number is given to LESENSE_ChannelConfig. */
typedef struct
{
    bool enaScanCh;
    bool enaPin;
    bool enaInt;
    LESENSE_ChPinExMode_TypeDef chPinExMode;
    LESENSE_ChPinIdleMode_TypeDef chPinIdleMode;
    bool useAltEx;
    bool shiftRes;
    bool invRes;
    bool storeCntRes;
    LESENSE_ChClk_TypeDef exClk;
    LESENSE_ChClk_TypeDef sampleClk;
    /* The three timing fields are eight bits wide, so a value above 255 is cut on assignment: 256
       becomes 0. */
    uint8_t exTime;
    uint8_t sampleDelay;
    uint8_t measDelay;
    /* Sixteen bits wide, like cntThres, so that thresholds above 255 fit. */
    uint16_t acmpThres;
    LESENSE_ChSampleMode_TypeDef sampleMode;
    LESENSE_ChIntMode_TypeDef intMode;
    uint16_t cntThres;
    LESENSE_ChCompMode_TypeDef compMode;
} LESENSE_ChDesc_TypeDef;

/* One alternative excitation pin. */
typedef struct
{
    bool enablePin;
    LESENSE_AltExIdle_TypeDef idleConf;
    bool alwaysEx;
} LESENSE_AltExPinIdle_TypeDef;

/* The mapping applies to the whole set, while each of the eight pins has its own entry in AltEx. */
typedef struct
{
    LESENSE_AltExMap_TypeDef altExMap;
    LESENSE_AltExPinIdle_TypeDef AltEx[8];
} LESENSE_ConfAltEx_TypeDef;

/* The members are named, and C sets those left out to zero, meaning false or the first enumerator.
   Moving another enumerator to the front of its enumeration would change this default silently. */
#define LESENSE_INIT_DEFAULT \
    { \
        .coreCtrl = {.scanStart = lesenseScanStartPeriodic, .bufTrigLevel = lesenseBufTrigHalf}, \
        .timeCtrl = {.startDelay = 0}, .perCtrl = {.dacPresc = 0}, .decCtrl = { \
            .decInput = lesenseDecInputSensorSt \
        } \
    }

/* Scanning, pin and interrupt are all off, the last two only through zero filling. So are the
   clocks, which become lesenseClkLF, and both thresholds, which become 0. */
#define LESENSE_CH_CONF_DEFAULT \
    { \
        .enaScanCh = false, .exTime = 0, .compMode = lesenseCompModeLess \
    }

/* The eight AltEx entries are not named and become zero, which equals
   LESENSE_ALTEX_CH_CONF_DEFAULT in every field: pin off, idle disabled, not always excited. */
#define LESENSE_ALTEX_CONF_DEFAULT \
    { \
        .altExMap = lesenseAltExMapALTEX \
    }

/* Initialises one element of AltEx, not the whole configuration. */
#define LESENSE_ALTEX_CH_CONF_DEFAULT \
    { \
        .enablePin = false, .idleConf = lesenseAltExPinIdleDis, .alwaysEx = false \
    }

/* Takes the settings common to the module. Channels and alternative excitation pins are not part
   of this descriptor and have calls of their own. */
void LESENSE_Init(const LESENSE_Init_TypeDef *init, bool reqReset);
/* Since chIdx is separate from the descriptor, the same settings can be passed for several
   channels. */
void LESENSE_ChannelConfig(const LESENSE_ChDesc_TypeDef *chDesc, uint32_t chIdx);
void LESENSE_AltExConfig(const LESENSE_ConfAltEx_TypeDef *confAltEx);

#endif
