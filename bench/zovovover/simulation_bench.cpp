// Runs each scenario's discharge simulation three times and prints the wall time of the whole run
// and of its core (first cell step to the final data's arrival at the report), the cell steps, the
// curve's points and the simulated operating time. Beside it, the closed form of the two-well
// model solves the same load period table exactly; its operating time and wall time are printed
// with the relative difference of the operating times and the ratio of the wall times.
#include <QApplication>
#include <QPointer>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/benchtiming.h"
#include "closedform.h"
#include "fakereport.h"
#include "glucosedemo.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/part.h"
#include "zovovover/simulation/loadperiodtable.h"
#include "zovovover/simulation/simulationrun.h"

namespace {

using bench::Clock;

// Share of the pack's available charge below which the run merges neighbouring periods.
const double mergeShare = 0.01;
const int repeats = 3;

// Counts the cell's steps and notes when the first one was taken; read after the run's thread
// has ended.
struct StepCounter
{
    quint64 steps = 0;
    Clock::time_point first;
};

class CountingCell : public RationalCell
{
public:
    CountingCell(const XmlElement *definition, StepCounter *counter) : RationalCell(definition), m_counter(counter) {}
    void step(Period &period, double dt) override
    {
        if (m_counter->steps++ == 0)
            m_counter->first = Clock::now();
        RationalCell::step(period, dt);
    }

private:
    StepCounter *m_counter;
};

struct Scenario
{
    const char *title;
    const char *cell;
    int series;
    const closedform::CellModel &model;
    std::function<Part *()> part;
};

Part *glucose()
{
    auto *part = new Part(cutoffVoltage.value());
    for (State *state : glucoseDemoStates())
        part->appendState(state);
    return part;
}

Part *constantLoad(double amperes)
{
    auto *part = new Part(cutoffVoltage.value());
    // EM4 draws 20 nA of its own; the external current makes up the rest.
    part->appendState(new State(QStringLiteral("EM4"), QStringLiteral("Pellow"), QStringLiteral("load"), 3600.0, true,
                                amperes - 20.0 * static_cast<double>(1e-9f)));
    return part;
}

Dezuruv *newPack(const Scenario &s, StepCounter *counter)
{
    return new Dezuruv(new CountingCell(DefinitionManager::dezuruvCell(QString::fromLatin1(s.cell)), counter), 1,
                       s.series);
}

struct RunFigures
{
    double wallMs = 0.0;
    double coreMs = 0.0;
    quint64 steps = 0;
    int points = 0;
    double operatingTime = 0.0;
};

bool simulate(const Scenario &s, RunFigures &figures)
{
    StepCounter counter;
    auto *pack = newPack(s, &counter);
    auto *data = new ReportData(QString::fromLatin1(s.title), pack->dezuruvLife(), pack->ratedCapacity(),
                                pack->capacity(), pack->selfDischargeCurrent());
    Part *part = s.part();
    FakeReport report;
    QPointer<SimulationRun> run = new SimulationRun(part, pack, data, &report);
    bool arrived = false;
    Clock::time_point arrival;
    QObject::connect(run.data(), &SimulationRun::simulationDone, &report, [&]() {
        arrival = Clock::now();
        arrived = true;
    });
    counter = StepCounter();
    const Clock::time_point start = Clock::now();
    run->start();
    if (!waitFor([&] { return arrived; }))
        return false;
    figures.wallMs = bench::millisecondsSince(start);
    figures.coreMs = std::chrono::duration<double, std::milli>(arrival - counter.first).count();
    waitFor([&] { return run.isNull(); });
    figures.steps = counter.steps;
    figures.points = report.m_done.count();
    figures.operatingTime = report.m_done.operatingTime();
    return true;
}

// The load period table as the run builds it, per cell of the pack.
closedform::Load runTable(const Scenario &s)
{
    StepCounter counter;
    std::unique_ptr<Dezuruv> pack(newPack(s, &counter));
    std::unique_ptr<Part> part(s.part());
    LoadPeriodTable table = LoadPeriodTable::fromPart(*part);
    table.mergeSmallPeriods(mergeShare * pack->availableCharge());
    table.stretchSinglePeriod(mergeShare * pack->availableCharge(), pack->selfDischargeCurrent());
    closedform::Load load;
    for (int j = 0; j < table.size(); ++j)
        load.emplace_back(table.currents.at(j) / pack->parallelCount(), table.durations.at(j));
    return load;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DefinitionManager definitions;

    const Scenario scenarios[] = {
        {"glucose demo, CR2016", "CR2016", 1, closedform::cr2016, glucose},
        {"glucose demo, CR2032", "CR2032", 1, closedform::cr2032, glucose},
        {"2 x Alkaline AA in series, 1 mA", "Alkaline AA", 2, closedform::alkalineAA,
         [] { return constantLoad(0.001); }},
    };
    std::printf("Median of %d runs. run: the whole simulation; core: first cell step to the final data's arrival.\n"
                "closed form: the same load period table solved exactly, period after period.\n\n",
                repeats);
    std::printf("%-33s %9s %9s %11s %7s %13s %10s | %13s %10s %10s %9s\n", "scenario", "run [ms]", "core [ms]",
                "cell steps", "points", "operating [s]", "operating", "closed [s]", "closed[ms]", "rel. diff",
                "core/cf");
    for (const Scenario &s : scenarios) {
        std::vector<double> walls, cores, closedWalls;
        RunFigures figures;
        for (int r = 0; r < repeats; ++r) {
            if (!simulate(s, figures)) {
                std::printf("%-33s did not finish\n", s.title);
                return 1;
            }
            walls.push_back(figures.wallMs);
            cores.push_back(figures.coreMs);
        }
        const closedform::Load load = runTable(s);
        double closed = 0.0;
        for (int r = 0; r < repeats; ++r) {
            const Clock::time_point start = Clock::now();
            closed = closedform::closedFormOperatingTime(s.model, s.series, load, cutoffVoltage.value());
            closedWalls.push_back(bench::millisecondsSince(start));
        }
        const double core = bench::median(cores);
        const double closedWall = bench::median(closedWalls);
        std::printf("%-33s %9.1f %9.1f %11llu %7d %13.0f %10s | %13.0f %10.3f %10.2e %9.0f\n", s.title,
                    bench::median(walls), core, static_cast<unsigned long long>(figures.steps), figures.points,
                    figures.operatingTime, qPrintable(SIValue(figures.operatingTime, QStringLiteral("s")).toString(2)),
                    closed, closedWall, (figures.operatingTime - closed) / closed, core / closedWall);
    }
    return 0;
}
