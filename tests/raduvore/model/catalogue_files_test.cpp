/*
 * Checks how the catalogue files are merged into one StorageDto and then built into a Storage.
 * Each test starts with four small built-in files in a temporary working folder, adds override
 * files or damages something, and looks at the merged names or at the error text. Files are read
 * in list order and the first entry of a name wins, so storage.bin, at the head of the list, beats
 * the others. The relative names depend on the working folder, which the fixture sets and
 * restores.
 */
#include "catalogue_fixture.h"

#include "raduvore/model/cataloguefiles.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace chip_config;
namespace fx = catalogue_fixture;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList debugLines;

void collectDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Messages of other types are dropped while this handler is installed.
    if (type == QtDebugMsg)
        debugLines << message;
}

PartDto namedPart(const std::string &name, const std::string &packageName)
{
    // Two pins per part are the normal case; a test that needs to recognise its own part changes
    // their number.
    return fx::part(name, packageName, {"PA0", "PA1"});
}

PackageDto sizedPackage(const std::string &name, double size)
{
    // The X dimension serves as a mark: when two files hold a package of the same name, it tells
    // which one was kept.
    PackageDto package = fx::package(name, 2);
    package.mutable_dimensions()->set_x(size);
    return package;
}

std::vector<std::string> partNames(const StorageDto &storage)
{
    std::vector<std::string> names;
    for (const PartDto &part : storage.part())
        names.push_back(part.name());
    return names;
}

std::vector<std::string> packageNames(const StorageDto &storage)
{
    std::vector<std::string> names;
    for (const PackageDto &package : storage.package())
        names.push_back(package.name());
    return names;
}

// The working folder is a temporary folder; stand-ins of the four built-in files lie in its
// sub-folder "builtin", named by path so that same-named files of the working folder override them.
class CatalogueFiles : public testing::Test
{
protected:
    // The four files overlap on purpose: QFN64 is in pellow and brannock, QFN32 in pellow and
    // cardle, BGA120 in brannock and ferrow. Only the two BGA120 differ in size, 7000 against
    // 7777.
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_work.path()));
        ASSERT_TRUE(QDir(m_work.path()).mkdir("builtin"));

        StorageDto pellow;
        *pellow.add_part() = namedPart("UVK32KP100F32", "QFN32");
        *pellow.add_part() = namedPart("UVK32KP200F16", "QFN32");
        *pellow.add_package() = sizedPackage("QFN32", 6000);
        *pellow.add_package() = sizedPackage("QFN64", 9000);
        writeBuiltin("pellow.bin", pellow);

        StorageDto brannock;
        *brannock.add_part() = namedPart("UVK32BP100F64", "BGA120");
        *brannock.add_package() = sizedPackage("QFN64", 9000);
        *brannock.add_package() = sizedPackage("BGA120", 7000);
        writeBuiltin("brannock.bin", brannock);

        StorageDto cardle;
        *cardle.add_part() = namedPart("UVK32CP100F8", "QFN24");
        *cardle.add_part() = namedPart("UVK32CP200F8", "BGA48");
        *cardle.add_package() = sizedPackage("QFN24", 5000);
        *cardle.add_package() = sizedPackage("BGA48", 4000);
        *cardle.add_package() = sizedPackage("QFN32", 6000);
        writeBuiltin("cardle.bin", cardle);

        StorageDto ferrow;
        *ferrow.add_part() = namedPart("UVK32FP100F64", "BGA120");
        // Same name as brannock's outline, another body: the earlier file wins.
        *ferrow.add_package() = sizedPackage("BGA120", 7777);
        writeBuiltin("ferrow.bin", ferrow);
    }

    void TearDown() override { QDir::setCurrent(m_previous); }

    void writeBuiltin(const QString &name, const StorageDto &dto) const
    {
        fx::writeDto(m_work.filePath("builtin/" + name), dto);
    }

    // Takes raw bytes, so that a test can also write content that is no valid message. The file is
    // closed when the function returns, so a merge that follows sees all of it.
    void writeOverride(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_work.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QStringList entries() const
    {
        // Same order as the real list. storage.bin may be absent, as in the tests that never write
        // it, while a built-in entry has to exist or be overridden.
        return {"storage.bin", m_work.filePath("builtin/pellow.bin"), m_work.filePath("builtin/brannock.bin"),
                m_work.filePath("builtin/cardle.bin"), m_work.filePath("builtin/ferrow.bin")};
    }

    StorageDto merged() const
    {
        StorageDto storage;
        mergeStorageFiles(storage, entries());
        return storage;
    }

    std::string mergeError() const
    {
        // Only an IOException counts as an answer; another exception passes through and fails the
        // test. The text returned when nothing is thrown matches no expected message.
        try {
            merged();
        } catch (const util::IOException &e) {
            return e.what();
        }
        return "<nothing thrown>";
    }

    // The result refers into storage, so it must not outlive the message passed in. An unknown
    // name throws, as there is no entry to refer to.
    static const PackageDto &packageNamed(const StorageDto &storage, const std::string &name)
    {
        for (const PackageDto &package : storage.package()) {
            if (package.name() == name)
                return package;
        }
        throw std::runtime_error("no package " + name);
    }

    QTemporaryDir m_work;
    QString m_previous;
};

TEST_F(CatalogueFiles, ListIsStorageBinThenTheFourBuiltInFiles)
{
    EXPECT_EQ(catalogueFileList(), (QStringList{"storage.bin", ":/binaries/pellow.bin", ":/binaries/brannock.bin",
                                                ":/binaries/cardle.bin", ":/binaries/ferrow.bin"}));
}

TEST_F(CatalogueFiles, BuiltInFilesAloneInFileOrderFirstNameWins)
{
    const StorageDto storage = merged();
    EXPECT_EQ(partNames(storage), (std::vector<std::string>{"UVK32KP100F32", "UVK32KP200F16", "UVK32BP100F64",
                                                            "UVK32CP100F8", "UVK32CP200F8", "UVK32FP100F64"}));
    // pellow gives QFN32 and QFN64, brannock adds BGA120, cardle adds QFN24 and BGA48, and ferrow
    // adds nothing new.
    EXPECT_EQ(packageNames(storage), (std::vector<std::string>{"QFN32", "QFN64", "BGA120", "QFN24", "BGA48"}));
    EXPECT_EQ(packageNamed(storage, "BGA120").dimensions().x(), 7000);
    // Kept entries are whole, with their pins.
    EXPECT_EQ(storage.part(0).pin_name_size(), 2);
    EXPECT_EQ(packageNamed(storage, "QFN24").pin_size(), 2);
}

TEST_F(CatalogueFiles, StorageBinPartWinsOverBuiltInPart)
{
    StorageDto override;
    PartDto part = namedPart("UVK32CP100F8", "QFN32");
    // The third pin name, a copy of the first, marks this part: the built-in one has two.
    part.add_pin_name()->CopyFrom(part.pin_name(0));
    *override.add_part() = part;
    fx::writeDto(m_work.filePath("storage.bin"), override);
    const StorageDto storage = merged();
    // One part from storage.bin and the five built-in parts of other names. The overriding part
    // also moves to the front, since its file is read first.
    ASSERT_EQ(storage.part_size(), 6);
    EXPECT_EQ(storage.part(0).name(), "UVK32CP100F8");
    EXPECT_EQ(storage.part(0).package_name(), "QFN32");
    EXPECT_EQ(storage.part(0).pin_name_size(), 3);
    const std::vector<std::string> names = partNames(storage);
    EXPECT_EQ(std::count(names.begin(), names.end(), "UVK32CP100F8"), 1);
}

TEST_F(CatalogueFiles, StorageBinNewPartAndPackage)
{
    StorageDto override;
    *override.add_part() = namedPart("UVK32XP100F1", "QFN64");
    *override.add_package() = sizedPackage("QFN64", 1234);
    fx::writeDto(m_work.filePath("storage.bin"), override);
    const StorageDto storage = merged();
    EXPECT_EQ(storage.part_size(), 7);
    EXPECT_EQ(storage.part(0).name(), "UVK32XP100F1");
    // QFN64 now comes first with the size from storage.bin, and both built-in copies of it are
    // skipped.
    EXPECT_EQ(packageNames(storage), (std::vector<std::string>{"QFN64", "QFN32", "BGA120", "QFN24", "BGA48"}));
    EXPECT_EQ(packageNamed(storage, "QFN64").dimensions().x(), 1234);
}

TEST_F(CatalogueFiles, EmptyStorageBinChangesNothing)
{
    // A file of zero bytes is a valid message without fields, so it parses and adds nothing.
    writeOverride("storage.bin", QByteArray());
    const StorageDto storage = merged();
    EXPECT_EQ(storage.part_size(), 6);
    EXPECT_EQ(storage.package_size(), 5);
}

TEST_F(CatalogueFiles, TruncatedStorageBinFailsToParse)
{
    // The single byte is the tag of field 1, whose length and content never follow.
    writeOverride("storage.bin", QByteArray("\x0a", 1));
    EXPECT_EQ(mergeError(), "IOException: Failed to parse storage.bin");
}

TEST_F(CatalogueFiles, MissingRequiredFieldFailsTheWholeFile)
{
    StorageDto override;
    PartDto *part = override.add_part();
    part->set_name("UVK32XP100F1");
    // package_name is not set, and the partial serializer writes the part all the same.
    std::string bytes = override.SerializePartialAsString();
    writeOverride("storage.bin", QByteArray(bytes.data(), int(bytes.size())));
    EXPECT_EQ(mergeError(), "IOException: Failed to parse storage.bin");
}

TEST_F(CatalogueFiles, OverrideOfBuiltInFileReplacesItWhole)
{
    StorageDto override;
    *override.add_part() = namedPart("UVK32CP999F8", "QFN64");
    fx::writeDto(m_work.filePath("cardle.bin"), override);
    // The list is shared by the whole process, so lines from an earlier capture must go first.
    debugLines.clear();
    // The read messages are debug output of this category and reach the handler only while the
    // category is enabled.
    QLoggingCategory::setFilterRules(QStringLiteral("zk.file.debug=true"));
    const QtMessageHandler previousHandler = qInstallMessageHandler(collectDebugLines);
    const StorageDto storage = merged();
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    // The override is read by its base name in the working folder.
    EXPECT_EQ(debugLines,
              (QStringList{"Read file \"" + m_work.filePath("builtin/pellow.bin") + "\"",
                           "Read file \"" + m_work.filePath("builtin/brannock.bin") + "\"", "Read file \"cardle.bin\"",
                           "Read file \"" + m_work.filePath("builtin/ferrow.bin") + "\""}));
    EXPECT_EQ(partNames(storage), (std::vector<std::string>{"UVK32KP100F32", "UVK32KP200F16", "UVK32BP100F64",
                                                            "UVK32CP999F8", "UVK32FP100F64"}));
    // QFN24 and BGA48 were only in the built-in cardle.bin.
    EXPECT_EQ(packageNames(storage), (std::vector<std::string>{"QFN32", "QFN64", "BGA120"}));
}

TEST_F(CatalogueFiles, CorruptOverrideNamesTheOverride)
{
    // Each byte has the continuation bit set, so the first tag never ends. The error gives the
    // bare name of the override, not the path of the file it replaces.
    writeOverride("ferrow.bin", QByteArray("\xff\xff\xff", 3));
    EXPECT_EQ(mergeError(), "IOException: Failed to parse ferrow.bin");
}

TEST_F(CatalogueFiles, RepeatedNamesInOneFileKeepTheFirst)
{
    StorageDto override;
    *override.add_part() = namedPart("UVK32XP1F1", "QFN32");
    *override.add_part() = namedPart("UVK32XP1F1", "QFN64");
    *override.add_part() = namedPart("uvk32xp1f1", "QFN64");
    *override.add_package() = sizedPackage("UVK32XP1F1", 1);
    fx::writeDto(m_work.filePath("storage.bin"), override);
    const StorageDto storage = merged();
    EXPECT_EQ(storage.part(0).name(), "UVK32XP1F1");
    // The second part is dropped for its name although its package differs; the first entry stays
    // as it was.
    EXPECT_EQ(storage.part(0).package_name(), "QFN32");
    // Case matters, and parts and packages have names of their own.
    EXPECT_EQ(storage.part(1).name(), "uvk32xp1f1");
    EXPECT_EQ(storage.package(0).name(), "UVK32XP1F1");
}

TEST_F(CatalogueFiles, MergeAppendsToWhatTheMessageHeld)
{
    StorageDto storage;
    *storage.add_part() = namedPart("UVK32KP100F32", "QFN99");
    // Names already in the message are not counted as seen, so the built-in UVK32KP100F32 is added
    // behind the existing one: 1 + 6 = 7 parts.
    mergeStorageFiles(storage, entries());
    ASSERT_EQ(storage.part_size(), 7);
    EXPECT_EQ(storage.part(0).package_name(), "QFN99");
    EXPECT_EQ(storage.part(1).name(), "UVK32KP100F32");
    EXPECT_EQ(storage.part(1).package_name(), "QFN32");
}

TEST_F(CatalogueFiles, UnreadableFilesNameTheFile)
{
    QFile::remove(m_work.filePath("builtin/brannock.bin"));
    const std::string missing = mergeError();
    // Only the beginning is compared, because the reason after "due to" comes from the system.
    const std::string prefix =
        "IOException: Could not open file " + m_work.filePath("builtin/brannock.bin").toStdString() + " due to ";
    EXPECT_EQ(missing.rfind(prefix, 0), 0u) << missing;

    // A folder of that name exists but cannot be opened as a file. brannock.bin is still missing
    // at this point, yet the error names storage.bin, which is read earlier.
    ASSERT_TRUE(QDir(m_work.path()).mkdir("storage.bin"));
    const std::string folder = mergeError();
    EXPECT_EQ(folder.rfind("IOException: Could not open file storage.bin due to ", 0), 0u) << folder;
}

TEST_F(CatalogueFiles, LoadStorageBuildsFromOverridesOfEveryFile)
{
    // With all four files overridden no built-in resource is read.
    for (const char *name : {"pellow.bin", "brannock.bin", "cardle.bin", "ferrow.bin"})
        ASSERT_TRUE(QFile::copy(m_work.filePath(QString("builtin/") + name), m_work.filePath(name)));
    Storage *storage = loadStorage();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->getParts().size(), 6u);
    EXPECT_EQ(storage->getPackages().size(), 5u);
    // The part comes from ferrow.bin, but its package is the one from brannock.bin, 7000 wide and
    // not 7777.
    EXPECT_EQ(storage->getPart("UVK32FP100F64")->getPackage()->getDimensionX(), 7000);
    EXPECT_EQ(storage->getPart("UVK32KP200F16")->getPartPins().size(), 2u);

    // The four overrides are intact, so the failure can come only from storage.bin.
    writeOverride("storage.bin", QByteArray("\x0a", 1));
    try {
        loadStorage();
        FAIL() << "nothing thrown";
    } catch (const util::IOException &e) {
        EXPECT_STREQ(e.what(), "IOException: Failed to parse storage.bin");
    }
}

// The error of the build names the file the failing part came from.
TEST_F(CatalogueFiles, LoadStorageNamesTheFileOfABuildError)
{
    // The file parses and merges without error; the unknown package is noticed only when the model
    // is built. The message therefore wraps the inner exception with the part and its file.
    StorageDto override;
    *override.add_part() = namedPart("UVK32XP100F1", "NOPACKAGE");
    fx::writeDto(m_work.filePath("storage.bin"), override);
    for (const char *name : {"pellow.bin", "brannock.bin", "cardle.bin", "ferrow.bin"})
        ASSERT_TRUE(QFile::copy(m_work.filePath(QString("builtin/") + name), m_work.filePath(name)));
    try {
        loadStorage();
        FAIL() << "nothing thrown";
    } catch (const util::IOException &e) {
        EXPECT_STREQ(e.what(), "IOException: Failed to build the part UVK32XP100F1 of storage.bin: "
                               "IllegalArgumentException: No package by name NOPACKAGE");
    }
}

} // namespace
