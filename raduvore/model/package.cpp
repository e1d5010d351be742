#include "raduvore/model/package.h"

#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#include "package.pb.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <sstream>

namespace chip_config {

Package::Package(const PackageDto &dto) :
    util::HasName(dto.name()), dimensionX(dto.dimensions().x()), dimensionY(dto.dimensions().y())
{
    pins.reserve(size_t(dto.pin_size()));
    firstPinByNumber.reserve(size_t(dto.pin_size()));
    for (const PinDto &pinDto : dto.pin()) {
        Pin *pin = new Pin(this, pinDto);
        firstPinByNumber.emplace_back(pin->getNumber(), int(pins.size()));
        pins.push_back(pin);
    }
    // By number, then position: the first entry of a number is the pin a walk in list order meets first.
    std::sort(firstPinByNumber.begin(), firstPinByNumber.end());
}

Package::~Package() = default;

bool Package::isBga() const { return getName().find("BGA") != std::string::npos; }

Pin *Package::getPin(int number) const
{
    const auto found = std::lower_bound(firstPinByNumber.begin(), firstPinByNumber.end(), number,
                                        [](const std::pair<int, int> &entry, int key) { return entry.first < key; });
    if (found != firstPinByNumber.end() && found->first == number)
        return pins[size_t(found->second)];
    std::ostringstream message;
    message << "No pin numbered " << number << " in [";
    for (const Pin *pin : pins) {
        if (!pin)
            throw util::IllegalStateException("Cannot have NULL pointer here");
        message << pin->getNumber() << ", ";
    }
    message << "]";
    throw util::IllegalArgumentException(message.str());
}

Pin::Pin(Package *package, const PinDto &dto) :
    package(package), number(dto.number()), name(dto.name()),
    location(new Location(dto.location().coord().x(), dto.location().coord().y(), dto.location().dimensions().x(),
                          dto.location().dimensions().y()))
{
    const int type = int(dto.location_type());
    if (type < LEFT || type > BGA)
        throw util::IllegalArgumentException("Did not recognize PinDto_PinLocationType " + std::to_string(type));
    locationType = LocationType(type);
}

Pin::Pin(Package *package, int number, const std::string &name, Location *location, LocationType locationType) :
    package(package), number(number), name(name), location(location), locationType(locationType)
{}

std::string Pin::getId() const { return package->getName() + "@" + std::to_string(number); }

Pin *Pin::fromId(const std::string &id)
{
    const size_t at = id.find('@');
    if (at == std::string::npos)
        throw util::IllegalArgumentException("The argument " + id + " is not a valid ID; does not contain " + "@");
    const std::string packageName = id.substr(0, at);
    const int number = boost::lexical_cast<int>(id.substr(at + 1));
    return Storage::getGlobal()->getPackage(packageName)->getPin(number);
}

} // namespace chip_config
