// Description of one simulated target: its identity, memories, timing and what the
// application in its flash does at reset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct SimTargetConfig
{
    // Device information.
    uint8_t family = 71;
    uint16_t partNumber = 890;
    uint8_t productionRevision = 16;
    uint32_t flashKb = 128;
    uint32_t ramKb = 16;
    uint8_t revisionMajor = 1;
    uint8_t revisionMinor = 2;
    uint64_t uniqueId = 0x0123456789ABCDEFull;
    // Overrides of the memory-size word and of the four peripheral id words of the ROM table
    // (otherwise built from the sizes and the revision).
    std::optional<uint32_t> memorySizesWord;
    std::optional<std::array<uint32_t, 4>> peripheralIds;

    // Flash controller. Time is counted in ticks; the core runs one instruction per tick.
    uint16_t unlockCode = 0x1B71;
    uint32_t wordWriteTicks = 24;
    uint32_t pageEraseTicks = 4000;
    // The next programmed word fails with the controller's word time-out.
    bool injectWordTimeout = false;

    // Host side: time that passes per probe-library call, and how many instructions the
    // core executes in it when running (a small number slows the loader against the host).
    uint32_t ticksPerProbeCall = 2000;
    uint32_t instructionsPerProbeCall = 2000;

    // Watchdog period in running ticks.
    uint64_t watchdogPeriodTicks = 1ull << 26;
    // What the application in flash leaves in the watchdog control and RAM power-down
    // registers right after a reset (applied while flash page 0 holds an application).
    uint32_t applicationWatchdogCtrl = 0;
    uint32_t applicationRamPowerDown = 0;

    // Development kit's NOR flash on external bus bank 3 (CFI, 16-bit).
    bool norPresent = false;
    uint32_t norSizeBytes = 4u << 20;
    uint32_t norSectorBytes = 64u << 10;
    uint32_t norWriteBufferBytes = 64;
    uint32_t norProgramTicks = 40;
    uint32_t norSectorEraseTicks = 20000;
    uint16_t boardNumber = 0x5121;

    // Display controller of the external bus (families 72, 74 and 75 only): what the program on the
    // target leaves in its TFT control, frame base, stride and size registers after every reset. With
    // direct drive on, the frame buffer they describe holds the test pattern of simdisplay.h.
    uint32_t tftControl = 0;
    uint32_t tftFrameBase = 0;
    uint32_t tftStride = 0;
    uint32_t tftSize = 0;
    bool hasDisplayController() const { return family == 72 || family == 74 || family == 75; }

    // Page size of the main flash, as the device derives it from family and revision.
    uint32_t pageSize() const
    {
        if (family == 72 || family == 74 || family == 75)
            return (productionRevision >= 13 && flashKb >= 512) ? 4096 : 2048;
        return 512;
    }
    bool doubleWordWrites() const { return pageSize() == 4096; }
    uint32_t flashBytes() const { return flashKb * 1024u; }
    uint32_t ramBytes() const { return ramKb * 1024u; }
};
