// The parser ends every run with exactly one done(), whatever the switches do; and what the kit sees of
// the switches that print nothing.

#include "commander/cli/cliparser.h"
#include "commander/clock/clock.h"
#include "commander/identity/boardinfo.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

// The program installs the kit identity's factory at start-up; so do these tests.
class BoardInfoFactory : public testing::Environment
{
    void SetUp() override { commander::installBoardInfoFactory(); }
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership and
// deletes the object.
const testing::Environment *const boardInfoFactory = testing::AddGlobalTestEnvironment(new BoardInfoFactory);

struct Outcome
{
    int exitCode;
    int doneSignals;
};

// Runs a whole command line and counts the done() signals. The connection is made before
// parseAll(), since a signal sent during parsing would otherwise be missed.
Outcome parse(const QStringList &arguments)
{
    CliParser parser(arguments);
    int done = 0;
    QObject::connect(&parser, &CliParser::done, [&done] { ++done; });
    // The captured text is dropped; capturing merely keeps the parser's output out of the test
    // log.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    parser.parseAll();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {parser.exitCode(), done};
}

TEST(CliParser, EmptyArgumentListFinishesOnce)
{
    // With no switch to process, the parser must still signal its end, or a caller waiting for
    // done() would wait forever.
    const Outcome o = parse({});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.doneSignals, 1);
}

TEST(CliParser, FirstFailureEndsTheRunWithOneSignal)
{
    // The address 9 is out of range, so the run ends at the first switch. Going on to "--bogus"
    // would risk a second failure and a second signal.
    const Outcome o =
        parse({QStringLiteral("--usb"), QStringLiteral("9"), QStringLiteral("--bogus"), QStringLiteral("--verify")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.doneSignals, 1);
}

TEST(CliParser, WorkerErrorFailsTheRunOnce)
{
    CliParser parser({QStringLiteral("--verify")});
    int done = 0;
    QObject::connect(&parser, &CliParser::done, [&done] { ++done; });
    testing::internal::CaptureStderr();
    // Called without parseAll(), as for an error that arrives from outside the parsing. Both texts
    // are printed, but the second call must not signal again.
    parser.showError(QStringLiteral("Flash failed."));
    parser.showError(QStringLiteral("Flash failed again."));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Flash failed.\nFlash failed again.\n");
    EXPECT_EQ(parser.exitCode(), 1);
    EXPECT_EQ(done, 1);
}

TEST(CliParser, SettingsOnlyRunSucceeds)
{
    // These switches store values and need no probe, so the run succeeds although this test
    // installs no kit.
    const Outcome o = parse({QStringLiteral("--verify"), QStringLiteral("--address"), QStringLiteral("4096"),
                             QStringLiteral("--resettype"), QStringLiteral("2")});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.doneSignals, 1);
}

struct KitRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the parser against the simulated kit of a scenario, on this process's probe library.
class WithKit : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        m_kit = simkit::SimKit::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/cli-ferrow-kit.ini"),
                                         std::make_shared<commander::SimulatedClock>(), QString(), &error);
        // A scenario that does not load ends the test here, before a null kit is installed.
        ASSERT_TRUE(m_kit) << error.toStdString();
        jlink::setProbeLibrary(m_kit);
    }
    // The probe library is process-wide, so it is taken out again before the next test can meet
    // this kit.
    void TearDown() override { jlink::setProbeLibrary(nullptr); }

    // Unlike the free parse(), keeps both streams, which the tests compare as exact text.
    KitRun parse(const QStringList &arguments)
    {
        CliParser parser(arguments);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        parser.parseAll();
        const std::string out = testing::internal::GetCapturedStdout();
        return {parser.exitCode(), out, testing::internal::GetCapturedStderr()};
    }

    std::shared_ptr<simkit::SimKit> m_kit;
};

TEST_F(WithKit, ResetReportsNothingAndResetsWithTheChosenType)
{
    // "-r" and "--reset" are the same command, so the kit counts two resets. The type is set
    // between them and lastResetType() tells of the second one.
    const KitRun r =
        parse({QStringLiteral("-r"), QStringLiteral("--resettype"), QStringLiteral("0"), QStringLiteral("--reset")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    // The note about the type goes to standard error, which leaves standard output empty.
    EXPECT_EQ(r.err, "Reset type set to 0\n");
    EXPECT_EQ(m_kit->resetCount(), 2);
    EXPECT_EQ(m_kit->lastResetType(), jlink::ResetNormal);
    EXPECT_FALSE(m_kit->isOpen()) << "each reset disconnects";
}

TEST_F(WithKit, ResetKitConnectsFirstAndIgnoresTheAnswer)
{
    const KitRun r = parse({QStringLiteral("--resetkit")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Resetting kit.\n\n");
    EXPECT_EQ(r.err, "");
    // Counts the requests that reached the board controller, since the text is printed whether or
    // not the kit answers.
    EXPECT_EQ(m_kit->boardController().requestCount(simkit::BoardController::KitReset), 1);
    // The kit restarts: its probe is gone from USB for a while.
    EXPECT_EQ(m_kit->openedProbeIndex(), -1);
}

} // namespace
