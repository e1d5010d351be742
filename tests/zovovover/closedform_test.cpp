// Simulated operating times against the closed-form solution of the two-well model.
#include <gtest/gtest.h>

#include <QPointer>
#include <cmath>
#include <functional>
#include <string>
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
    EXPECT_EQ(report.m_dones, 1);
    return report.m_done;
}

// A part drawing the given currents in turn, each (current, duration); every state's figure holds the
// EM4 floor the part adds itself.
Part *partDrawing(const Load &states)
{
    const double em4 = 20 * nano;
    auto *part = new Part(1.85);
    for (const auto &[current, duration] : states)
        part->appendState(
            new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QString(), duration, true, current - em4));
    return part;
}

Part *glucosePart()
{
    auto *part = new Part(1.85);
    for (State *state : glucoseDemoStates())
        part->appendState(state);
    return part;
}

struct ClosedFormCase
{
    const char *name;
    const char *cellName; // in the definitions
    const CellModel *cell;
    int series;
    Load load;                        // per cell, cyclic, for the closed form
    std::function<Part *()> makePart; // the same load as the simulated part's states
    double averageCurrent;
    double averageTolerance; // absolute; negative: not compared
};

void PrintTo(const ClosedFormCase &c, std::ostream *os) { *os << c.name; }

class ClosedFormTable : public testing::TestWithParam<ClosedFormCase>
{};

TEST_P(ClosedFormTable, SimulationMatchesTheClosedForm)
{
    const ClosedFormCase &c = GetParam();
    const double expected = closedFormOperatingTime(*c.cell, c.series, c.load, 1.85);
    ASSERT_GT(expected, 0.0);
    const ReportData done = simulate(c.cellName, c.series, c.makePart());
    for (int i = 0; i < done.count(); ++i)
        ASSERT_TRUE(std::isfinite(done.voltages()[i]) && std::isfinite(done.times()[i])) << i;
    EXPECT_NEAR(done.operatingTime() / expected, 1.0, 0.005)
        << "simulated " << done.operatingTime() << " s, closed form " << expected << " s";
    if (c.averageTolerance >= 0) {
        EXPECT_NEAR(done.averageCurrent(), c.averageCurrent, c.averageTolerance);
    }
}

// A constant load is one state of any length against a single endless period.
ClosedFormCase constantLoad(const char *name, const char *cellName, const CellModel &cell, int series, double load)
{
    return ClosedFormCase{name,   cellName,       &cell,
                          series, {{load, 1e12}}, [load] { return partDrawing({{load, 3600.0}}); },
                          load,   load * 0.001};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedFormTable,
    testing::Values(
        // Average current: the mean load of the states, weighted by their durations.
        ClosedFormCase{"glucoseDemoOnACoinCell", "CR2016", &cr2016, 1, glucoseLoad(), glucosePart,
                       meanLoad(glucoseLoad()), meanLoad(glucoseLoad()) * 0.001},
        constantLoad("constantLoadOnACoinCell", "CR2032", cr2032, 1, 0.0001),
        constantLoad("constantLoadOnTwoAlkalineCellsInSeries", "Alkaline AA", alkalineAA, 2, 0.001),
        // A long load, then a period without any current: on a cell without diffusion its step has no bound
        // of its own.
        ClosedFormCase{"idlePeriodOnACellWithoutDiffusion",
                       "Alkaline AA",
                       &alkalineAA,
                       2,
                       {{0.003, 50000.0}, {0.0, 50000.0}},
                       [] {
                           return partDrawing({{0.003, 50000.0}, {0.0, 50000.0}});
                       },
                       0,
                       -1},
        // Self-discharge alone runs the pack down through a lone period without current.
        ClosedFormCase{"selfDischargeAlone",
                       "Alkaline AA",
                       &alkalineAA,
                       2,
                       {{0.0, 1e12}},
                       [] {
                           return partDrawing({{0.0, 1.0}});
                       },
                       0,
                       1e-9}),
    [](const testing::TestParamInfo<ClosedFormCase> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
