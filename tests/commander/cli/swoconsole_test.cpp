// The SWO console against the simulated kit: what each poll leaves in the probe, and when silence ends
// the run. The switch's output and exit codes as a user sees them are in swo_commandline_test.cpp.

#include "commander/cli/swoconsole.h"

#include "../kitproto/simkitfixture.h"

#include <cstdio>
#include <string>

namespace {

class SwoConsoleTest : public SimKitTest
{
protected:
    void SetUp() override
    {
        m_out = std::tmpfile();
        ASSERT_NE(m_out, nullptr);
    }

    void TearDown() override
    {
        std::fclose(m_out);
        SimKitTest::TearDown();
    }

    std::string printed()
    {
        std::fflush(m_out);
        std::rewind(m_out);
        std::string text;
        for (int c = std::fgetc(m_out); c != EOF; c = std::fgetc(m_out))
            text += char(c);
        return text;
    }

    // What the probe still holds (read without consuming; the read moves the clock by read_ms).
    QByteArray pending()
    {
        quint8 buffer[256];
        quint32 n = sizeof buffer;
        m_kit->swoRead(buffer, 0, &n);
        return QByteArray(reinterpret_cast<const char *>(buffer), int(n));
    }

    std::FILE *m_out = nullptr;
};

TEST_F(SwoConsoleTest, AHeaderWithoutItsByteStaysInTheProbe)
{
    start({.swo = QStringLiteral("read_ms = 0\nchunk = 0 hex:41 02 01\nchunk = 5 hex:48 01")});
    SwoConsole console(m_out);
    ASSERT_EQ(console.start(875000), std::nullopt);
    EXPECT_FALSE(m_kit->targetHalted()); // the target runs
    EXPECT_EQ(console.pollSwo(), std::nullopt);
    // 'A' and the other port's header were skipped and flushed; the last header waits for its byte.
    EXPECT_EQ(pending(), QByteArray("\x01", 1));
    m_clock->advance(5);
    EXPECT_EQ(console.pollSwo(), std::nullopt);
    EXPECT_EQ(pending(), QByteArray("\x01", 1)); // the trailing header of the second chunk
    EXPECT_EQ(printed(), "SWO capture starting\r\nH");
}

TEST_F(SwoConsoleTest, SilenceCountsFromTheLastCharacter)
{
    // One character at 30 s, then nothing; each read takes one second.
    start({.swo = QStringLiteral("read_ms = 1000\nchunk = 30000 text:x")});
    SwoConsole console(m_out);
    ASSERT_EQ(console.start(875000), std::nullopt);
    std::optional<int> ended;
    while (!ended && m_clock->elapsedMs() < 200000)
        ended = console.pollSwo();
    EXPECT_EQ(ended, std::optional<int>(SwoSilent));
    // The poll at 30 s saw the character and set the deadline to 90 s; the poll at 91 s is the first past it.
    EXPECT_EQ(m_clock->elapsedMs(), 91000);
    EXPECT_EQ(printed(), "SWO capture starting\r\nx\r\nreadswo:0:no_ENDSWO_marker:FAIL: No SWO output for one "
                         "minute. Either microcontroller is stuck, or not outputting ENDSWO in the end.\r\n");
    EXPECT_FALSE(m_kit->isOpen()); // stopped and closed
}

// The clock of the kit and the console, counting their waits: under a real clock each wait is time the
// process sleeps, so a run whose every poll waits cannot spin.
class CountingClock : public commander::SimulatedClock
{
public:
    void sleepMs(qint64 ms) override
    {
        ++sleeps;
        if (ms <= 0)
            ++idleSleeps;
        SimulatedClock::sleepMs(ms);
    }
    int sleeps = 0;
    int idleSleeps = 0; // waits that took no time
};

class SilentTarget : public SwoConsoleTest, public testing::WithParamInterface<int>
{};

// A target that sends nothing ends the run after the silent minute, whatever time a read takes (0: one
// that finds nothing takes a millisecond); every poll waits, so a real clock sleeps through the minute.
TEST_P(SilentTarget, EndsTheRunAfterAMinuteWaitingAtEveryPoll)
{
    auto clock = std::make_shared<CountingClock>();
    start({.swo = QStringLiteral("read_ms = %1").arg(GetParam())}, clock);
    SwoConsole console(m_out);
    ASSERT_EQ(console.start(875000), std::nullopt);
    const int sleepsBefore = clock->sleeps;
    std::optional<int> ended;
    int polls = 0;
    for (; !ended && polls < 200000; ++polls)
        ended = console.pollSwo();
    EXPECT_EQ(ended, std::optional<int>(SwoSilent));
    // The first poll (at 1 ms) sets the deadline to 60001 ms; the poll at 60002 ms is the first past it.
    EXPECT_EQ(clock->elapsedMs(), 60002);
    EXPECT_EQ(polls, 60002);
    EXPECT_EQ(clock->sleeps - sleepsBefore, polls);
    EXPECT_EQ(clock->idleSleeps, 0);
}

INSTANTIATE_TEST_SUITE_P(ReadMs, SilentTarget, testing::Values(0, 1));

TEST_F(SwoConsoleTest, MarkerAcrossReadsEndsTheRunAndClosesTheProbe)
{
    start({.swo = QStringLiteral("read_ms = 1\ntext = END\nchunk = 3 text:SWO\nchunk = 4 text:never")});
    SwoConsole console(m_out);
    EXPECT_EQ(console.run(875000), SwoMarkerSeen);
    EXPECT_EQ(printed(), "SWO capture starting\r\nENDSWO");
    EXPECT_FALSE(m_kit->isOpen());
}

// Output that cannot be written ends the capture with the reason: the run would otherwise go on until the
// marker and end as if its reader had everything.
TEST_F(SwoConsoleTest, OutputThatCannotBeWrittenStopsTheCapture)
{
    std::FILE *full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    start({.swo = QStringLiteral("text = Hello\\nENDSWO")});
    SwoConsole console(full);
    testing::internal::CaptureStderr();
    const int code = console.run(875000);
    const std::string errors = testing::internal::GetCapturedStderr();
    std::fclose(full);
    EXPECT_EQ(code, SwoOutputFailed);
    EXPECT_EQ(errors, "zKCommander: cannot write to standard output: No space left on device\n");
    EXPECT_FALSE(m_kit->isOpen()); // stopped and closed
}

} // namespace
