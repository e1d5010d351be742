/*
 * Checks the real built-in catalogue files, both as parsed messages and as the model that
 * loadStorage builds from them. The expected order of parts and packages is worked out from the
 * messages in file order and compared with the model. The last test takes the ids of modules and
 * part pins back to their objects. The fixture changes the process-wide working folder for each
 * test and restores it afterwards.
 */
#include "raduvore/model/cataloguefiles.h"
#include "raduvore/model/module.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/storage.h"
#include "util/fileutil.h"

#include "storage.pb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace chip_config;

namespace {

const char *const builtInFiles[] = {":/binaries/pellow.bin", ":/binaries/brannock.bin", ":/binaries/cardle.bin",
                                    ":/binaries/ferrow.bin"};

StorageDto parse(const char *resource)
{
    StorageDto dto;
    // A failed expectation does not stop the caller, which goes on with whatever was parsed; the
    // resource name in the output tells which file it was.
    EXPECT_TRUE(dto.ParseFromString(util::readFile(QString::fromLatin1(resource)))) << resource;
    return dto;
}

// An empty working folder, so that no override file is picked up.
class BuiltInCatalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_work.path()));
    }
    // Leaves the temporary folder before the destructor of m_work removes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    QTemporaryDir m_work;
    QString m_previous;
};

TEST_F(BuiltInCatalogue, EveryBuiltInFileParsesAndHoldsThePackagesOfItsParts)
{
    std::set<std::string> partNames;
    for (const char *resource : builtInFiles) {
        const StorageDto dto = parse(resource);
        std::set<std::string> packages;
        for (const PackageDto &package : dto.package())
            packages.insert(package.name());
        for (const PartDto &part : dto.part()) {
            // rfind with start 0 can match only at the beginning, so 0 means that the name has
            // this prefix.
            EXPECT_EQ(part.name().rfind("UVK32", 0), 0u) << part.name();
            // The set is filled anew for each file, so a package found only in another file does
            // not count.
            EXPECT_EQ(packages.count(part.package_name()), 1u) << part.name() << " in " << resource;
            // Each part name in one file only.
            EXPECT_TRUE(partNames.insert(part.name()).second) << part.name();
        }
    }
}

TEST_F(BuiltInCatalogue, LoadStorageMergesInFileOrder)
{
    Storage *storage = loadStorage();
    ASSERT_NE(storage, nullptr);
    std::vector<std::string> expectedParts;
    std::vector<std::string> expectedPackages;
    std::set<std::string> seenPackages;
    for (const char *resource : builtInFiles) {
        const StorageDto dto = parse(resource);
        for (const PartDto &part : dto.part())
            expectedParts.push_back(part.name());
        for (const PackageDto &package : dto.package()) {
            // insert reports true only for a new name, so a package repeated in a later file keeps
            // its first position.
            if (seenPackages.insert(package.name()).second)
                expectedPackages.push_back(package.name());
        }
    }
    std::vector<std::string> parts;
    for (const Part *part : storage->getParts())
        parts.push_back(part->getName());
    std::vector<std::string> packages;
    for (const Package *package : storage->getPackages())
        packages.push_back(package->getName());
    EXPECT_EQ(parts, expectedParts);
    EXPECT_EQ(packages, expectedPackages);
}

TEST_F(BuiltInCatalogue, IdsResolveBothWaysOverTheWholeCatalogue)
{
    Storage *storage = loadStorage();
    // The pointers compared below belong to this storage, so the ids have to be looked up in it
    // and not in one made global earlier.
    Storage::setGlobal(storage);
    for (Part *part : storage->getParts()) {
        for (Module *module : part->getModules())
            ASSERT_EQ(Module::fromId(module->getId()), module) << module->getId();
        for (PartPin *pin : part->getPartPins()) {
            // Repeated part pins of one package pin resolve to the first.
            ASSERT_EQ(PartPin::fromId(pin->getId())->getPin(), pin->getPin()) << pin->getId();
        }
    }
}

} // namespace
