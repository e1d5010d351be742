#pragma once

namespace chip_config {

class ChipConfig;

// Converts a project read from a file of an older layout (project class version 0).
class ChipConfigUpgrader
{
public:
    void upgrade(ChipConfig &chipConfig, unsigned int version);

    // Version 0 chose an op-amp output position by the location value; now each position is a signal.
    void upgradeOpampOutputs(ChipConfig &chipConfig);
    // Version 0 gave pins a state without a GPIO signal; switch the pin's GPIO signal on.
    void enableGpioForConfiguredPins(ChipConfig &chipConfig);
};

} // namespace chip_config
