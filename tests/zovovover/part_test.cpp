/*
 * Checks the Part as an owner of states and a cursor over them. fillPeriod() copies the current
 * state into a Period without moving on, nextState() advances and wraps around, and appendState()
 * returns the cursor to the first state.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "messagecapture.h"
#include "zovovover/model/part.h"
#include "zovovover/model/period.h"
#include "zovovover/model/state.h"

namespace {

// The states differ only in duration, which lets a test tell which one filled the Period. They are
// made on the heap because the part deletes them.
State *stateLasting(double seconds)
{
    return new State(QStringLiteral("EM2"), QStringLiteral("Pellow"), QString(), seconds, false, 0.001);
}

TEST(Part, EmptyPartLogsAndClearsTheCurrent)
{
    Part part(1.85);
    EXPECT_EQ(part.cutoffVoltage(), 1.85);
    EXPECT_EQ(part.stateCount(), 0);
    Period period;
    period.current = 1.0;
    period.duration = 2.0;
    period.voltage = 3.0;
    period.frequency = 4.0;
    MessageCapture capture;
    part.fillPeriod(period);
    EXPECT_TRUE(capture.contains(QtCriticalMsg, QStringLiteral("No states to simulate")));
    // Only the current is cleared; the other three fields keep the values set above.
    EXPECT_EQ(period.current, 0.0);
    EXPECT_EQ(period.duration, 2.0);
    EXPECT_EQ(period.voltage, 3.0);
    EXPECT_EQ(period.frequency, 4.0);
    EXPECT_EQ(part.clone(), nullptr);
    EXPECT_EQ(part.configurationWidget(nullptr), nullptr);
}

TEST(Part, CyclesThroughItsStates)
{
    Part part(1.85);
    part.appendState(stateLasting(1.0));
    part.appendState(stateLasting(2.0));
    part.appendState(stateLasting(3.0));
    Period period;
    QList<double> durations;
    // The fourth reading shows the wrap from the last state to the first.
    for (int i = 0; i < 4; ++i) {
        part.fillPeriod(period);
        durations.append(period.duration);
        part.nextState();
    }
    EXPECT_EQ(durations, (QList<double>{1.0, 2.0, 3.0, 1.0}));

    // After four advances the cursor is on the second state. Appending must reset it, so 1.0 is
    // expected and not 2.0.
    part.appendState(stateLasting(4.0));
    part.fillPeriod(period);
    EXPECT_EQ(period.duration, 1.0);
}

TEST(Part, FillingTwiceGivesTheSameCurrent)
{
    Part part(1.85);
    part.appendState(stateLasting(1.0));
    Period period;
    part.fillPeriod(period);
    // The current has to be assigned, not added to what the Period already holds.
    const double once = period.current;
    part.fillPeriod(period);
    EXPECT_EQ(period.current, once);
    EXPECT_GT(once, 0.0);
}

TEST(Part, DeletesItsStates)
{
    // QPointer becomes null when its object is destroyed, so it can be tested after the part has
    // left the inner scope.
    QPointer<State> kept;
    {
        Part part(1.85);
        State *state = stateLasting(1.0);
        kept = state;
        part.appendState(state);
        EXPECT_FALSE(kept.isNull());
    }
    EXPECT_TRUE(kept.isNull());
}

} // namespace
