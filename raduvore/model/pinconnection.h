#pragma once

#include "util/printable.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class Module;
class PartPin;
class PinConnectionDto;
class Signal;

// One signal at one location, with the part pin carrying it there or none ("NC").
class PinConnection : public gc, public util::Printable
{
public:
    // From the catalogue: the signal by name in the module, the pin through the module's part.
    PinConnection(Module *module, const PinConnectionDto &dto);
    PinConnection(Signal *signal, PartPin *partPin);
    ~PinConnection() override;

    // Signal name, "@", part pin name or "NC": TX@PC0.
    std::string toString() const override;

    Signal *getSignal() const { return m_signal; }
    // Null when not connected.
    PartPin *getPartPin() const { return m_partPin; }

private:
    Signal *m_signal;
    PartPin *m_partPin;
};

} // namespace chip_config
