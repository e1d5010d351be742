// Override files in the working folder against the real built-in catalogue.

#include "raduvore/model/cataloguefiles.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "storage.pb.h"
#include "util/exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chip_config;

namespace {

// The ":/binaries/" prefix reads the copy compiled into the program, so a file of the same name in
// the working folder does not change what a test gets here. A failed open or parse is recorded as
// a test failure but does not stop the test.
StorageDto builtinFile(const char *name)
{
    QFile file(QStringLiteral(":/binaries/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    StorageDto dto;
    EXPECT_TRUE(dto.ParseFromArray(bytes.constData(), bytes.size()));
    return dto;
}

// The result refers into dto, so the message must outlive it. A missing name throws, which fails
// the running test, rather than returning an empty package.
const PackageDto &packageOf(const StorageDto &dto, const std::string &name)
{
    for (const PackageDto &package : dto.package()) {
        if (package.name() == name)
            return package;
    }
    throw std::runtime_error("no package " + name);
}

// The result refers into dto, as with packageOf, so callers copy the part before they edit it or
// let the message go.
const PartDto &firstPartIn(const StorageDto &dto, const std::string &packageName)
{
    for (const PartDto &part : dto.part()) {
        if (part.package_name() == packageName)
            return part;
    }
    throw std::runtime_error("no part in " + packageName);
}

// Runs each test with a fresh temporary folder as the current directory. The catalogue functions
// are given no path, so this is how the files a test writes come to be found.
class CatalogueOverride : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_work.path()));
    }
    // Leaves the temporary folder before m_work is destroyed and deletes it, because some
    // platforms refuse to remove the current directory.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // A failed ASSERT here only returns from write(), not from the calling test. The file is
    // closed when it goes out of scope, so its bytes are flushed before a later merge reads them.
    void write(const char *name, const StorageDto &dto)
    {
        QFile file(QDir(m_work.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = dto.SerializeAsString();
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    // Lists the files anew on each call, so overrides have to be written first. The result is the
    // merged message only; no Storage is built from it.
    StorageDto merged()
    {
        StorageDto dto;
        mergeStorageFiles(dto, catalogueFileList());
        return dto;
    }

    QTemporaryDir m_work;
    QString m_previous;
};

} // namespace

// This is the baseline for the other tests: 226 parts and nine packages, the packages compared in
// order as well as by name.
TEST_F(CatalogueOverride, BuiltInFilesAloneMergeToTheWholeFamily)
{
    const StorageDto dto = merged();
    EXPECT_EQ(dto.part_size(), 226);
    std::vector<std::string> packages;
    for (const PackageDto &package : dto.package())
        packages.push_back(package.name());
    EXPECT_EQ(packages, (std::vector<std::string>{"QFN32", "BGA112", "LQFP64", "LQFP48", "LQFP100", "QFN64", "BGA120",
                                                  "QFN24", "BGA48"}));
}

TEST_F(CatalogueOverride, StorageFileAddsAPartAndWinsWithItsPackage)
{
    const StorageDto pellow = builtinFile("pellow.bin");
    StorageDto extra;
    PartDto part = firstPartIn(pellow, "QFN64");
    part.set_name("UVK32KP999F64");
    *extra.add_part() = part;
    PackageDto qfn64 = packageOf(pellow, "QFN64");
    // The changed width marks this copy, so the test can tell which QFN64 won the merge.
    qfn64.mutable_dimensions()->set_x(9100);
    *extra.add_package() = qfn64;
    write("storage.bin", extra);

    const StorageDto dto = merged();
    // The extra part is added to the 226 built-in ones. This has to be an ASSERT because the next
    // line indexes the list.
    ASSERT_EQ(dto.part_size(), 227);
    EXPECT_EQ(dto.part(0).name(), "UVK32KP999F64");

    Storage storage(dto);
    ASSERT_EQ(storage.getParts().size(), 227u);
    // Built-in parts must share this very Package object, so the overridden width reaches them too
    // and not just the added part.
    Package *outline = storage.getPackage("QFN64");
    EXPECT_EQ(outline->getDimensionX(), 9100);
    int inQfn64 = 0;
    for (Part *p : storage.getParts()) {
        if (p->getPackage()->getName() == "QFN64") {
            EXPECT_EQ(p->getPackage(), outline) << p->getName();
            ++inQfn64;
        }
    }
    // One match would be the added part alone; more than one proves that built-in parts were
    // compared as well.
    EXPECT_GT(inQfn64, 1);
}

TEST_F(CatalogueOverride, CardleFileReplacesTheWholeBuiltInFile)
{
    StorageDto cardle;
    // The temporary message lives until the end of this statement, which is long enough for the
    // part to be copied out of it.
    PartDto part = firstPartIn(builtinFile("pellow.bin"), "QFN64");
    part.set_name("UVK32CP999F64");
    *cardle.add_part() = part;
    write("cardle.bin", cardle);

    const StorageDto dto = merged();
    // The one written part takes the place of 35 built-in ones: 226 - 35 + 1 = 192. QFN24 and
    // BGA48 go with them, which leaves 9 - 2 = 7 packages.
    EXPECT_EQ(dto.part_size(), 192);
    EXPECT_EQ(dto.package_size(), 7);
    for (const PackageDto &package : dto.package()) {
        EXPECT_NE(package.name(), "QFN24");
        EXPECT_NE(package.name(), "BGA48");
    }
    Storage storage(dto);
    // The written file holds no package, so the part's QFN64 has to come from another file of the
    // merge.
    EXPECT_EQ(storage.getPart("UVK32CP999F64")->getPackage()->getName(), "QFN64");
}

// An override file that parses but whose content does not hold together: the error names the file,
// the part, and what is wrong with it.
TEST_F(CatalogueOverride, InconsistentFileIsNamedInTheError)
{
    StorageDto file;
    PartDto part = firstPartIn(builtinFile("pellow.bin"), "QFN64");
    part.set_name("UVK32KP999F64");
    // The fourth pin name now points at pin 70, which a package with pins 0 to 64 lacks. The
    // message still parses, so the error can only arise when the part is built.
    part.mutable_pin_name(3)->set_pin_number(70);
    *file.add_part() = part;
    *file.add_package() = packageOf(builtinFile("pellow.bin"), "QFN64");
    write("pellow.bin", file);
    try {
        // merged() would not do here, since it stops before parts are built. An exception of
        // another type passes the handler below and fails the test as well.
        loadStorage();
        ADD_FAILURE() << "no error";
    } catch (const util::IOException &e) {
        EXPECT_EQ(std::string(e.what()),
                  "IOException: Failed to build the part UVK32KP999F64 of pellow.bin: IllegalArgumentException: No pin "
                  "numbered 70 in [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
                  "24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, "
                  "49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 0, ]");
    }
}
