// Simulated operating times against the closed-form solution of the two-well model.
#include <gtest/gtest.h>

#include <QPointer>
#include <cmath>
#include <functional>
#include <vector>

#include "closedform.h"
#include "fakereport.h"
#include "glucosedemo.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/part.h"
#include "zovovover/simulation/simulationrun.h"

using namespace closedform;

namespace {

const double nano = static_cast<double>(1e-9f);

ReportData simulate(const char *cellName, int series, Part *part)
{
    auto *pack =
        new Dezuruv(new RationalCell(DefinitionManager::dezuruvCell(QString::fromLatin1(cellName))), 1, series);
    FakeReport report;
    auto *data = new ReportData(QStringLiteral("closed form"), pack->dezuruvLife(), pack->ratedCapacity(),
                                pack->capacity(), pack->selfDischargeCurrent());
    QPointer<SimulationRun> run = new SimulationRun(part, pack, data, &report);
    run->start();
    EXPECT_TRUE(waitFor([&] { return run.isNull(); }));
    EXPECT_EQ(report.dones, 1);
    return report.done;
}

Part *glucosePart()
{
    auto *part = new Part(1.85);
    for (State *state : glucoseDemoStates())
        part->appendState(state);
    return part;
}

TEST(ClosedForm, GlucoseDemoOnACoinCell)
{
    const auto load = glucoseLoad();
    const double expected = closedFormOperatingTime(cr2016, 1, load, 1.85);
    ASSERT_GT(expected, 0.0);
    const ReportData done = simulate("CR2016", 1, glucosePart());
    EXPECT_NEAR(done.operatingTime() / expected, 1.0, 0.005)
        << "simulated " << done.operatingTime() << " s, closed form " << expected << " s";
    // Average current: the mean load of the states, weighted by their durations.
    EXPECT_NEAR(done.averageCurrent() / meanLoad(load), 1.0, 0.001);
}

TEST(ClosedForm, ConstantLoadOnACoinCell)
{
    const double load = 0.0001;
    const double expected = closedFormOperatingTime(cr2032, 1, {{load, 1e12}}, 1.85);
    auto *part = new Part(1.85);
    part->appendState(
        new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(), 3600.0, true, load - 20 * nano));
    const ReportData done = simulate("CR2032", 1, part);
    EXPECT_NEAR(done.operatingTime() / expected, 1.0, 0.005)
        << "simulated " << done.operatingTime() << " s, closed form " << expected << " s";
    EXPECT_NEAR(done.averageCurrent() / load, 1.0, 0.001);
}

TEST(ClosedForm, ConstantLoadOnTwoAlkalineCellsInSeries)
{
    const double load = 0.001;
    const double expected = closedFormOperatingTime(alkalineAA, 2, {{load, 1e12}}, 1.85);
    auto *part = new Part(1.85);
    part->appendState(
        new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(), 3600.0, true, load - 20 * nano));
    const ReportData done = simulate("Alkaline AA", 2, part);
    EXPECT_NEAR(done.operatingTime() / expected, 1.0, 0.005)
        << "simulated " << done.operatingTime() << " s, closed form " << expected << " s";
    EXPECT_NEAR(done.averageCurrent() / load, 1.0, 0.001);
}

TEST(ClosedForm, IdlePeriodOnACellWithoutDiffusion)
{
    // A long load, then a period without any current: on a cell without diffusion its step
    // has no bound of its own.
    const double em4 = 20 * nano;
    const double load = 0.003;
    std::vector<std::pair<double, double>> periods{{load, 50000.0}, {0.0, 50000.0}};
    const double expected = closedFormOperatingTime(alkalineAA, 2, periods, 1.85);
    auto *part = new Part(1.85);
    part->appendState(new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(), 50000.0, true, load - em4));
    part->appendState(new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(), 50000.0, true, -em4));
    const ReportData done = simulate("Alkaline AA", 2, part);
    for (int i = 0; i < done.count(); ++i)
        ASSERT_TRUE(std::isfinite(done.voltages()[i]) && std::isfinite(done.times()[i])) << i;
    EXPECT_NEAR(done.operatingTime() / expected, 1.0, 0.005)
        << "simulated " << done.operatingTime() << " s, closed form " << expected << " s";
}

TEST(ClosedForm, SelfDischargeAloneRunsDownALonePeriodWithoutCurrent)
{
    const double em4 = 20 * nano;
    const double expected = closedFormOperatingTime(alkalineAA, 2, {{0.0, 1e12}}, 1.85);
    auto *part = new Part(1.85);
    part->appendState(new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(), 1.0, true, -em4));
    const ReportData done = simulate("Alkaline AA", 2, part);
    EXPECT_NEAR(done.operatingTime() / expected, 1.0, 0.005)
        << "simulated " << done.operatingTime() << " s, closed form " << expected << " s";
    EXPECT_NEAR(done.averageCurrent(), 0.0, 1e-9);
}

} // namespace
