#pragma once

#include "util/gclist.h"
#include "util/hasname.h"

#include <gc/gc_cpp.h>

#include <string>
#include <utility>
#include <vector>

namespace chip_config {

class Module;
class Package;
class PartDto;
class PartPin;
class Pin;
class Storage;

// An orderable chip: its package, its pins as it uses them and its modules sorted by name,
// the synthetic "GPIO" module among them.
class Part : public gc, public util::HasName
{
public:
    Part(Storage *storage, Package *package, const PartDto &dto);
    ~Part() override;

    // The series code ("KP" for UVK32KP200F16), "UNKNOWN" without the "UVK32" prefix.
    std::string getFamily() const;
    // The first part pin of that very pin; throws IllegalArgumentException.
    PartPin *getPartPin(const Pin *pin) const;
    // The first module with that name; throws IllegalArgumentException.
    Module *getModule(const std::string &name) const;

    Package *getPackage() const { return m_package; }
    const util::GcList<Module> &getModules() const { return m_modules; }
    const util::GcList<PartPin> &getPartPins() const { return m_partPins; }

private:
    Package *m_package;
    util::GcList<Module> m_modules;
    util::GcList<PartPin> m_partPins;
    // (package pin, position of its first part pin), sorted by pin.
    std::vector<std::pair<const Pin *, int>, gc_allocator<std::pair<const Pin *, int>>> m_firstPartPinByPin;
};

} // namespace chip_config
