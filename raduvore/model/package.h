#pragma once

#include "util/gclist.h"
#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>
#include <utility>
#include <vector>

namespace chip_config {

class PackageDto;
class PinDto;
class Pin;

// The drawing rectangle of a pin: the corner with the smallest coordinates and the size.
struct Location : public gc
{
    Location(double x, double y, double width, double height) :
        coordX(x), coordY(y), dimensionX(width), dimensionY(height)
    {}

    double coordX;
    double coordY;
    double dimensionX;
    double dimensionY;
};

// A package outline with its numbered pins. Built once with the catalogue, never changed.
class Package : public gc, public util::HasName
{
public:
    explicit Package(const PackageDto &dto);
    ~Package() override;

    // True when the name holds "BGA" (upper case).
    bool isBga() const;
    // The first pin with that number; throws IllegalArgumentException listing all numbers.
    Pin *getPin(int number) const;

    const util::GcList<Pin> &getPins() const { return m_pins; }
    double getDimensionX() const { return m_dimensionX; }
    double getDimensionY() const { return m_dimensionY; }

private:
    double m_dimensionX;
    double m_dimensionY;
    util::GcList<Pin> m_pins;
    // (pin number, position of its first pin in pins), sorted by number.
    std::vector<std::pair<int, int>, gc_allocator<std::pair<int, int>>> m_firstPinByNumber;
};

// One lead, pad or ball of a package.
class Pin : public gc
{
public:
    enum LocationType { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3, BGA = 4 };

    // Throws IllegalArgumentException for a location type outside 0 to 4.
    Pin(Package *package, const PinDto &dto);
    Pin(Package *package, int number, const std::string &name, Location *location, LocationType locationType);

    // Package name, "@", number in decimal.
    std::string getId() const;
    // The pin a pin ID names, through the global Storage.
    static Pin *fromId(const std::string &id);

    Package *getPackage() const { return m_package; }
    int getNumber() const { return m_number; }
    const std::string &getName() const { return m_name; }
    Location *getLocation() const { return m_location; }
    LocationType getLocationType() const { return m_locationType; }

private:
    Package *m_package;
    int m_number;
    std::string m_name;
    Location *m_location;
    LocationType m_locationType;
};

} // namespace chip_config
