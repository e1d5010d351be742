// Simulated operating times against the closed-form solution of the two-well model.
//
// With a constant draw I (load and self-discharge) the total charge falls linearly,
// Q(t) = Q0 - I t, and the height difference of the wells, d = B / (1 - c) - A / c, relaxes as
// d(t) = d_inf + (d0 - d_inf) exp(-k t / (c (1 - c))) with d_inf = I (1 - c) / k. The available
// well is then A = c (Q - (1 - c) d). Without diffusion (c = 1) A falls linearly.
#include <gtest/gtest.h>

#include <QPointer>
#include <cmath>
#include <functional>
#include <vector>

#include "fakereport.h"
#include "glucosedemo.h"
#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/part.h"
#include "zovovover/simulation/simulationrun.h"

namespace {

const double nano = static_cast<double>(1e-9f);
const double micro = static_cast<double>(1e-6f);
const double milli = static_cast<double>(1e-3f);
const double hours = 3600.0;

struct Curve
{
    double lower, upper;
    std::vector<double> numerator, denominator;
};

double evaluate(const std::vector<Curve> &curve, double x)
{
    if (x > 1.0)
        return 0.0;
    for (auto it = curve.rbegin(); it != curve.rend(); ++it) {
        if (it->lower <= x && x <= it->upper) {
            double n = 0.0, d = 0.0;
            for (size_t i = 0; i < it->numerator.size(); ++i)
                n += it->numerator[i] * std::pow(x, double(i));
            for (size_t i = 0; i < it->denominator.size(); ++i)
                d += it->denominator[i] * std::pow(x, double(i));
            return n / d;
        }
    }
    return -1.0;
}

// One cell type as written in the definitions.
struct CellModel
{
    double capacity;      // A s
    double selfDischarge; // A
    double fraction;
    double diffusion; // 1/s
    std::vector<Curve> curve;
};

const std::vector<Curve> coinCurve{
    {0.0, 0.526, {3.476E9, 1.167E12, -1.713E12, -1.216E11}, {1.086E9, 3.796E11, -5.722E11, 1}},
    {0.526, 1.0, {-5.164, 17.79, -15.48, 2.936}, {-1.75, 6.008, -5.21, 1}}};

const CellModel cr2016{96.7267553733650 * milli * hours, 0.274e-3 * milli, 0.454035705664335, 10.7240986584761E-6,
                       coinCurve};
const CellModel cr2032{220.847757750758 * milli * hours, 0.274e-3 * milli, 0.584276508532412, 1.78767675133431e-006,
                       coinCurve};
const CellModel alkalineAA{3000 * milli * hours,
                           9.8 * micro,
                           1.0,
                           0.0,
                           {{0.0, 1.0, {489.4, -248.2, 484.8, -573}, {322.5, 110.6, -75.39, -175, 1}}}};

// Time at which a pack of `series` cells of this model, drawn at the given periodic load
// (per cell: current in A, duration in s), first reaches the cutoff voltage.
double closedFormOperatingTime(const CellModel &cell, int series, const std::vector<std::pair<double, double>> &periods,
                               double cutoff)
{
    const double c = cell.fraction;
    const double k = cell.diffusion;
    double total = cell.capacity; // Q
    double difference = 0.0;      // d
    double start = 0.0;
    auto voltageAt = [&](double current, double t) {
        const double draw = current + cell.selfDischarge;
        const double q = total - draw * t;
        double available;
        if (k == 0.0) {
            available = c * q;
        } else {
            const double settled = draw * (1.0 - c) / k;
            const double d = settled + (difference - settled) * std::exp(-k * t / (c * (1.0 - c)));
            available = c * (q - (1.0 - c) * d);
        }
        return series * evaluate(cell.curve, 1.0 - available / (c * cell.capacity));
    };
    for (int cycle = 0; cycle < 1000000; ++cycle) {
        for (const auto &period : periods) {
            const double current = period.first, duration = period.second;
            // Sample the period, then narrow the first crossing down.
            const int samples = 256;
            double before = 0.0;
            for (int s = 1; s <= samples; ++s) {
                const double t = duration * s / samples;
                if (voltageAt(current, t) <= cutoff) {
                    double lo = before, hi = t;
                    for (int i = 0; i < 100; ++i) {
                        const double mid = 0.5 * (lo + hi);
                        (voltageAt(current, mid) <= cutoff ? hi : lo) = mid;
                    }
                    return start + hi;
                }
                before = t;
            }
            const double draw = current + cell.selfDischarge;
            if (k != 0.0) {
                const double settled = draw * (1.0 - c) / k;
                difference = settled + (difference - settled) * std::exp(-k * duration / (c * (1.0 - c)));
            }
            total -= draw * duration;
            start += duration;
        }
    }
    return -1.0;
}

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

// The demo's states by hand, from the definitions' figures (EM0 runs the 32 MHz crystal).
std::vector<std::pair<double, double>> glucoseLoad()
{
    const double em2 = 610 * nano, em0 = 21.56 * micro + 176.44e-12 * 32e6;
    const double lfxo = 190 * nano, hfxo = 165 * micro, acmp0 = 100 * nano, letimer0 = 150 * nano;
    const double lcd = 250 * nano, rtc = 100 * nano, adc = 67 * micro;
    return {{em2 + lfxo + acmp0 + letimer0 + rtc, 85320.00000000003},
            {em2 + lfxo + acmp0 + letimer0 + lcd + rtc, 899.9999999999998},
            {em0 + lfxo + hfxo + acmp0 + letimer0 + lcd + rtc + adc, 25.00000000000001},
            {em0 + lfxo + hfxo, 0.005000000237487258},
            {em2 + lfxo + lcd + rtc, 49.99999999999999}};
}

double meanLoad(const std::vector<std::pair<double, double>> &periods)
{
    double charge = 0.0, time = 0.0;
    for (const auto &p : periods) {
        charge += p.first * p.second;
        time += p.second;
    }
    return charge / time;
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
