#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"
#include "simtarget.h"
#include "tests/commander/simkit/kitframes.h"
#include "tests/support/qtprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char *const Scenario = R"(
[probe]
serial = 77
attached = kit
[kit]
debug_mode = 0
[files]
\FLASH\demo.bin = text:demo
)";

std::unique_ptr<simkit::SimKit> kitIn(const QString &folder)
{
    simkit::Scenario scenario;
    QString error;
    EXPECT_TRUE(simkit::Scenario::fromText(QLatin1String(Scenario), &scenario, &error));
    auto kit = std::make_unique<simkit::SimKit>(scenario, std::make_shared<commander::SimulatedClock>(), folder);
    EXPECT_EQ(kit->openEx(nullptr, nullptr), nullptr);
    return kit;
}

TEST(SimKitState, KeepsFlashFilesSettingsAndConfigurationBetweenRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("state"));
    {
        auto kit = kitIn(folder);
        const quint8 code[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        SimFlashController &flash = kit->target().flashController();
        std::copy(code, code + 4, flash.mainFlash().begin() + 0x100);
        std::copy(code, code + 4, flash.lockBits().begin());
        kit->writeU32(simkit::address::Sram, 0x12345678); // not kept
        using kitframes::Item;
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0102, {Item{0, "\\appl"}}).isAck());
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0100,
                                        {Item{0, QByteArray(1, '\xde')}, Item{1, kitframes::u32(0)},
                                         Item{2, "\\appl\\x.bin"}, Item{3, "payload"}})
                        .isAck());
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0101, {Item{0, "\\FLASH\\demo.bin"}}).isAck());
        ASSERT_TRUE(kitframes::exchange(*kit, 0x0303, {Item{0, kitframes::u16(2)}}).isAck());
        const quint8 serialMode[2] = {0, 1};
        ASSERT_EQ(kit->writeEmuConfigMem(serialMode, 0, 2), 0);
        kit->close();
    }
    auto kit = kitIn(folder);
    quint32 word = 0;
    ASSERT_EQ(kit->readMemU32(simkit::address::Flash + 0x100, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0xEFBEADDEu);
    ASSERT_EQ(kit->readMemU32(simkit::address::LockBitsPage, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0xEFBEADDEu);
    ASSERT_EQ(kit->readMemU32(simkit::address::Sram, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0u);
    simkit::KitFileSystem &files = kit->boardController().files();
    ASSERT_TRUE(files.find(QStringLiteral("\\appl\\x.bin")));
    EXPECT_EQ(files.find(QStringLiteral("\\appl\\x.bin"))->data, QByteArray("payload"));
    EXPECT_FALSE(files.exists(QStringLiteral("\\FLASH\\demo.bin")));
    EXPECT_TRUE(files.exists(QStringLiteral("\\FLASH")));
    EXPECT_EQ(kit->boardController().settings().debugMode.value_or(0xFFFF), 2);
    EXPECT_EQ(kit->probeConfigMemory(0).left(2), QByteArray("\x00\x01", 2));
    // The next run is a fresh power-up: the probe now answers by its serial number.
    jlink::EmuConnectInfo info;
    ASSERT_EQ(kit->emuGetList(jlink::HostInterfaceUsb, &info, 1), 1);
    EXPECT_EQ(info.serialNumber, 77u);
}

// Writes a state folder for the scenario, then lets the test damage it.
QString savedState(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("state"));
    auto kit = kitIn(folder);
    kit->target().flashController().mainFlash()[0x10] = 0x42;
    EXPECT_TRUE(kit->saveState());
    return folder;
}

// The one file of a memory ("flash", "lockbits", ...) that the folder's committed state names.
QString memoryFile(const QString &folder, const char *memory)
{
    const QStringList names = QDir(folder).entryList({QLatin1String(memory) + QStringLiteral("-*.bin")},
                                                     QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(names.size(), 1) << memory << ": " << names.join(QLatin1Char(' ')).toStdString();
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

// The file a damage case names: state.dat, or a memory's file.
QString namedFile(const QString &folder, const char *name)
{
    return QLatin1String(name) == QLatin1String("state.dat") ? QDir(folder).filePath(QLatin1String(name))
                                                             : memoryFile(folder, name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DamageCase
{
    const char *name;
    const char *file; // the file damaged, named in the message: state.dat or a memory ("flash")
    std::function<void(const QString &path)> damage;
    const char *messagePart;
};

void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

class DamagedState : public testing::TestWithParam<DamageCase>
{};

// A damaged or foreign state is refused with a message naming the file, and never replaced by the
// scenario's contents: the folder stays as it was, also when the kit closes.
TEST_P(DamagedState, IsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    const QString path = namedFile(folder, GetParam().file);
    GetParam().damage(path);
    const QByteArray state = fileBytes(QDir(folder).filePath(QStringLiteral("state.dat")));
    const QString flashFile = memoryFile(folder, "flash");
    const QByteArray flash = fileBytes(flashFile);
    {
        auto kit = kitIn(folder);
        EXPECT_TRUE(kit->stateError().contains(path)) << kit->stateError().toStdString();
        EXPECT_TRUE(kit->stateError().contains(QLatin1String(GetParam().messagePart)))
            << kit->stateError().toStdString();
        QString error;
        EXPECT_FALSE(kit->saveState(&error));
        EXPECT_EQ(error, kit->stateError());
        kit->close();
    }
    EXPECT_EQ(fileBytes(QDir(folder).filePath(QStringLiteral("state.dat"))), state);
    EXPECT_EQ(fileBytes(flashFile), flash);
}

void truncateToHalf(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
}

void appendByte(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x", 1);
}

// The state of a kit with a 256 KiB target.
void replaceByAnotherTargets(const QString &path)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(QLatin1String(Scenario) + QStringLiteral("[target]\nflash_kb = 256\n"),
                                           &scenario, &error));
    {
        simkit::SimKit kit(scenario, std::make_shared<commander::SimulatedClock>(), other.path());
        ASSERT_TRUE(kit.saveState());
    }
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QDir(other.path()).filePath(QStringLiteral("state.dat")), path));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedState,
    testing::Values(DamageCase{"truncatedStateFile", "state.dat", truncateToHalf, "damaged"},
                    DamageCase{"stateFileWithMore", "state.dat", appendByte, "damaged"},
                    DamageCase{"anotherTargetsState", "state.dat", replaceByAnotherTargets, "256 KiB flash"},
                    DamageCase{"flashOfTheWrongSize", "flash", truncateToHalf, "65536 bytes"},
                    DamageCase{"notAStateFile", "state.dat",
                               [](const QString &path) {
                                   QFile file(path);
                                   ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                   file.write("[probe]\nserial = 1\n");
                               },
                               "not a state file"},
                    DamageCase{"folderInPlaceOfTheFlash", "flash",
                               [](const QString &path) {
                                   QFile::remove(path);
                                   ASSERT_TRUE(QDir().mkdir(path));
                               },
                               "not a regular file"}),
    [](const testing::TestParamInfo<DamageCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST(SimKitState, FailedSaveNamesTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = savedState(dir);
    auto kit = kitIn(folder);
    EXPECT_EQ(kit->stateError(), QString());
    // A folder where the next generation's flash file goes: the save cannot write it.
    const QString current = QFileInfo(memoryFile(folder, "flash")).fileName();
    const int generation = current.mid(6, current.size() - 10).toInt();
    ASSERT_GT(generation, 0) << current.toStdString();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("flash-%1.bin").arg(generation + 1)));
    QString error;
    EXPECT_FALSE(kit->saveState(&error));
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
}

// An empty folder name is no folder: nothing is written anywhere, the working folder included.
TEST(SimKitState, NoFolderNoFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        auto kit = kitIn(QString());
        kit->target().flashController().mainFlash()[0] = 0;
        EXPECT_TRUE(kit->saveState());
        kit->close();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

} // namespace
