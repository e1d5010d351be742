// The simulated kit's SWO: the scenario's script arriving over simulated time, reads that do not consume,
// flushes that drop, and the separately injectable failures of start, flush and stop.

#include "commander/simkit/simkit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SimKitSwo : public testing::Test
{
protected:
    void open(const QString &swoSection, const QString &faults = QString())
    {
        simkit::Scenario scenario;
        QString error;
        const QString text = QStringLiteral("[probe]\nserial = 1\nattached = kit\n[swo]\n") + swoSection +
                             QStringLiteral("\n[faults]\n") + faults + QStringLiteral("\n");
        ASSERT_TRUE(simkit::Scenario::fromText(text, &scenario, &error)) << error.toStdString();
        m_clock = std::make_shared<commander::SimulatedClock>();
        m_kit = std::make_unique<simkit::SimKit>(scenario, m_clock);
        ASSERT_EQ(m_kit->openEx(nullptr, nullptr), nullptr);
    }

    int start()
    {
        jlink::SwoStartInfo info;
        info.speed = 875000;
        return m_kit->swoControl(jlink::SwoStart, &info);
    }

    QByteArray read(quint32 capacity = 256, quint32 offset = 0)
    {
        QByteArray buffer(int(capacity), '\0');
        quint32 n = capacity;
        m_kit->swoRead(reinterpret_cast<quint8 *>(buffer.data()), offset, &n);
        EXPECT_LE(n, capacity);
        return buffer.left(int(n));
    }

    int flush(quint32 count) { return m_kit->swoControl(jlink::SwoFlush, &count); }

    std::shared_ptr<commander::SimulatedClock> m_clock;
    std::unique_ptr<simkit::SimKit> m_kit;
};

TEST_F(SimKitSwo, TextArrivesAsStimulusPortPacketsOnceStarted)
{
    open(QStringLiteral("text = hi\\n"));
    EXPECT_EQ(read(), QByteArray()); // nothing before the capture starts
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(read(), QByteArray("\x01h\x01i\x01\n", 6));
    // Reading does not consume; only a flush drops.
    EXPECT_EQ(read(3), QByteArray("\x01h\x01", 3));
    EXPECT_EQ(read(256, 4), QByteArray("\x01\n", 2));
    ASSERT_EQ(flush(3), 0);
    EXPECT_EQ(read(), QByteArray("i\x01\n", 3));
    ASSERT_EQ(flush(100), 0); // more than there is drops what there is
    EXPECT_EQ(read(), QByteArray());
    ASSERT_EQ(m_kit->swoControl(jlink::SwoStop, nullptr), 0);
    ASSERT_EQ(start(), 0); // a new capture hears the target from the start again
    EXPECT_EQ(read(2), QByteArray("\x01h", 2));
}

TEST_F(SimKitSwo, ChunksArriveAtTheirTimeAfterStartAndEachReadTakesItsTime)
{
    open(QStringLiteral("read_ms = 2\nchunk = 10 hex:01\nchunk = 5 text:A\nchunk = 10 text:B\nchunk = 20 hex:00 ff"));
    m_clock->advance(1000); // time before the start does not count
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(read(), QByteArray()); // at 2 ms
    EXPECT_EQ(m_clock->elapsedMs(), 1002);
    m_clock->advance(2);
    EXPECT_EQ(read(), QByteArray("\x01"
                                 "A",
                                 2)); // at 6 ms: the chunk of 5 ms, listed second
    m_clock->advance(2);
    // At 10 ms both chunks of that time, in file order; the header of the first has no byte of its own.
    EXPECT_EQ(read(), QByteArray("\x01"
                                 "A\x01\x01"
                                 "B",
                                 5));
    ASSERT_EQ(flush(3), 0);
    m_clock->advance(8);
    EXPECT_EQ(read(), QByteArray("\x01"
                                 "B\x00\xff",
                                 4));
    // A flush never drops what has not arrived.
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(flush(100), 0);
    m_clock->advance(5);
    EXPECT_EQ(read(), QByteArray("\x01"
                                 "A",
                                 2));
}

TEST_F(SimKitSwo, ReadsWithoutCaptureOrBufferGiveNothing)
{
    open(QStringLiteral("text = x"));
    ASSERT_EQ(start(), 0);
    quint32 n = 16;
    m_kit->swoRead(nullptr, 0, &n);
    EXPECT_EQ(n, 0u);
    m_kit->swoRead(nullptr, 0, nullptr);  // no count: nothing to do, no crash
    EXPECT_EQ(read(16, 2), QByteArray()); // offset at the end
    jlink::SwoStartInfo bad;
    bad.sizeOfStruct = 8;
    EXPECT_NE(m_kit->swoControl(jlink::SwoStart, &bad), 0);
    EXPECT_NE(m_kit->swoControl(jlink::SwoFlush, nullptr), 0);
    EXPECT_NE(m_kit->swoControl(7, nullptr), 0);
    m_kit->close();
    EXPECT_EQ(read(), QByteArray()); // closing ends the capture
}

struct FaultCase
{
    const char *name;
    const char *faults;
    bool startFails, flushFails, stopFails;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class SimKitSwoFaults : public SimKitSwo, public testing::WithParamInterface<FaultCase>
{};

TEST_P(SimKitSwoFaults, EachFailsOnItsOwn)
{
    const FaultCase &c = GetParam();
    open(QStringLiteral("text = x"), QLatin1String(c.faults));
    EXPECT_EQ(start() != 0, c.startFails);
    EXPECT_EQ(flush(1) != 0, c.flushFails);
    EXPECT_EQ(m_kit->swoControl(jlink::SwoStop, nullptr) != 0, c.stopFails);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimKitSwoFaults,
    testing::Values(FaultCase{"none", "", false, false, false},
                    FaultCase{"start", "swo_start_fails = yes", true, false, false},
                    FaultCase{"flush", "swo_flush_fails = yes", false, true, false},
                    FaultCase{"stop", "swo_stop_fails = yes", false, false, true},
                    FaultCase{"all", "swo_fails = yes", true, true, true},
                    FaultCase{"allButStop", "swo_fails = yes\nswo_stop_fails = no", true, true, false}),
    [](const testing::TestParamInfo<FaultCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST(SimKitSwoScenario, BadSwoKeysAreRefused)
{
    for (const char *bad :
         {"chunk = 5", "chunk = x text:a", "chunk = 5 bin:01", "chunk = 5 hex:0", "read_ms = -1", "colour = blue"}) {
        simkit::Scenario scenario;
        QString error;
        EXPECT_FALSE(simkit::Scenario::fromText(QStringLiteral("[swo]\n") + QLatin1String(bad), &scenario, &error))
            << bad;
        EXPECT_TRUE(error.contains(QLatin1String("[swo]"))) << error.toStdString();
    }
}

} // namespace
