/*
 * Describes a package pin as one part uses it, and derives from the pin's name whether it is a
 * GPIO pin, with its port and index. These three values drive partPinLessThan(), which puts GPIO
 * pins in port order ahead of the rest. IDs chain the part name to the pin's own ID, and fromId()
 * undoes this through the global Storage.
 */
#include "raduvore/model/partpin.h"

#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include <boost/lexical_cast.hpp>

namespace chip_config {

namespace {

// A port has 16 pins; other indexes would later shift masks out of range.
constexpr int pinsPerPort = 16;

} // namespace

PartPin::PartPin(Part *part, Pin *pin, const std::string &name, const std::string &type) :
    util::HasName(name), m_part(part), m_pin(pin), m_type(type)
{
    // Port pins are named "P", the port letter and the index ("PA0"), or "PAD_IO_" and the same.
    std::string remainder;
    // Tested first because "PAD_IO_" itself begins with "P". Both PC12 and PAD_IO_C12 leave C12.
    if (name.compare(0, 7, "PAD_IO_") == 0)
        remainder = name.substr(7);
    else if (name.compare(0, 1, "P") == 0)
        remainder = name.substr(1);
    if (remainder.size() >= 2 && remainder[0] >= 'A' && remainder[0] <= 'Z') {
        int index = -1;
        // The whole rest must be a number from 0 to 15. PC12 gives port 2 and index 12, while PA16
        // is out of range and PAVDD has no number, so neither becomes a GPIO pin.
        if (boost::conversion::try_lexical_convert(remainder.substr(1), index) && index >= 0 && index < pinsPerPort) {
            m_port = remainder[0] - 'A';
            m_pinIndex = index;
            m_gpio = true;
        }
    }
    // The packages are compared by address. The part must have its package set by now, although it
    // is still under construction when it creates its pins.
    if (part->getPackage() != pin->getPackage()) {
        throw util::IllegalArgumentException("The pin (" + pin->getId() +
                                             ") has to belong to the package of the part (" +
                                             part->getPackage()->getName());
    }
}

PartPin::~PartPin() = default;

std::string PartPin::getShortType() const
{
    // Two types have a shorter form; others are returned unchanged.
    if (m_type == "DECOUPLE")
        return "DEC";
    if (m_type == "RESETn")
        return "RSTn";
    return m_type;
}

std::string PartPin::getId() const { return m_part->getName() + "@" + m_pin->getId(); }

PartPin *PartPin::fromId(const std::string &id)
{
    // The ID has the form part@package@number. Splitting at the first "@" leaves package@number,
    // which is what Pin::fromId() expects.
    const size_t at = id.find('@');
    if (at == std::string::npos)
        throw util::IllegalArgumentException("The argument " + util::displayLatin1Text(id) +
                                             " is not a valid ID; does not contain " + "@");
    Part *part = Storage::getGlobal()->getPart(id.substr(0, at));
    Pin *pin = Pin::fromId(id.substr(at + 1));
    // Throws when the pin exists but this part does not list it, for example because it belongs to
    // another package.
    return part->getPartPin(pin);
}

// Equal pins yield false in both directions, as std::sort requires. Port and index are compared
// for GPIO pins, names for the others.
bool partPinLessThan(const PartPin *a, const PartPin *b)
{
    if (a->isGpio() != b->isGpio())
        return a->isGpio();
    if (a->isGpio()) {
        if (a->getPort() != b->getPort())
            return a->getPort() < b->getPort();
        return a->getPinIndex() < b->getPinIndex();
    }
    return util::hasNameLessThan(a, b);
}

} // namespace chip_config
