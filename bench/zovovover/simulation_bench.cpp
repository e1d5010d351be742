// Runs one simulation per scenario and prints its wall time, the number of cell steps and the
// simulated operating time.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <cstdio>
#include <functional>

#include "fakereport.h"
#include "glucosedemo.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/definitionnames.h"
#include "zovovover/model/part.h"
#include "zovovover/simulation/simulationrun.h"

namespace {

// A cell that counts its steps; the count is read after the run's thread has ended.
class CountingCell : public RationalCell
{
public:
    CountingCell(const XmlElement *definition, quint64 *steps) : RationalCell(definition), steps(steps) {}
    void step(Period &period, double dt) override
    {
        ++*steps;
        RationalCell::step(period, dt);
    }

private:
    quint64 *steps;
};

struct Scenario
{
    const char *title;
    const char *cell;
    int series;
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DefinitionManager definitions;

    const Scenario scenarios[] = {
        {"glucose demo, CR2016", "CR2016", 1, glucose},
        {"glucose demo, CR2032", "CR2032", 1, glucose},
        {"2 x Alkaline AA in series, 1 mA", "Alkaline AA", 2, [] { return constantLoad(0.001); }},
    };
    std::printf("%-36s %12s %14s %16s %14s\n", "scenario", "wall [ms]", "cell steps", "operating [s]", "operating");
    for (const Scenario &s : scenarios) {
        quint64 steps = 0;
        auto *pack = new Dezuruv(new CountingCell(DefinitionManager::dezuruvCell(QString::fromLatin1(s.cell)), &steps),
                                 1, s.series);
        auto *data = new ReportData(QString::fromLatin1(s.title), pack->dezuruvLife(), pack->ratedCapacity(),
                                    pack->capacity(), pack->selfDischargeCurrent());
        FakeReport report;
        QPointer<SimulationRun> run = new SimulationRun(s.part(), pack, data, &report);
        QElapsedTimer timer;
        timer.start();
        run->start();
        if (!waitFor([&] { return report.dones > 0; })) {
            std::printf("%-36s did not finish\n", s.title);
            return 1;
        }
        const qint64 wall = timer.elapsed();
        waitFor([&] { return run.isNull(); });
        const double time = report.done.operatingTime();
        std::printf("%-36s %12lld %14llu %16.0f %14s\n", s.title, static_cast<long long>(wall),
                    static_cast<unsigned long long>(steps), time,
                    qPrintable(SIValue(time, QStringLiteral("s")).toString(2)));
    }
    return 0;
}
