#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"
#include "simtarget.h"
#include "tests/commander/simkit/kitframes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST(SimKitState, ADamagedStateFileLeavesTheScenarioState)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        auto kit = kitIn(dir.path());
        ASSERT_TRUE(kit->saveState());
    }
    QFile file(QDir(dir.path()).filePath(QStringLiteral("state.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    file.resize(whole.size() / 2);
    file.close();
    auto kit = kitIn(dir.path());
    EXPECT_TRUE(kit->boardController().files().exists(QStringLiteral("\\FLASH\\demo.bin")));
}

TEST(SimKitState, NoFolderNoFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        auto kit = kitIn(QString());
        kit->close();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
