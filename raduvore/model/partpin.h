#pragma once

#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class Part;
class Pin;

// A package pin as one part uses it: the part's name for it, its type and, for port pins,
// the port (0 for A) and the index within the port.
class PartPin : public util::HasName, public gc
{
public:
    // Throws IllegalArgumentException when the pin is not of the part's package.
    PartPin(Part *part, Pin *pin, const std::string &name, const std::string &type);
    ~PartPin() override;

    // "DEC" for DECOUPLE, "RSTn" for RESETn, otherwise the type.
    std::string getShortType() const;
    // Part name, "@", pin ID.
    std::string getId() const;
    // The part pin a part-pin ID names, through the global Storage.
    static PartPin *fromId(const std::string &id);

    Part *getPart() const { return m_part; }
    Pin *getPin() const { return m_pin; }
    const std::string &getType() const { return m_type; }
    bool isGpio() const { return m_gpio; }
    int getPort() const { return m_port; }
    int getPinIndex() const { return m_pinIndex; }

private:
    Part *m_part;
    Pin *m_pin;
    std::string m_type;
    bool m_gpio = false;
    int m_port = 0;
    int m_pinIndex = 0;
};

// GPIO pins first, by port then index; the others by name.
bool partPinLessThan(const PartPin *a, const PartPin *b);

} // namespace chip_config
