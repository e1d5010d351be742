/*
 * Assembles a part from its catalogue record and package, and finds its pins and modules. The
 * constructor resolves pin numbers to the package's Pin objects, wraps them in part pins and
 * indexes these by pin address; then it builds the catalogue modules and last the GPIO module,
 * which is derived from the part pins. The package must therefore be complete beforehand.
 */
#include "raduvore/model/part.h"

#include "raduvore/model/module.h"
#include "raduvore/model/package.h"
#include "raduvore/model/partpin.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include "part.pb.h"

#include <algorithm>
#include <functional>

namespace chip_config {

Part::Part(Storage *storage, Package *package, const PartDto &dto) : util::HasName(dto.name()), m_package(package)
{
    // Part pins first: the modules' pin connections look them up.
    m_partPins.reserve(size_t(dto.pin_name_size()));
    m_firstPartPinByPin.reserve(size_t(dto.pin_name_size()));
    for (const PinNameDto &pinName : dto.pin_name()) {
        // A number the package lacks makes getPin() throw, which ends the construction of the
        // part.
        Pin *pin = package->getPin(pinName.pin_number());
        // A package pin may be listed several times, under different names; each listing gets a
        // part pin and an entry here.
        m_firstPartPinByPin.emplace_back(pin, int(m_partPins.size()));
        m_partPins.push_back(new PartPin(this, pin, pinName.pin_name(), pinName.pin_type()));
    }
    // Sorted by pin, then position: the first entry of a pin is its first part pin.
    std::sort(m_firstPartPinByPin.begin(), m_firstPartPinByPin.end(), [](const auto &a, const auto &b) {
        // Pointers to separate objects have no guaranteed order under the plain operator, but
        // std::less defines a total one. getPartPin() has to search with the same order.
        return std::less<const Pin *>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    m_modules.reserve(size_t(dto.module_size()) + 1);
    for (const ModuleDto &module : dto.module())
        m_modules.push_back(new Module(storage, this, module));
    // Added before the sort so that it takes its place by name; the extra element reserved above
    // is for it.
    m_modules.push_back(Module::createGpioModule(this));
    std::sort(m_modules.begin(), m_modules.end(),
              [](const Module *a, const Module *b) { return util::hasNameLessThan(a, b); });
}

Part::~Part() = default;

std::string Part::getFamily() const
{
    static const std::string prefix = "UVK32";
    const std::string &name = getName();
    if (name.compare(0, prefix.size(), prefix) != 0)
        return "UNKNOWN";
    // The search starts behind the prefix, whose own digits would otherwise end it. In
    // UVK32KP200F16 the first digit found is at 7, so the two characters from 5 on remain: KP.
    const size_t digit = name.find_first_of("0123456789", prefix.size());
    if (digit == std::string::npos)
        return name.substr(prefix.size());
    return name.substr(prefix.size(), digit - prefix.size());
}

PartPin *Part::getPartPin(const Pin *pin) const
{
    const auto found = std::lower_bound(m_firstPartPinByPin.begin(), m_firstPartPinByPin.end(), pin,
                                        [](const std::pair<const Pin *, int> &entry, const Pin *key) {
                                            return std::less<const Pin *>()(entry.first, key);
                                        });
    // Pins are matched by address, so a pin of another package fails even if its number is the
    // same.
    if (found == m_firstPartPinByPin.end() || found->first != pin)
        throw util::IllegalArgumentException("No PartPin for Pin " + pin->getId());
    return m_partPins[size_t(found->second)];
}

Module *Part::getModule(const std::string &name) const
{
    for (Module *module : m_modules) {
        if (module->getName() == name)
            return module;
    }
    throw util::IllegalArgumentException("No module by name " + util::displayLatin1Text(name));
}

} // namespace chip_config
