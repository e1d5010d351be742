#pragma once

#include "util/gclist.h"

#include <gc/gc_cpp.h>

#include <functional>
#include <string>
#include <vector>

namespace chip_config {

class CRegister;
class Package;
class Part;
class StorageDto;
struct CatalogueOrigins;

// The chip catalogue: all packages, all parts and the shared registers of the clock-enable bits.
// Built once at start-up and installed as the process-wide instance.
class Storage : public gc
{
public:
    explicit Storage(const StorageDto &dto);
    // The same; a failure to build a part or package names the file it came from (an IOException).
    Storage(const StorageDto &dto, const CatalogueOrigins &origins);

    const util::GcList<Part> &getParts() const { return m_parts; }
    const util::GcList<Package> &getPackages() const { return m_packages; }
    const util::GcList<CRegister> &getCRegisters() const { return m_cRegisters; }

    // The first part with that name; throws IllegalArgumentException.
    Part *getPart(const std::string &name) const;
    // The first part with that name, or null.
    Part *findPart(const std::string &name) const;
    // The first package with that name; throws IllegalArgumentException.
    Package *getPackage(const std::string &name) const;
    // The first register whose access path text is path, or null.
    CRegister *findCRegister(const std::string &path) const;
    // Throws IllegalArgumentException when a register with that path is registered.
    void registerCRegister(CRegister *cRegister);

    // Throws IllegalStateException when none is set.
    static Storage *getGlobal();
    // Throws IllegalStateException when one is set already.
    static void setGlobal(Storage *storage);

private:
    Storage(const StorageDto &dto, const CatalogueOrigins *origins);
    // Runs build; with the files given, a failure names the file of the index-th entry.
    static void buildFrom(const std::vector<std::string> *files, int index, const std::string &what,
                          const std::function<void()> &build);

    util::GcList<Package> m_packages;
    util::GcList<Part> m_parts;
    util::GcList<CRegister> m_cRegisters;
};

// Builds the catalogue from the catalogue files (built-in and override files, merged by name).
Storage *loadStorage();

} // namespace chip_config
