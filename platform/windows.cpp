#include "platform/windows.h"

#include "platform/codepages.h"

// Both calls are C functions: nothing may leave them as an exception. Should the locale lookup
// fail for want of memory, the answer is the C locale's.

UINT GetACP(void)
{
    try {
        return platform::currentCodePages().ansi;
    } catch (...) {
        return platform::cLocaleCodePages.ansi;
    }
}

UINT GetOEMCP(void)
{
    try {
        return platform::currentCodePages().oem;
    } catch (...) {
        return platform::cLocaleCodePages.oem;
    }
}
