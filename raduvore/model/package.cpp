/*
 * Turns catalogue records into packages with their pins and finds a pin by number or by ID. Each
 * package keeps its pins in catalogue order and, beside them, an index sorted by pin number that
 * getPin() searches in binary fashion. The index stores positions in the pin list, so the two must
 * be changed together.
 */
#include "raduvore/model/package.h"

#include "raduvore/model/storage.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include "package.pb.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <sstream>

namespace chip_config {

Package::Package(const PackageDto &dto) :
    util::HasName(dto.name()), m_dimensionX(dto.dimensions().x()), m_dimensionY(dto.dimensions().y())
{
    m_pins.reserve(size_t(dto.pin_size()));
    m_firstPinByNumber.reserve(size_t(dto.pin_size()));
    for (const PinDto &pinDto : dto.pin()) {
        Pin *pin = new Pin(this, pinDto);
        // The size is taken before the push, so it is the position the new pin gets. Pins numbered
        // 5, 3, 5 give (5,0), (3,1), (5,2), sorted as (3,1), (5,0), (5,2), and getPin(5) returns
        // the pin at position 0.
        m_firstPinByNumber.emplace_back(pin->getNumber(), int(m_pins.size()));
        m_pins.push_back(pin);
    }
    // By number, then position: the first entry of a number is the pin a walk in list order meets first.
    std::sort(m_firstPinByNumber.begin(), m_firstPinByNumber.end());
}

Package::~Package() = default;

bool Package::isBga() const { return getName().find("BGA") != std::string::npos; }

Pin *Package::getPin(int number) const
{
    // Compares numbers alone, so the search stops at the first entry of a number, which has the
    // lowest position. It stops at the next higher number or the end when there is none, hence the
    // check below.
    const auto found = std::lower_bound(m_firstPinByNumber.begin(), m_firstPinByNumber.end(), number,
                                        [](const std::pair<int, int> &entry, int key) { return entry.first < key; });
    if (found != m_firstPinByNumber.end() && found->first == number)
        return m_pins[size_t(found->second)];
    // Reached when no pin matches; the numbers are listed in catalogue order.
    std::ostringstream message;
    message << "No pin numbered " << number << " in [";
    for (const Pin *pin : m_pins) {
        if (!pin)
            throw util::IllegalStateException("Cannot have NULL pointer here");
        message << pin->getNumber() << ", ";
    }
    message << "]";
    throw util::IllegalArgumentException(message.str());
}

Pin::Pin(Package *package, const PinDto &dto) :
    m_package(package), m_number(dto.number()), m_name(dto.name()),
    m_location(new Location(dto.location().coord().x(), dto.location().coord().y(), dto.location().dimensions().x(),
                            dto.location().dimensions().y()))
{
    const int type = int(dto.location_type());
    // The record's number is checked against the enum's bounds before the cast, so m_locationType
    // holds one of the five enumerators.
    if (type < LEFT || type > BGA)
        throw util::IllegalArgumentException("Did not recognize PinDto_PinLocationType " + std::to_string(type));
    m_locationType = LocationType(type);
}

Pin::Pin(Package *package, int number, const std::string &name, Location *location, LocationType locationType) :
    m_package(package), m_number(number), m_name(name), m_location(location), m_locationType(locationType)
{}

std::string Pin::getId() const { return m_package->getName() + "@" + std::to_string(m_number); }

// Reverses getId(): "QFN32@5" is split into the package QFN32 and pin number 5.
Pin *Pin::fromId(const std::string &id)
{
    const size_t at = id.find('@');
    if (at == std::string::npos)
        throw util::IllegalArgumentException("The argument " + util::displayLatin1Text(id) +
                                             " is not a valid ID; does not contain " + "@");
    const std::string packageName = id.substr(0, at);
    // Throws boost::bad_lexical_cast, not IllegalArgumentException, when the text after "@" is not
    // entirely an integer, such as "5x" or nothing.
    const int number = boost::lexical_cast<int>(id.substr(at + 1));
    return Storage::getGlobal()->getPackage(packageName)->getPin(number);
}

} // namespace chip_config
