// Flashing, protecting and locking from zKCommander's command line: the built program against the
// simulated kit, with its state kept in a folder between runs.

#include "tests/commander/targetsim/loaderhost.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

QString scenario(const char *name)
{
    return QStringLiteral(ZK_SCENARIO_DIR "/") + QLatin1String(name) + QStringLiteral(".ini");
}

class FlashCommandLine : public testing::Test
{
protected:
    QTemporaryDir dir;

    QString state() const { return dir.filePath(QStringLiteral("state")); }

    QString image(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QByteArray stateFile(const char *name, int offset, int length) const
    {
        QFile file(QDir(state()).filePath(QLatin1String(name)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().mid(offset, length);
    }

    ProgramRun run(const QStringList &arguments, const char *scenarioName = "flash-kit")
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("ZKCOMMANDER_SIM"));
        if (scenarioName) {
            environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), scenario(scenarioName));
            environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), state());
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZKCOMMANDER_PATH), arguments);
        ProgramRun result;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        return result;
    }
};

TEST_F(FlashCommandLine, VerifiedFlashAtAnAddressEndsWithFinished)
{
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = patternImage(5000, 1);
    const QString app = image("app.bin", bytes);
    const ProgramRun r = run({QStringLiteral("--verify"), QStringLiteral("--address"), QStringLiteral("0x1000"),
                              QStringLiteral("--flash"), app, QStringLiteral("--reset")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Start address set to 0x00001000.\n"
                     "Flashing \"" +
                         app.toStdString() +
                         "\"\n"
                         "Uploading flashloader...\n"
                         "Waiting for flashloader to become ready...\n"
                         "Erasing Flash...\n"
                         "Flashing UVK32...\n"
                         "Verifying flash...\n"
                         "Finished!\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(stateFile("flash.bin", 0x1000, bytes.size()) == bytes);
    EXPECT_EQ(stateFile("flash.bin", 0, 0x1000), QByteArray(0x1000, '\xff'));
}

TEST_F(FlashCommandLine, ProtectedRangeRefusesALaterFlash)
{
    ASSERT_TRUE(dir.isValid());
    ProgramRun r = run({QStringLiteral("--protect"), QStringLiteral("4096"), QStringLiteral("8192")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Flash successfully write protected.\n");
    // Pages 8 to 15 of 512 bytes: bits 8 to 15 of the first lock word.
    EXPECT_EQ(stateFile("lockbits.bin", 0, 4), QByteArray("\xff\x00\xff\xff", 4));

    const QString app = image("app.bin", patternImage(600, 2));
    r = run({QStringLiteral("--address"), QStringLiteral("0x1000"), QStringLiteral("--flash"), app,
             QStringLiteral("--reset")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot write to flash: Flash is locked.\n");
    EXPECT_EQ(r.out.find("Finished!"), std::string::npos);
    EXPECT_EQ(stateFile("flash.bin", 0x1000, 600), QByteArray(600, '\xff'));

    r = run({QStringLiteral("--unprotect"), QStringLiteral("--address"), QStringLiteral("0x1000"),
             QStringLiteral("--flash"), app});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string unprotected = "Disabling write protection on flash...\nFlash is now writeable.\n";
    EXPECT_EQ(r.out.substr(0, unprotected.size()), unprotected);
    EXPECT_TRUE(stateFile("flash.bin", 0x1000, 600) == patternImage(600, 2));
}

TEST_F(FlashCommandLine, TwoImagesAtTwoAddresses)
{
    ASSERT_TRUE(dir.isValid());
    const QString a = image("a.bin", patternImage(3000, 3));
    const QString b = image("b.bin", patternImage(2000, 4));
    const ProgramRun r = run({QStringLiteral("--address"), QStringLiteral("0x1000"), QStringLiteral("--flash"), a,
                              QStringLiteral("--address"), QStringLiteral("0"), QStringLiteral("--flash"), b});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(stateFile("flash.bin", 0x1000, 3000) == patternImage(3000, 3));
    EXPECT_TRUE(stateFile("flash.bin", 0, 2000) == patternImage(2000, 4));
}

TEST_F(FlashCommandLine, LockedChipIsUnlockedThroughTheKit)
{
    ASSERT_TRUE(dir.isValid());
    const QString app = image("app.bin", patternImage(100, 5));
    ProgramRun r = run({QStringLiteral("--flash"), app, QStringLiteral("--lock")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Locking debug interface...\nLock successful.\n"), std::string::npos);

    r = run({QStringLiteral("--mcuinfo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error reading MCU information.\n");
    r = run({QStringLiteral("--lock")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "An error occured while trying to lock the UVK32.\n");

    r = run({QStringLiteral("--unlock"), QStringLiteral("--mcuinfo")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The unlock erases the chip.
    EXPECT_EQ(stateFile("flash.bin", 0, 100), QByteArray(100, '\xff'));
}

TEST_F(FlashCommandLine, NorFlashThroughTheNorLoader)
{
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = patternImage(10000, 6);
    const QString nor = image("nor.bin", bytes);
    const QString loader = QStringLiteral(":/mod/k512_pc_common/code/flashloader/flashnor.bin");
    const ProgramRun r =
        run({QStringLiteral("--flashloader"), loader, QStringLiteral("--verify"), QStringLiteral("--address"),
             QStringLiteral("0x8C000100"), QStringLiteral("--flash"), nor},
            "flash-devkit-nor");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "Using file: " + loader.toStdString() + " as flashloader.\n");
    EXPECT_NE(r.out.find("Finished!\n"), std::string::npos);
    EXPECT_TRUE(stateFile("nor.bin", 0x100, bytes.size()) == bytes);
}

TEST_F(FlashCommandLine, FailedFlashEndsTheRun)
{
    ASSERT_TRUE(dir.isValid());
    const QString app = image("app.bin", patternImage(16, 7));
    const ProgramRun r = run({QStringLiteral("--address"), QStringLiteral("0x0FE08000"), QStringLiteral("--flash"), app,
                              QStringLiteral("--mcuinfo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Invalid flash address.\n");
    EXPECT_EQ(r.out.find("Chip Type"), std::string::npos);
}

TEST_F(FlashCommandLine, FlashWithoutAProbe)
{
    ASSERT_TRUE(dir.isValid());
    const QString app = image("app.bin", patternImage(16, 8));
    const ProgramRun r = run({QStringLiteral("--flash"), app}, nullptr);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Could not open J-Link connection.\n");
}

TEST_F(FlashCommandLine, ProtectRefusesAnUnreadableTarget)
{
    ASSERT_TRUE(dir.isValid());
    const ProgramRun r =
        run({QStringLiteral("--protect"), QStringLiteral("0"), QStringLiteral("512")}, "unreadable-target");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error reading MCU information.\n");
}

} // namespace
