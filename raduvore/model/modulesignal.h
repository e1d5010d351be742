#pragma once

#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class Module;
class PinConfigState;
class SignalDto;

// One signal of a module (TX, CH0; for "GPIO" the pin name).
class Signal : public gc, public util::HasName
{
public:
    enum IOType { DIGITAL = 0, ANALOG = 1, SPECIAL = 2 };

    // From the catalogue; throws IllegalArgumentException for an unknown IO type or pin state id.
    Signal(Module *module, const SignalDto &dto);
    // Not enabled by default, not always enabled, default pin state 0.
    Signal(Module *module, const std::string &name, IOType type);
    ~Signal() override;

    // Module short name, "_", signal name: US1_TX.
    std::string getFullName() const;

    Module *getModule() const { return m_module; }
    IOType getType() const { return m_type; }
    bool isEnabledByDefault() const { return m_enabledByDefault; }
    bool isAlwaysEnabled() const { return m_alwaysEnabled; }
    // Never null.
    PinConfigState *getDefaultPinConfigState() const { return m_defaultPinConfigState; }

private:
    Module *m_module;
    IOType m_type;
    bool m_enabledByDefault;
    bool m_alwaysEnabled;
    PinConfigState *m_defaultPinConfigState;
};

} // namespace chip_config
