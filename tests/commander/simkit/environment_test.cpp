/*
 * Checks how a run takes its probe library and clock from environment variables. ZKCOMMANDER_SIM
 * names a scenario file and ZKCOMMANDER_SIM_STATE a folder for the kit's saved state;
 * installFromEnvironment() reads them and puts a simulated kit and a clock in place for the whole
 * process. The tests set the variables, install, and then use casts on the global library and
 * clock to see which kind is there. Because all of this is shared by the process, the fixture
 * undoes it after each test.
 */
#include "commander/clock/clock.h"
#include "commander/jlink/noprobelibrary.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "simtarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Environment : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so one test's kit does not reach the next. By then the
    // locals of the test body are gone, its temporary folders among them; a kit that still has
    // state to save must be released inside the test.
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
    // An unset variable counts as success, so an ordinary run goes on with the default library and
    // the real clock.
    EXPECT_TRUE(simkit::installFromEnvironment(&error, simkit::RunKind::CommandLine));
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
    EXPECT_NE(dynamic_cast<commander::RealClock *>(&commander::clock()), nullptr);
}

TEST_F(Environment, AScenarioInstallsTheSimulatedKitAndClock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither "new" nor "state" exists yet, so the installation has to create both levels.
    const QString state = dir.filePath(QStringLiteral("new/state"));
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    qputenv("ZKCOMMANDER_SIM_STATE", state.toLocal8Bit());
    QString error;
    ASSERT_TRUE(simkit::installFromEnvironment(&error, simkit::RunKind::CommandLine)) << error.toStdString();
    auto *kit = dynamic_cast<simkit::SimKit *>(&jlink::probeLibrary());
    ASSERT_NE(kit, nullptr);
    EXPECT_NE(dynamic_cast<commander::SimulatedClock *>(&commander::clock()), nullptr);
    EXPECT_TRUE(QDir(state).exists());
    jlink::EmuConnectInfo infos[4];
    EXPECT_EQ(jlink::probeLibrary().emuGetList(jlink::HostInterfaceUsb, infos, 4), 1);
    EXPECT_EQ(infos[0].serialNumber, 123456u);
}

// The clock of a run: the scenario's when it names one, else real time for the window (whose timers nothing
// else moves on) and simulated time for the command line.
struct ClockCase
{
    const char *name;
    // Goes into the file unchanged; an empty string leaves the section without a clock, so that
    // the kind of run decides.
    const char *library; // the scenario's [library] section
    simkit::RunKind kind;
    bool simulated;
};

// Makes GoogleTest print the name of a failed case rather than the bytes of the struct.
void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

class ClockChoice : public Environment, public testing::WithParamInterface<ClockCase>
{};

TEST_P(ClockChoice, FollowsTheScenarioThenTheKindOfRun)
{
    const ClockCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile scenario(dir.filePath(QStringLiteral("kit.ini")));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(QByteArray("[library]\n") + c.library + "\n[probe]\nserial = 1\nattached = kit\n");
    // Closing writes out what QFile still buffers; the installation opens the file by name and
    // might otherwise find it empty.
    scenario.close();
    qputenv("ZKCOMMANDER_SIM", scenario.fileName().toLocal8Bit());
    QString error;
    ASSERT_TRUE(simkit::installFromEnvironment(&error, c.kind)) << error.toStdString();
    // The two checks together show that exactly the expected kind is installed, not some third
    // clock.
    EXPECT_EQ(dynamic_cast<commander::SimulatedClock *>(&commander::clock()) != nullptr, c.simulated);
    EXPECT_EQ(dynamic_cast<commander::RealClock *>(&commander::clock()) != nullptr, !c.simulated);
}

// Both kinds of run are paired with no clock named, a simulated one and a real one. The names
// become part of the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ClockChoice,
    testing::Values(ClockCase{"windowDefault", "", simkit::RunKind::Window, false},
                    ClockCase{"commandLineDefault", "", simkit::RunKind::CommandLine, true},
                    ClockCase{"windowNamedSimulated", "clock = simulated", simkit::RunKind::Window, true},
                    ClockCase{"commandLineNamedReal", "clock = real", simkit::RunKind::CommandLine, false},
                    ClockCase{"windowNamedReal", "clock = real", simkit::RunKind::Window, false},
                    ClockCase{"commandLineNamedSimulated", "clock = simulated", simkit::RunKind::CommandLine, true}),
    [](const testing::TestParamInfo<ClockCase> &paramInfo) { return std::string(paramInfo.param.name); });

// The window's start changes the working folder after the kit was installed: a relative state folder
// still means the one below the folder the program was started from.
TEST_F(Environment, ARelativeStateFolderStaysWhereTheRunStarted)
{
    QTemporaryDir start, later;
    ASSERT_TRUE(start.isValid() && later.isValid());
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start.path()));
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    qputenv("ZKCOMMANDER_SIM_STATE", "kit/state");
    QString error;
    // The results are kept in variables and asserted only after the old working folder is back. An
    // assertion in between would leave the test early, with the process still in a temporary
    // folder.
    const bool installed = simkit::installFromEnvironment(&error, simkit::RunKind::Window);
    QDir::setCurrent(later.path());
    // A kit that changed nothing writes no state.
    if (auto kit = std::dynamic_pointer_cast<simkit::SimKit>(jlink::sharedProbeLibrary()))
        kit->target().flashController().mainFlash()[0] = 0;
    // Saving happens while the working folder is "later", so a path resolved only now would end up
    // there.
    const bool saved = installed && simkit::saveInstalledState(&error);
    QDir::setCurrent(startedIn);
    ASSERT_TRUE(installed) << error.toStdString();
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_TRUE(QFileInfo(start.filePath(QStringLiteral("kit/state/state.dat"))).isFile());
    EXPECT_EQ(QDir(start.filePath(QStringLiteral("kit/state"))).entryList({QStringLiteral("lockbits-*.bin")}).size(),
              1);
    // Nothing may appear in the second folder, which is where a relative path would have led.
    EXPECT_EQ(QDir(later.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The kit saves once more when it goes: while its folder is still there.
    jlink::setProbeLibrary(nullptr);
}

TEST_F(Environment, ARefusedStateFolderIsReportedAndNothingInstalled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A state.dat with foreign contents stands in the folder before the installation, which must
    // refuse it and not overwrite it.
    QFile state(QDir(dir.path()).filePath(QStringLiteral("state.dat")));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("not a state");
    state.close();
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/basic.ini");
    qputenv("ZKCOMMANDER_SIM_STATE", dir.path().toLocal8Bit());
    QString error;
    EXPECT_FALSE(simkit::installFromEnvironment(&error, simkit::RunKind::CommandLine));
    EXPECT_EQ(
        error,
        QStringLiteral("ZKCOMMANDER_SIM_STATE: %1 is not a state file of the simulated kit").arg(state.fileName()));
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
    // Without an installed kit saving succeeds and does nothing, so the foreign file is still
    // unchanged when it is read below.
    EXPECT_TRUE(simkit::saveInstalledState(&error)) << "nothing to save";
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_EQ(state.readAll(), QByteArray("not a state"));
    // Only the lock file that keeps other runs out was added.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"state.dat", "state.lock"}));
}

TEST_F(Environment, AnUnreadableScenarioIsReported)
{
    qputenv("ZKCOMMANDER_SIM", ZK_SCENARIO_DIR "/missing.ini");
    QString error;
    EXPECT_FALSE(simkit::installFromEnvironment(&error, simkit::RunKind::CommandLine));
    // Only the start of the message is compared: the variable and the kind of failure.
    EXPECT_TRUE(error.startsWith(QLatin1String("ZKCOMMANDER_SIM: cannot read the scenario file")));
    EXPECT_NE(dynamic_cast<jlink::NoProbeLibrary *>(&jlink::probeLibrary()), nullptr);
}

} // namespace
