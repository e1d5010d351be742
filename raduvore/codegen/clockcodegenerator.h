#pragma once

#include <string>

namespace chip_config {

class CCodeContainer;
class ChipConfig;

// The clock section: the high-frequency clock (HFXO or HFRCO), then the low-frequency oscillator
// feeding the LFA and LFB branches.
class ClockCodeGenerator
{
public:
    CCodeContainer *generate(const ChipConfig *chipConfig) const;

    static bool isModuleEnabled(const ChipConfig *chipConfig, const char *moduleName);
    static bool usesClockSource(const char *clockSource, const ChipConfig *chipConfig);
    static bool usesLowEnergyClock(const ChipConfig *chipConfig);

private:
    static void addLogicCode(CCodeContainer *section, const ChipConfig *chipConfig, const char *moduleName);
};

} // namespace chip_config
