#include <gtest/gtest.h>

#include <QPointer>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "application.h"
#include "definitionsenvironment.h"
#include "fakereport.h"
#include "fixedstate.h"
#include "glucosedemo.h"
#include "messagecapture.h"
#include "testcells.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/part.h"
#include "zovovover/model/state.h"
#include "zovovover/simulation/simulationrun.h"

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

State *state(const char *mode, double seconds, bool external = false, double current = 0.0)
{
    return new State(QString::fromLatin1(mode), QStringLiteral("Pellow"), QString(), seconds, external, current);
}

// A pack with the given cell; the start voltage is `full` volts.
Dezuruv *linearPack(double capacity, double selfDischarge, double full, double empty,
                    std::atomic<bool> *deleted = nullptr, double fraction = 1.0, double diffusion = 0.0)
{
    return new Dezuruv(new LinearCell(capacity, selfDischarge, fraction, diffusion, full, empty, deleted), 1, 1);
}

ReportData *reportData(Dezuruv *pack)
{
    return new ReportData(QStringLiteral("test"), pack->dezuruvLife(), pack->ratedCapacity(), pack->capacity(),
                          pack->selfDischargeCurrent());
}

// Runs to the end with a report that acknowledges; returns the final data.
ReportData runToEnd(Part *part, Dezuruv *pack, FakeReport &report)
{
    QPointer<SimulationRun> run = new SimulationRun(part, pack, reportData(pack), &report);
    run->start();
    EXPECT_TRUE(waitFor([&] { return run.isNull(); })) << "the run was not deleted";
    EXPECT_EQ(report.m_dones, 1);
    return report.m_done;
}

TEST(SimulationRun, EndsWithTheLastPointAndAClosingPoint)
{
    Part *part = new Part(1.85);
    part->appendState(state("EM2", 10.0, true, 0.01));
    FakeReport report;
    const ReportData done = runToEnd(part, linearPack(100.0, 0.0, 3.0, 1.0), report);
    const int n = done.count();
    ASSERT_GE(n, 3);
    EXPECT_EQ(done.voltages()[0], 3.0);
    EXPECT_EQ(done.times()[0], 0.0);
    EXPECT_EQ(done.voltages()[n - 1], 0.0);
    EXPECT_EQ(done.times()[n - 1], done.times()[n - 2]);
    EXPECT_LE(done.voltages()[n - 2], 1.85);
    for (int i = 1; i < n; ++i)
        EXPECT_GE(done.times()[i], done.times()[i - 1]);
    // The voltage falls by 2 V over the whole charge: 1.15 V to the cutoff at about 0.01 A.
    EXPECT_NEAR(done.operatingTime(), 1.15 / 2.0 * 100.0 / (0.01 + 610e-9), 200.0);
    EXPECT_TRUE(report.m_allInGuiThread);
    EXPECT_EQ(report.m_updates, n - 2);
    EXPECT_GE(report.m_first.count(), 2);
}

TEST(SimulationRun, StartAtTheCutoffEndsAtOnce)
{
    Part *part = new Part(1.85);
    part->appendState(state("EM0", 1.0));
    FakeReport report;
    const ReportData done = runToEnd(part, linearPack(100.0, 0.0, 1.85, 1.0), report);
    ASSERT_EQ(done.count(), 3);
    EXPECT_EQ(done.voltages()[0], 1.85);
    EXPECT_EQ(done.voltages()[1], 1.85);
    EXPECT_EQ(done.voltages()[2], 0.0);
    EXPECT_EQ(done.times()[2], 0.0);
    EXPECT_EQ(done.averageCurrent(), 0.0);
}

TEST(SimulationRun, EmittedCopiesKeepTheirPoints)
{
    Part *part = new Part(1.85);
    part->appendState(state("EM2", 10.0, true, 0.01));
    FakeReport report;
    const ReportData done = runToEnd(part, linearPack(100.0, 0.0, 3.0, 1.0), report);
    ASSERT_GE(report.m_updates, 2);
    EXPECT_EQ(report.m_first.count(), 2);
    EXPECT_EQ(report.m_first.voltages()[0], 3.0);
    EXPECT_EQ(report.m_first.voltages()[1], done.voltages()[1]);
    EXPECT_GT(report.m_first.remainingCharge(), done.remainingCharge());
}

TEST(SimulationRun, ClosingTheReportAbortsAStepping)
{
    std::atomic<bool> cellDeleted{false};
    Part *part = new Part(1.85);
    // 5000 A moves the voltage by 0.01 V every half second of simulated time.
    QPointer<State> clone = state("EM0", 1.0, true, 5000.0);
    part->appendState(clone);
    // A diffusion bound of a microsecond: this run would take days.
    Dezuruv *pack = linearPack(1e6, 0.0, 3.0, 1.0, &cellDeleted, 0.5, 1e3);
    auto *report = new FakeReport;
    QPointer<SimulationRun> run = new SimulationRun(part, pack, reportData(pack), report);
    run->start();
    ASSERT_TRUE(waitFor([&] { return report->m_updates > 0; }, 60000));
    delete report; // returns once the run's thread has finished
    EXPECT_TRUE(run.isNull() || run->isFinished());
    EXPECT_TRUE(waitFor([&] { return run.isNull(); }));
    EXPECT_TRUE(cellDeleted);
    EXPECT_TRUE(clone.isNull());
}

TEST(SimulationRun, ClosingTheReportWhileTheRunWaitsAbortsIt)
{
    std::atomic<bool> cellDeleted{false};
    Part *part = new Part(1.85);
    part->appendState(state("EM2", 10.0, true, 0.01));
    Dezuruv *pack = linearPack(100.0, 0.0, 3.0, 1.0, &cellDeleted);
    auto *report = new FakeReport(false);
    QPointer<SimulationRun> run = new SimulationRun(part, pack, reportData(pack), report);
    run->start();
    ASSERT_TRUE(waitFor([&] { return report->m_dones == 1; }));
    QThread::msleep(20);
    EXPECT_FALSE(run.isNull());
    EXPECT_FALSE(run->isFinished());
    delete report;
    EXPECT_TRUE(waitFor([&] { return run.isNull(); }));
    EXPECT_TRUE(cellDeleted);
}

TEST(SimulationRun, AfterTheHandShakeTheReportIsOnItsOwn)
{
    std::atomic<bool> cellDeleted{false};
    Part *part = new Part(1.85);
    part->appendState(state("EM2", 10.0, true, 0.01));
    auto report = std::make_unique<FakeReport>();
    int destroyedSeen = 0;
    QObject::connect(report.get(), &QObject::destroyed, [&] { ++destroyedSeen; });
    runToEnd(part, linearPack(100.0, 0.0, 3.0, 1.0, &cellDeleted), *report);
    EXPECT_TRUE(cellDeleted);
    report.reset();
    // Other listeners of the report keep their connections.
    EXPECT_EQ(destroyedSeen, 1);
}

TEST(SimulationRun, TwoRunsAtOnce)
{
    FakeReport first, second;
    Part *a = new Part(1.85);
    a->appendState(state("EM2", 10.0, true, 0.01));
    Part *b = new Part(1.85);
    b->appendState(state("EM2", 10.0, true, 0.02));
    Dezuruv *packA = linearPack(100.0, 0.0, 3.0, 1.0);
    Dezuruv *packB = linearPack(100.0, 0.0, 3.0, 1.0);
    QPointer<SimulationRun> runA = new SimulationRun(a, packA, reportData(packA), &first);
    QPointer<SimulationRun> runB = new SimulationRun(b, packB, reportData(packB), &second);
    runA->start();
    runB->start();
    ASSERT_TRUE(waitFor([&] { return runA.isNull() && runB.isNull(); }));
    EXPECT_NEAR(first.m_done.operatingTime() / second.m_done.operatingTime(), 2.0, 0.01);
}

// A pack of the named built-in cell, or of the linear test cell when no name is given.
struct PackSpec
{
    const char *cell;
    double capacity;
    double selfDischarge;
    double fraction;
    double diffusion;
};

Dezuruv *makePack(const PackSpec &spec)
{
    if (spec.cell)
        return new Dezuruv(new RationalCell(DefinitionManager::dezuruvCell(QString::fromLatin1(spec.cell))), 1, 1);
    return new Dezuruv(new LinearCell(spec.capacity, spec.selfDischarge, spec.fraction, spec.diffusion, 3.0, 1.0), 1,
                       1);
}

struct RefusalCase
{
    const char *title;
    PackSpec pack;
    // Amperes and seconds per state; a current of minusSelfDischarge stands for minus the pack's
    // self-discharge current.
    std::vector<std::pair<double, double>> states;
    const char *refusal;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.title; }

const double minusSelfDischarge = -1e300;
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const char *const badCurrent = "Every state must draw a finite, non-negative current.";
const char *const neverRunsDown = "The battery would never run down: over one cycle of the states the load and the "
                                  "self-discharge draw no charge from it.";
const char *const tooManySteps =
    "The battery would take more than 1000000000 simulation steps to run down under this load.";

Part *makePart(const RefusalCase &c, const Dezuruv &pack)
{
    auto *part = new Part(1.85);
    for (const auto &state : c.states) {
        const double current = state.first == minusSelfDischarge ? -pack.selfDischargeCurrent() : state.first;
        part->appendState(new FixedState(current, state.second));
    }
    return part;
}

class Refusals : public ::testing::TestWithParam<RefusalCase>
{};

TEST_P(Refusals, AreNamedBeforeTheStartAndEndTheRunWithFinitePoints)
{
    const RefusalCase &c = GetParam();
    {
        std::unique_ptr<Dezuruv> pack(makePack(c.pack));
        std::unique_ptr<Part> part(makePart(c, *pack));
        EXPECT_EQ(SimulationRun::loadProblem(*part, *pack).toStdString(), c.refusal);
    }

    Dezuruv *pack = makePack(c.pack);
    Part *part = makePart(c, *pack);
    MessageCapture capture;
    FakeReport report;
    QPointer<SimulationRun> run = new SimulationRun(part, pack, reportData(pack), &report);
    run->start();
    ASSERT_TRUE(waitFor([&] { return run.isNull(); }, 60000)) << "the run did not end";
    EXPECT_TRUE(
        capture.contains(QtWarningMsg, QStringLiteral("Simulation refused: ") + QString::fromLatin1(c.refusal)));
    ASSERT_EQ(report.m_dones, 1);
    const ReportData &done = report.m_done;
    ASSERT_EQ(done.count(), 3);
    const double start = done.voltages()[0];
    EXPECT_TRUE(std::isfinite(start));
    EXPECT_EQ(done.voltages()[1], start);
    EXPECT_EQ(done.voltages()[2], 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(done.times()[i], 0.0);
    EXPECT_EQ(report.m_updates, 1);
}

INSTANTIATE_TEST_SUITE_P(
    LoadsThatCannotRun, Refusals,
    ::testing::Values(
        RefusalCase{"first state not a number, cell without diffusion",
                    {"Alkaline AA", 0, 0, 0, 0},
                    {{notANumber, 10.0}, {0.001, 10.0}},
                    badCurrent},
        RefusalCase{"first state drawing minus the self-discharge, cell without diffusion",
                    {"Lithium AAA", 0, 0, 0, 0},
                    {{minusSelfDischarge, 10.0}, {0.001, 10.0}},
                    badCurrent},
        RefusalCase{"idle cell without self-discharge", {nullptr, 100.0, 0.0, 1.0, 0.0}, {{0.0, 5.0}}, neverRunsDown},
        RefusalCase{"idle coin cell without self-discharge",
                    {nullptr, 100.0, 0.0, 0.5, 1e-5},
                    {{0.0, 5.0}, {0.0, 1.0}},
                    neverRunsDown},
        RefusalCase{"negative self-discharge cancelling the load",
                    {nullptr, 100.0, -0.001, 1.0, 0.0},
                    {{0.002, 1.0}, {0.0, 1.0}},
                    neverRunsDown},
        RefusalCase{"negative self-discharge beyond the load",
                    {nullptr, 100.0, -0.002, 1.0, 0.0},
                    {{0.001, 1.0}},
                    neverRunsDown},
        RefusalCase{"capacity beyond the step bound, with diffusion",
                    {nullptr, 1e13, 0.0, 0.5, 1e-5},
                    {{0.001, 1.0}},
                    tooManySteps},
        RefusalCase{"idle coin cell a million times too large, leaking",
                    {nullptr, 795e6, 0.274e-6, 0.58, 1.79e-6},
                    {{0.0, 1.0}},
                    tooManySteps},
        RefusalCase{"every state lasting 0 s",
                    {nullptr, 100.0, 0.0, 1.0, 0.0},
                    {{0.001, 0.0}, {0.0, 0.0}},
                    "The states of the system you want to simulate must last longer than 0 s."}));

TEST(SimulationRun, BuiltInCellsUnderTheDemoAreAccepted)
{
    for (const char *cell :
         {"CR2016", "CR2025", "CR2032", "Alkaline AA", "Alkaline AAA", "Lithium AA", "Lithium AAA"}) {
        Dezuruv pack(new RationalCell(DefinitionManager::dezuruvCell(QString::fromLatin1(cell))), 1, 1);
        Part part(1.85);
        for (State *state : glucoseDemoStates())
            part.appendState(state);
        EXPECT_EQ(SimulationRun::loadProblem(part, pack).toStdString(), "") << cell;
    }
    // A cell that only leaks runs down, and so does a load without self-discharge.
    Dezuruv leaking(new LinearCell(100.0, 1e-6, 1.0, 0.0, 3.0, 1.0), 1, 1);
    Part idle(1.85);
    idle.appendState(new FixedState(0.0, 5.0));
    EXPECT_EQ(SimulationRun::loadProblem(idle, leaking).toStdString(), "");
    Dezuruv tight(new LinearCell(100.0, 0.0, 1.0, 0.0, 3.0, 1.0), 1, 1);
    Part drawing(1.85);
    drawing.appendState(new FixedState(1e-6, 5.0));
    EXPECT_EQ(SimulationRun::loadProblem(drawing, tight).toStdString(), "");
}

} // namespace
