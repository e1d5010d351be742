#pragma once

namespace chip_config {

class AllConnections;
class CCodeContainer;
class ChipConfig;
class PinConfig;

// The GPIO section: every GPIO pin whose effective state is not the default gets its mode written,
// after its DOUT bit where the state or a routed output signal needs it.
class GpioCodeGenerator
{
public:
    CCodeContainer *generate(const ChipConfig *chipConfig, const AllConnections *connections) const;
    CCodeContainer *generatePin(const PinConfig *pinConfig, const AllConnections *connections) const;
};

} // namespace chip_config
