// "--install" as a user runs it: the built program against a simulated kit kept in a state folder.

#include "packagewriter.h"
#include "programrun.h"

#include "commander/clock/clock.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace packagewriter;

const QString devKit = QStringLiteral(ZK_SCENARIO_DIR "/install-devkit.ini");
const QString plainProbe = QStringLiteral(ZK_SCENARIO_DIR "/plain-probe.ini");

QByteArray goodPackage()
{
    return applicationPackage("5121B 5121C\n", {compressed("x.bin", "\\COMMON\\appl", "common image"),
                                                compressed("y.bin", "\\5121B\\appl\\sub", "board image"),
                                                compressed("z.bin", "\\4120A\\appl", "other board")});
}

class InstallCommandLine : public testing::Test
{
protected:
    zktest::ProgramRun run(const QStringList &arguments, const QString &scenario = devKit)
    {
        zktest::RunOptions options;
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), scenario);
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), stateFolder(scenario));
        options.timeoutMs = 60000;
        return zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), arguments, options);
    }

    // One state folder per scenario: a state holds one target.
    QString stateFolder(const QString &scenario)
    {
        return dir.filePath(QStringLiteral("state-") + QFileInfo(scenario).completeBaseName());
    }

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("firmware.qxz"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The kit's files as the program left them.
    QByteArray kitFile(const QString &scenario, const QString &path)
    {
        simkit::Scenario s;
        QString error;
        EXPECT_TRUE(simkit::Scenario::fromFile(scenario, &s, &error)) << error.toStdString();
        simkit::SimKit kit(s, std::make_shared<commander::SimulatedClock>(), stateFolder(scenario));
        const simkit::KitFileSystem::Node *node = kit.boardController().files().find(path);
        return node && !node->folder ? node->data : QByteArray("<none>");
    }

    QTemporaryDir dir;
};

TEST_F(InstallCommandLine, InstallsAndPrintsItsSteps)
{
    for (const char *option : {"--install", "-i"}) {
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        const zktest::ProgramRun r = run({QString::fromLatin1(option), write(goodPackage())});
        EXPECT_EQ(r.exitCode, 0) << r;
        // The kit is off USB for 1.5 s after each reset: the fourth absent check of each wait prints its line.
        EXPECT_EQ(r.out, "Checking manifest...\n"
                         "Manifest ok, checking if target is running bootloader...\n"
                         "Entering boot monitor for application upgrade...\n"
                         "Resetting kit...\n"
                         "Waiting for kit to reset...\n"
                         "Package is usable.\n"
                         "Deleting previous firmware...\n"
                         "Installing files...\n"
                         "Restarting target...\n"
                         "Resetting kit...\n"
                         "Waiting for kit to reset...\n"
                         "Finished!\n")
            << r;
        EXPECT_EQ(r.err, QByteArray()) << r;
        EXPECT_EQ(kitFile(devKit, "\\appl\\x.bin"), "common image");
        EXPECT_EQ(kitFile(devKit, "\\appl\\sub\\y.bin"), "board image");
        EXPECT_EQ(kitFile(devKit, "\\appl\\z.bin"), "<none>");
        EXPECT_EQ(kitFile(devKit, "\\appl\\main.bin"), "<none>");
        EXPECT_EQ(kitFile(devKit, "\\FLASH\\keep.bin"), "user file");
    }
}

TEST_F(InstallCommandLine, BoardOverridesBeforeTheInstall)
{
    QFile scenario(dir.filePath(QStringLiteral("kit4120.ini")));
    QFile original(devKit);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && scenario.open(QIODevice::WriteOnly));
    scenario.write(
        original.readAll().replace("board_id = 0x5121", "board_id = 0x4120").replace("variant = 1", "variant = 0"));
    scenario.close();
    const zktest::ProgramRun r =
        run({"--board", "5121", "--variant", "B", "--install", write(goodPackage())}, scenario.fileName());
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.endsWith("Finished!\n")) << r;
    EXPECT_EQ(kitFile(scenario.fileName(), "\\appl\\sub\\y.bin"), "board image");
}

TEST_F(InstallCommandLine, FailuresEndTheRunBeforeTheNextSwitch)
{
    const QString other = write(applicationPackage("4120A\n", {}), QStringLiteral("other.qxz"));
    const QString missing = dir.filePath(QStringLiteral("missing.qxz"));
    struct Case
    {
        QStringList arguments;
        QString scenario;
        QString error;
    } cases[] = {
        {{"--install"}, devKit, "Please supply a qxz package to install."},
        {{"--install", missing, "--kitinfo"}, devKit, "Could not open file: " + missing + "."},
        {{"-i", write(goodPackage()), "--kitinfo"}, plainProbe, "Vorsande Kit not detected."},
        {{"--install", other, "--kitinfo"}, devKit, "This package is not intended for a 5121B board"},
    };
    for (const Case &c : cases) {
        const zktest::ProgramRun r = run(c.arguments, c.scenario);
        EXPECT_EQ(r.exitCode, 1) << r;
        EXPECT_TRUE(r.errHasLine(c.error)) << r;
        EXPECT_FALSE(r.out.contains("Board information:")) << r;
    }
    EXPECT_EQ(kitFile(devKit, "\\appl\\main.bin").size(), 4096);
}

TEST_F(InstallCommandLine, FifoAndFolderAreRefusedAtOnce)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.qxz"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.qxz"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &operand : {fifo, folder}) {
        zktest::ProgramRun r = run({"--install", operand, "--kitinfo"});
        EXPECT_TRUE(r.finished) << r;
        EXPECT_EQ(r.exitCode, 1) << r;
        EXPECT_TRUE(r.errHasLine("Could not open file: " + operand + ".")) << r;
    }
}

} // namespace
