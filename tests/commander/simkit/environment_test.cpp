#include "commander/clock/clock.h"
#include "commander/jlink/noprobelibrary.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Environment : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qunsetenv("ZKCOMMANDER_SIM");
        qunsetenv("ZKCOMMANDER_SIM_STATE");
        jlink::setProbeLibrary(nullptr);
        commander::setClock(nullptr);
    }
};

TEST_F(Environment, WithoutTheVariableNothingChanges)
{
    qunsetenv("ZKCOMMANDER_SIM");
    QString error;
    EXPECT_TRUE(simkit::installFromEnvironment(&error));
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
    EXPECT_NE(dynamic_cast<commander::RealClock *>(&commander::clock()), nullptr);
}

TEST_F(Environment, AScenarioInstallsTheSimulatedKitAndClock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString state = dir.filePath(QStringLiteral("new/state"));
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    qputenv("ZKCOMMANDER_SIM_STATE", state.toLocal8Bit());
    QString error;
    ASSERT_TRUE(simkit::installFromEnvironment(&error)) << error.toStdString();
    auto *kit = dynamic_cast<simkit::SimKit *>(&jlink::probeLibrary());
    ASSERT_NE(kit, nullptr);
    EXPECT_NE(dynamic_cast<commander::SimulatedClock *>(&commander::clock()), nullptr);
    EXPECT_TRUE(QDir(state).exists());
    jlink::EmuConnectInfo infos[4];
    EXPECT_EQ(jlink::probeLibrary().emuGetList(jlink::HostInterfaceUsb, infos, 4), 1);
    EXPECT_EQ(infos[0].serialNumber, 123456u);
}

TEST_F(Environment, ARefusedStateFolderIsReportedAndNothingInstalled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile state(QDir(dir.path()).filePath(QStringLiteral("state.dat")));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("not a state");
    state.close();
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    qputenv("ZKCOMMANDER_SIM_STATE", dir.path().toLocal8Bit());
    QString error;
    EXPECT_FALSE(simkit::installFromEnvironment(&error));
    EXPECT_EQ(
        error,
        QStringLiteral("ZKCOMMANDER_SIM_STATE: %1 is not a state file of the simulated kit").arg(state.fileName()));
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
    EXPECT_TRUE(simkit::saveInstalledState(&error)) << "nothing to save";
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_EQ(state.readAll(), QByteArray("not a state"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList(QStringLiteral("state.dat")));
}

TEST_F(Environment, AnUnreadableScenarioIsReported)
{
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/missing.ini");
    QString error;
    EXPECT_FALSE(simkit::installFromEnvironment(&error));
    EXPECT_TRUE(error.startsWith(QLatin1String("ZKCOMMANDER_SIM: cannot read the scenario file")));
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
}

} // namespace
