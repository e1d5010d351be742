/*
 * Checks how a table of load periods, held as two parallel columns of currents and durations, is
 * prepared for simulation. Neighbouring periods of little charge are merged into one with the same
 * total charge and time, and a table left with a single period may then be stretched until it
 * reaches the threshold. Merging comes first, since only it shows whether one period is left.
 * Further tests cover the checks that reject a table and the reading of a table from a Part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zovovover/model/part.h"
#include "zovovover/model/period.h"
#include "zovovover/model/state.h"
#include "zovovover/simulation/loadperiodtable.h"

namespace {

// Threshold 1 A s throughout: a period is small when current x duration <= 1.
const double threshold = 1.0;

// Appends to both columns together, so that entry j of each describes the same period.
LoadPeriodTable table(std::initializer_list<std::pair<double, double>> entries)
{
    LoadPeriodTable t;
    for (const auto &e : entries) {
        t.currents.append(e.first);
        t.durations.append(e.second);
    }
    return t;
}

void expectEntries(const LoadPeriodTable &t, std::initializer_list<std::pair<double, double>> expected)
{
    // A wrong size ends the helper here, before at(j) could run past the end of the table.
    ASSERT_EQ(t.size(), int(expected.size()));
    int j = 0;
    for (const auto &e : expected) {
        EXPECT_DOUBLE_EQ(t.currents.at(j), e.first) << "entry " << j;
        EXPECT_DOUBLE_EQ(t.durations.at(j), e.second) << "entry " << j;
        ++j;
    }
}

TEST(LoadPeriodTable, LargePeriodsPassUnchanged)
{
    LoadPeriodTable t = table({{2.0, 1.0}, {0.5, 4.0}, {3.0, 3.0}});
    t.mergeSmallPeriods(threshold);
    expectEntries(t, {{2.0, 1.0}, {0.5, 4.0}, {3.0, 3.0}});
}

TEST(LoadPeriodTable, SmallSmallLargeSmall)
{
    LoadPeriodTable t = table({{0.1, 2.0}, {0.5, 1.0}, {2.0, 1.0}, {0.3, 1.0}});
    t.mergeSmallPeriods(threshold);
    // The first two carry 0.2 + 0.5 = 0.7 A s in 3 s, hence 0.7 / 3 A. The last period is small
    // too, but the large one between them keeps it separate.
    expectEntries(t, {{0.7 / 3.0, 3.0}, {2.0, 1.0}, {0.3, 1.0}});
}

TEST(LoadPeriodTable, SmallLargeSmallSmall)
{
    LoadPeriodTable t = table({{0.3, 1.0}, {2.0, 1.0}, {0.2, 1.0}, {0.4, 1.0}});
    t.mergeSmallPeriods(threshold);
    // The merged current is weighted by time: 0.6 A s over 2 s.
    expectEntries(t, {{0.3, 1.0}, {2.0, 1.0}, {0.3, 2.0}});
}

TEST(LoadPeriodTable, OnlySmallPeriodsBecomeOneStretchedPeriod)
{
    LoadPeriodTable t = table({{0.1, 1.0}, {0.3, 1.0}});
    t.mergeSmallPeriods(threshold);
    expectEntries(t, {{0.2, 2.0}});
    t.stretchSinglePeriod(threshold, 0.0);
    // At 0.2 A it takes 1 / 0.2 = 5 s to draw the threshold charge.
    expectEntries(t, {{0.2, 5.0}});
}

TEST(LoadPeriodTable, ALongSinglePeriodKeepsItsDuration)
{
    LoadPeriodTable t = table({{2.0, 3.0}});
    t.mergeSmallPeriods(threshold);
    t.stretchSinglePeriod(threshold, 0.0);
    // 6 A s is already above the threshold, and stretching must not shorten the period to 0.5 s.
    expectEntries(t, {{2.0, 3.0}});
}

TEST(LoadPeriodTable, ChargeAtTheThresholdCountsAsSmall)
{
    LoadPeriodTable t = table({{1.0, 1.0}, {2.0, 1.0}});
    t.mergeSmallPeriods(threshold);
    expectEntries(t, {{1.0, 1.0}, {2.0, 1.0}});
    LoadPeriodTable u = table({{1.0, 1.0}, {0.5, 1.0}});
    u.mergeSmallPeriods(threshold);
    // Each period is small by itself, so they merge even though the result carries 1.5 A s.
    expectEntries(u, {{0.75, 2.0}});
}

TEST(LoadPeriodTable, ZeroDurationsLeaveNoTrace)
{
    // The entry of 5 A lasts 0 s and must not separate its neighbours, which merge to 0.6 A s over
    // 2 s. The one between the two large periods must not survive as a small period.
    LoadPeriodTable t = table({{0.2, 1.0}, {5.0, 0.0}, {0.4, 1.0}, {2.0, 1.0}, {0.5, 0.0}, {3.0, 1.0}});
    t.mergeSmallPeriods(threshold);
    expectEntries(t, {{0.3, 2.0}, {2.0, 1.0}, {3.0, 1.0}});

    LoadPeriodTable none = table({{0.2, 0.0}, {5.0, 0.0}});
    none.mergeSmallPeriods(threshold);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(table({{0.2, 0.0}, {5.0, 0.0}}).problem().isEmpty());
}

TEST(LoadPeriodTable, LonePeriodWithoutCurrentIsSetByTheSelfDischarge)
{
    LoadPeriodTable t = table({{0.0, 1.0}});
    // Without a load the self-discharge sets the duration, 1 / 0.01 = 100 s. With both at 0 the
    // threshold is never reached, so the duration stays as it was.
    t.stretchSinglePeriod(threshold, 0.01);
    expectEntries(t, {{0.0, 100.0}});
    LoadPeriodTable never = table({{0.0, 1.0}});
    never.stretchSinglePeriod(threshold, 0.0);
    expectEntries(never, {{0.0, 1.0}});
}

TEST(LoadPeriodTable, ProblemsOfATable)
{
    EXPECT_TRUE(table({{0.1, 1.0}, {0.0, 2.0}}).problem().isEmpty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(table({{nan, 1.0}}).problem().isEmpty());
    EXPECT_FALSE(table({{-0.1, 1.0}}).problem().isEmpty());
    EXPECT_FALSE(table({{inf, 1.0}}).problem().isEmpty());
    // The negative duration must be found by itself, as the sum of 4 s looks valid.
    EXPECT_FALSE(table({{0.1, -1.0}, {0.1, 5.0}}).problem().isEmpty());
    EXPECT_FALSE(table({{0.1, inf}}).problem().isEmpty());
    // Both durations are finite, but their sum exceeds the largest double.
    EXPECT_FALSE(table({{0.1, 1e308}, {0.1, 1e308}}).problem().isEmpty());
    EXPECT_FALSE(LoadPeriodTable().problem().isEmpty());
}

TEST(LoadPeriodTable, BuiltFromThePartInOrder)
{
    Part part(1.85);
    part.appendState(new State(QStringLiteral("EM0"), QStringLiteral("Pellow"), QString(), 2.0, false, 0.0));
    part.appendState(new State(QStringLiteral("EM2"), QStringLiteral("Pellow"), QString(), 3.0, true, 0.01));
    const LoadPeriodTable t = LoadPeriodTable::fromPart(part);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t.durations, (QVector<double>{2.0, 3.0}));
    EXPECT_NEAR(t.currents.at(0), 0.00256572, 1e-8);
    EXPECT_NEAR(t.currents.at(1), 0.01 + 610e-9, 1e-12);
    // The cursor is back on the first state.
    Period period;
    // Reading the table moves through the states of the part; a cursor left on the second one
    // would give 3 s here.
    part.fillPeriod(period);
    EXPECT_EQ(period.duration, 2.0);
}

} // namespace
