#pragma once

// The few Windows calls the programs make, answered from what this system offers.

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int UINT;

// The ANSI code page of the locale's character set (65001 for UTF-8).
UINT GetACP(void);

// The OEM (console) code page that goes with the ANSI one.
UINT GetOEMCP(void);

#ifdef __cplusplus
}
#endif
