#include <gtest/gtest.h>

#include <QPointer>
#include <atomic>
#include <cmath>
#include <memory>

#include "definitionsenvironment.h"
#include "fakereport.h"
#include "qtapplication.h"
#include "testcells.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/part.h"
#include "zovovover/model/state.h"
#include "zovovover/simulation/simulationrun.h"

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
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
    EXPECT_EQ(report.dones, 1);
    return report.done;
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
    EXPECT_TRUE(report.allInGuiThread);
    EXPECT_EQ(report.updates, n - 2);
    EXPECT_GE(report.first.count(), 2);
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
    ASSERT_GE(report.updates, 2);
    EXPECT_EQ(report.first.count(), 2);
    EXPECT_EQ(report.first.voltages()[0], 3.0);
    EXPECT_EQ(report.first.voltages()[1], done.voltages()[1]);
    EXPECT_GT(report.first.remainingCharge(), done.remainingCharge());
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
    ASSERT_TRUE(waitFor([&] { return report->updates > 0; }, 60000));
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
    ASSERT_TRUE(waitFor([&] { return report->dones == 1; }));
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
    EXPECT_NEAR(first.done.operatingTime() / second.done.operatingTime(), 2.0, 0.01);
}

TEST(SimulationRun, LoadsThatCannotRunAreNamedAndEndAtOnce)
{
    Dezuruv pack(new LinearCell(100.0, 0.0, 1.0, 0.0, 3.0, 1.0), 1, 1);
    Part timeless(1.85);
    timeless.appendState(state("EM0", 0.0));
    EXPECT_FALSE(SimulationRun::loadProblem(timeless, pack).isEmpty());

    Part negative(1.85);
    negative.appendState(state("EM2", 1.0, true, -1.0));
    EXPECT_FALSE(SimulationRun::loadProblem(negative, pack).isEmpty());

    Part fine(1.85);
    fine.appendState(state("EM2", 1.0));
    EXPECT_TRUE(SimulationRun::loadProblem(fine, pack).isEmpty());

    Part *part = new Part(1.85);
    part->appendState(state("EM0", 0.0));
    part->appendState(state("EM2", 0.0));
    FakeReport report;
    const ReportData done = runToEnd(part, linearPack(100.0, 0.0, 3.0, 1.0), report);
    ASSERT_EQ(done.count(), 3);
    EXPECT_EQ(done.operatingTime(), 0.0);
    EXPECT_EQ(done.voltages()[1], 3.0);
}

TEST(SimulationRun, PackThatNeverRunsDownIsNamed)
{
    // EM4 draws 20 nA; an external current of minus that leaves nothing.
    const double em4 = 20.0 * static_cast<double>(1e-9f);
    Dezuruv pack(new LinearCell(100.0, 0.0, 1.0, 0.0, 3.0, 1.0), 1, 1);
    Part idle(1.85);
    idle.appendState(state("EM4", 5.0, true, -em4));
    EXPECT_FALSE(SimulationRun::loadProblem(idle, pack).isEmpty());
    Dezuruv leaking(new LinearCell(100.0, 1e-6, 1.0, 0.0, 3.0, 1.0), 1, 1);
    EXPECT_TRUE(SimulationRun::loadProblem(idle, leaking).isEmpty());
}

} // namespace
