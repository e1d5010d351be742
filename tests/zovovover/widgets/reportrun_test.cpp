#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>

#include <qwt_plot_curve.h>
#include <qwt_point_data.h>

#include "fakereport.h"
#include "pictures.h"
#include "testcells.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/model/part.h"
#include "zovovover/model/state.h"
#include "zovovover/simulation/simulationrun.h"
#include "zovovover/widgets/plot.h"
#include "zovovover/widgets/report.h"

namespace {

// What a run and its report tab are made of, as the start of a simulation makes them.
struct Simulation
{
    Simulation(State *state, LinearCell *cell) : part(new Part(1.85)), pack(new Dezuruv(cell, 1, 1))
    {
        part->appendState(state);
        data = new ReportData(QStringLiteral("Linear cell test - 1 x 1 LinearCell"), pack->dezuruvLife(),
                              pack->ratedCapacity(), pack->capacity(), pack->selfDischargeCurrent());
        Period start;
        pack->step(start, 0.0);
        report = new Report(*data, start.voltage);
        run = new SimulationRun(part, pack, data, report);
    }

    Part *part;
    Dezuruv *pack;
    ReportData *data;
    QPointer<Report> report;
    QPointer<SimulationRun> run;
};

State *externalLoad(const char *mode, double seconds, double current)
{
    return new State(QString::fromLatin1(mode), QStringLiteral("Pellow"), QString(), seconds, true, current);
}

const QwtPlotCurve *curveOf(const Report &report)
{
    const QwtPlotItemList items = report.findChild<Plot *>()->itemList(QwtPlotItem::Rtti_PlotCurve);
    return static_cast<const QwtPlotCurve *>(items.first());
}

bool showsLiveData(const Report &report) { return dynamic_cast<const QwtCPointerData *>(curveOf(report)->data()); }

QString labelText(const Report &report, const QString &start)
{
    for (const QLabel *label : report.findChildren<QLabel *>()) {
        if (label->text().startsWith(start))
            return label->text();
    }
    return QString();
}

TEST(ReportRun, RealRunEndsInTheHandShake)
{
    std::atomic<bool> cellDeleted{false};
    // 400 A s at about 5 µA lasts beyond the cell's shelf life of one year. The bound on the step
    // keeps the run going long enough for several ticks.
    Simulation simulation(externalLoad("EM2", 10.0, 4e-6),
                          new LinearCell(400.0, 1e-6, 0.9, 5e-5, 3.0, 1.0, &cellDeleted));
    Report &report = *simulation.report;
    report.resize(1280, 640);

    int pointsWhenSaved = -1;
    QString liveTimeWhenSaved;
    QObject::connect(&report, &Report::dataSaved, [&] {
        pointsWhenSaved = static_cast<int>(curveOf(report)->dataSize());
        // The texts still show the last tick: they are written from the final data afterwards.
        liveTimeWhenSaved = labelText(report, QStringLiteral("Estimated system operating time: "));
    });
    QSignalSpy done(simulation.run.data(), SIGNAL(simulationDone(ReportData)));
    QSignalSpy saved(&report, SIGNAL(dataSaved()));
    simulation.run->start();
    ASSERT_TRUE(waitFor([&] { return simulation.run.isNull(); }, 120000));

    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(cellDeleted);
    EXPECT_FALSE(liveTimeWhenSaved.isEmpty()) << "no tick drew the live data";
    const ReportData final = done.first().first().value<ReportData>();
    ASSERT_GE(final.count(), 3);
    const double operatingTime = final.operatingTime();
    EXPECT_GT(operatingTime, 31536000.0);

    // The plot holds its own copy of the whole curve, the last point at 0 V.
    EXPECT_EQ(pointsWhenSaved, final.count());
    EXPECT_FALSE(showsLiveData(report));
    EXPECT_EQ(curveOf(report)->sample(final.count() - 1), QPointF(operatingTime, 0.0));
    const Plot *plot = report.findChild<Plot *>();
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.2 * operatingTime);
    EXPECT_EQ(plot->axisStepSize(QwtPlot::xBottom), 7884000.0);
    EXPECT_FALSE(report.findChild<QTimer *>()->isActive());

    EXPECT_EQ(labelText(report, QStringLiteral("Estimated system operating time: ")),
              QStringLiteral("Estimated system operating time: %1")
                  .arg(SIValue(operatingTime, QStringLiteral("s")).toString(3)));
    EXPECT_EQ(
        labelText(report, QStringLiteral("Average current: ")),
        QStringLiteral("Average current: %1").arg(SIValue(final.averageCurrent(), QStringLiteral("A")).toString(3)));
    EXPECT_EQ(labelText(report, QStringLiteral("Used capacity: ")),
              QStringLiteral("Used capacity: %1")
                  .arg(SIValue(final.usedCharge() / 3600.0, QStringLiteral("Ah")).toString(3)));
    EXPECT_TRUE(labelText(report, QStringLiteral("Average current: ")).endsWith(QStringLiteral("µA")));
    EXPECT_TRUE(
        labelText(report, QStringLiteral("Estimated system operating time: ")).endsWith(QStringLiteral(" years")));
    const auto *warning = report.findChild<QLabel *>(QStringLiteral("warning"));
    EXPECT_FALSE(warning->isHidden());

    EXPECT_FALSE(zktest::savePicture(&report, QStringLiteral("estimator/report")).isEmpty());
    delete simulation.report;
}

TEST(ReportRun, ClosingTheTabStopsTheRun)
{
    std::atomic<bool> cellDeleted{false};
    // 5000 A moves the voltage by 0.01 V every half second of simulated time; with a step
    // bounded to a microsecond this run would take days.
    QPointer<State> clone = externalLoad("EM0", 1.0, 5000.0);
    Simulation simulation(clone, new LinearCell(1e6, 0.0, 0.5, 1e3, 3.0, 1.0, &cellDeleted));
    QSignalSpy done(simulation.run.data(), SIGNAL(simulationDone(ReportData)));
    simulation.run->start();
    ASSERT_TRUE(waitFor([&] { return showsLiveData(*simulation.report); }, 60000));

    delete simulation.report; // returns once the run's thread has returned
    EXPECT_TRUE(simulation.run.isNull() || simulation.run->isFinished());
    EXPECT_TRUE(waitFor([&] { return simulation.run.isNull(); }));
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(clone.isNull());
    EXPECT_TRUE(cellDeleted);
}

} // namespace
