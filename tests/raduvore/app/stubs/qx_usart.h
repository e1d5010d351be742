/* Test stand-in for the device library's serial module header: what the USART setup code writes.
 * The instances USART0 to USART2 and their routing fields come from qx_part.h. */
#ifndef QX_USART_H
#define QX_USART_H

#include <stdbool.h>
#include <stdint.h>

#ifndef __IO
/* Skipped if an earlier header has defined it. */
#define __IO volatile
#endif

typedef struct
{
    __IO uint32_t ROUTE;
} USART_TypeDef;

/* The value is a position: usartOVS16 is 0 and usartOVS4 is 3. */
typedef enum { usartOVS16, usartOVS8, usartOVS6, usartOVS4 } USART_OVS_TypeDef;

typedef enum {
    /* Counting starts at 1, so the value is the number of data bits less 3: usartDatabits8 is 5
       and usartDatabits16 is 13. A zeroed field matches no entry. */
    usartDatabits4 = 1,
    usartDatabits5,
    usartDatabits6,
    usartDatabits7,
    usartDatabits8,
    usartDatabits9,
    usartDatabits10,
    usartDatabits11,
    usartDatabits12,
    usartDatabits13,
    usartDatabits14,
    usartDatabits15,
    usartDatabits16
} USART_Databits_TypeDef;

typedef enum { usartNoParity, usartEvenParity, usartOddParity } USART_Parity_TypeDef;

typedef enum { usartStopbits0p5, usartStopbits1, usartStopbits1p5, usartStopbits2 } USART_Stopbits_TypeDef;

typedef enum { usartClockMode0, usartClockMode1, usartClockMode2, usartClockMode3 } USART_ClockMode_TypeDef;

typedef enum {
    usartPrsRxCh0,
    usartPrsRxCh1,
    usartPrsRxCh2,
    usartPrsRxCh3,
    usartPrsRxCh4,
    usartPrsRxCh5,
    usartPrsRxCh6,
    usartPrsRxCh7,
    usartPrsRxCh8,
    usartPrsRxCh9,
    usartPrsRxCh10,
    usartPrsRxCh11
} USART_PrsRxCh_TypeDef;

/* The member order is tied to USART_INITASYNC_DEFAULT, which fills the struct by position. */
typedef struct
{
    int enable;
    uint32_t refFreq;
    uint32_t baudrate;
    USART_OVS_TypeDef oversampling;
    USART_Databits_TypeDef databits;
    USART_Parity_TypeDef parity;
    USART_Stopbits_TypeDef stopbits;
    bool mvdis;
    bool prsRxEnable;
    USART_PrsRxCh_TypeDef prsRxCh;
} USART_InitAsync_TypeDef;

/* Has no oversampling, parity or stop bits; master, msbf, clockMode and autoTx appear instead. The
   two descriptors share only their first three members in place. */
typedef struct
{
    int enable;
    uint32_t refFreq;
    uint32_t baudrate;
    USART_Databits_TypeDef databits;
    bool master;
    bool msbf;
    USART_ClockMode_TypeDef clockMode;
    bool prsRxEnable;
    USART_PrsRxCh_TypeDef prsRxCh;
    bool autoTx;
} USART_InitSync_TypeDef;

/* Gives 115200 baud with 8 data bits, no parity and one stop bit. The 0 is refFreq. */
#define USART_INITASYNC_DEFAULT \
    { \
        1, 0, 115200, usartOVS16, usartDatabits8, usartNoParity, usartStopbits1, false, false, usartPrsRxCh0 \
    }

/* Gives 1000000 baud with 8 data bits as master in clock mode 0, with msbf off. The 0 after enable
   is refFreq again. */
#define USART_INITSYNC_DEFAULT \
    { \
        1, 0, 1000000, usartDatabits8, true, false, usartClockMode0, false, usartPrsRxCh0, false \
    }

void USART_InitAsync(USART_TypeDef *usart, const USART_InitAsync_TypeDef *init);
void USART_InitSync(USART_TypeDef *usart, const USART_InitSync_TypeDef *init);

#endif
