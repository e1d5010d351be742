#pragma once

#include "util/gclist.h"
#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class CBitFieldLiteral;
class ModuleDto;
class Part;
class PinConfiguration;
class Signal;
class Storage;

// A peripheral module of a part: flags, clock source and clock-enable bit, signals and pin
// locations. "GPIO" is the synthetic module offering every port pin as a signal.
class Module : public gc, public util::HasName
{
public:
    // From the catalogue; the part's pins must exist. Registers the clock-enable register in storage.
    Module(Storage *storage, Part *part, const ModuleDto &dto);
    // A bare module: short name = name, has an enable, no clock, signals or locations.
    Module(Part *part, const std::string &name);
    ~Module() override;

    // The synthetic "GPIO" module of a part whose part pins exist.
    static Module *createGpioModule(Part *part);
    // The module a module ID (part name "@" module name) names, through the global Storage.
    static Module *fromId(const std::string &id);

    // The short name, or the name when there is none.
    std::string getShortName() const;
    // The name without one trailing decimal digit: USART1 -> USART.
    std::string getType() const;
    // Clock source "LFA" or "LFB".
    bool isLowEnergy() const;
    // Named "DBG".
    bool isDebug() const;
    // Part name, "@", module name.
    std::string getId() const;

    // The first signal with that name; throws IllegalArgumentException.
    Signal *getSignal(const std::string &name) const;
    // The first location with that value; IllegalStateException without locations,
    // IllegalArgumentException when no location has the value.
    PinConfiguration *getPinConfiguration(int locationValue) const;

    Part *getPart() const { return m_part; }
    bool hasEnable() const { return m_enable; }
    bool isEnabledAtStartup() const { return m_enabledAtStartup; }
    const std::string &getClockSource() const { return m_clockSource; }
    const util::GcList<Signal> &getSignals() const { return m_moduleSignals; }
    const util::GcList<PinConfiguration> &getPinConfigurations() const { return m_pinConfigurations; }
    // Null when the module has no clock-enable bit.
    CBitFieldLiteral *getClockEnableBit() const { return m_clockEnableBit; }

private:
    void buildClockEnableBit(Storage *storage, const std::string &registerPath, const std::string &defineName);

    Part *m_part;
    std::string m_shortName;
    bool m_enable;
    bool m_enabledAtStartup;
    std::string m_clockSource;
    util::GcList<Signal> m_moduleSignals;
    util::GcList<PinConfiguration> m_pinConfigurations;
    CBitFieldLiteral *m_clockEnableBit = nullptr;
};

} // namespace chip_config
