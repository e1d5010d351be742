/*
 * Turns a merged catalogue message into linked Package and Part objects, finds them by name and
 * keeps one process-wide instance. Both public constructors end in the private one, which builds
 * the packages and then the parts, each through buildFrom so that a failure can be tied to its
 * source file. Registers do not come straight from the message but are added through
 * registerCRegister. Lookups scan their list from the front, so the first match wins. setGlobal
 * has to run before getGlobal.
 */
#include "raduvore/model/storage.h"

#include "raduvore/ccode/cregister.h"
#include "raduvore/model/cataloguefiles.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include "storage.pb.h"

namespace chip_config {

namespace {

// Process-wide instance; static data, so the collector sees it.
Storage *globalStorage = nullptr;

} // namespace

Storage::Storage(const StorageDto &dto) : Storage(dto, nullptr) {}

Storage::Storage(const StorageDto &dto, const CatalogueOrigins &origins) : Storage(dto, &origins) {}

// A null origins means that no file names are known, so build errors pass through unchanged.
Storage::Storage(const StorageDto &dto, const CatalogueOrigins *origins)
{
    // All packages before any part: parts name their package.
    m_packages.reserve(size_t(dto.package_size()));
    for (int i = 0; i < dto.package_size(); ++i) {
        const PackageDto &package = dto.package(i);
        buildFrom(origins ? &origins->packages : nullptr, i, "package " + package.name(),
                  [&] { m_packages.push_back(new Package(package)); });
    }
    m_parts.reserve(size_t(dto.part_size()));
    for (int i = 0; i < dto.part_size(); ++i) {
        const PartDto &part = dto.part(i);
        // The part receives this while the constructor is still running and m_parts is only partly
        // filled. A part that names an unknown package fails inside the lambda, so the error
        // carries the part's file.
        buildFrom(origins ? &origins->parts : nullptr, i, "part " + part.name(),
                  [&] { m_parts.push_back(new Part(this, getPackage(part.package_name()), part)); });
    }
}

void Storage::buildFrom(const std::vector<std::string> *files, int index, const std::string &what,
                        const std::function<void()> &build)
{
    // The list runs parallel to the message entries: entry 3 came from files[3]. Without a list,
    // or with one too short for the index, the build runs with no file name added to its errors.
    if (files == nullptr || size_t(index) >= files->size()) {
        build();
        return;
    }
    try {
        build();
    } catch (const std::exception &e) {
        throw util::IOException("Failed to build the " + what + " of " + (*files)[size_t(index)] + ": " + e.what());
    }
}

Part *Storage::findPart(const std::string &name) const
{
    for (Part *part : m_parts) {
        if (part->getName() == name)
            return part;
    }
    return nullptr;
}

Part *Storage::getPart(const std::string &name) const
{
    Part *part = findPart(name);
    if (!part)
        throw util::IllegalArgumentException("No part by name " + util::displayLatin1Text(name));
    return part;
}

Package *Storage::getPackage(const std::string &name) const
{
    for (Package *package : m_packages) {
        if (package->getName() == name)
            return package;
    }
    throw util::IllegalArgumentException("No package by name " + util::displayLatin1Text(name));
}

CRegister *Storage::findCRegister(const std::string &path) const
{
    for (CRegister *cRegister : m_cRegisters) {
        // Without a block the path text is the name itself: compare it without making a copy.
        const bool match = cRegister->getParent() ? cRegister->getPathText() == path : cRegister->getName() == path;
        if (match)
            return cRegister;
    }
    return nullptr;
}

void Storage::registerCRegister(CRegister *cRegister)
{
    const std::string path = cRegister->getPathText();
    // Checked before the append, so a duplicate path leaves the list unchanged.
    if (findCRegister(path))
        throw util::IllegalArgumentException("We have already registered a CRegister with path " + path);
    m_cRegisters.push_back(cRegister);
}

Storage *Storage::getGlobal()
{
    if (!globalStorage)
        throw util::IllegalStateException("No global Storage has been set");
    return globalStorage;
}

void Storage::setGlobal(Storage *storage)
{
    // Once set, the pointer is not replaced. A null argument leaves it unset, and a later call can
    // still succeed.
    if (globalStorage)
        throw util::IllegalStateException("Global Storage has already been set");
    globalStorage = storage;
}

Storage *loadStorage()
{
    StorageDto merged;
    CatalogueOrigins origins;
    mergeStorageFiles(merged, catalogueFileList(), &origins);
    // A constructor that throws gives the collected memory back before the exception leaves.
    return new Storage(merged, origins);
}

} // namespace chip_config
