/*
 * Finds when a pack's voltage first falls to a cutoff by walking a cyclic load with exact formulas
 * for each period. closedFormOperatingTime carries the total charge, the height difference of the
 * wells and the elapsed time from one period to the next, and evaluate turns the share discharged
 * from the available well into volts. Currents are in amperes and durations in seconds throughout,
 * so the cell figures are converted to A s and A where they are defined.
 */
#include "closedform.h"

#include <cmath>

namespace closedform {

namespace {

// The prefixes are rounded to float before they are widened, so they differ from the decimal
// values by up to about 6e-8 of themselves.
const double nano = static_cast<double>(1e-9f);
const double micro = static_cast<double>(1e-6f);
const double milli = static_cast<double>(1e-3f);
const double hours = 3600.0;

const std::vector<Curve> coinCurve{
    {0.0, 0.526, {3.476E9, 1.167E12, -1.713E12, -1.216E11}, {1.086E9, 3.796E11, -5.722E11, 1}},
    {0.526, 1.0, {-5.164, 17.79, -15.48, 2.936}, {-1.75, 6.008, -5.21, 1}}};

} // namespace

double evaluate(const std::vector<Curve> &curve, double x)
{
    if (x > 1.0)
        return 0.0;
    // The search runs from the last piece, which settles a shared bound: at x = 0.526 both coin
    // pieces match and the upper one is used. A share below 0 matches none and gives -1.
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

// The curve is copied in during static initialisation, which runs from top to bottom here, so
// coinCurve has to stay above the cells.
const CellModel cr2016{96.7267553733650 * milli * hours, 0.274e-3 * milli, 0.454035705664335, 10.7240986584761E-6,
                       coinCurve};
const CellModel cr2032{220.847757750758 * milli * hours, 0.274e-3 * milli, 0.584276508532412, 1.78767675133431e-006,
                       coinCurve};
// 3000 mAh become 10800 A s, and a full cell shows 489.4 / 322.5 = 1.52 V. The diffusion of 0
// selects the linear branch, which avoids dividing by k and by 1 - c, both 0 here.
const CellModel alkalineAA{3000 * milli * hours,
                           9.8 * micro,
                           1.0,
                           0.0,
                           {{0.0, 1.0, {489.4, -248.2, 484.8, -573}, {322.5, 110.6, -75.39, -175, 1}}}};

double closedFormOperatingTime(const CellModel &cell, int series, const Load &periods, double cutoff)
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
        // An overdrawn well puts the share above 1, which reads as 0 V and so counts as reached
        // for a cutoff of 0 V or more.
        return series * evaluate(cell.curve, 1.0 - available / (c * cell.capacity));
    };
    for (int cycle = 0; cycle < 1000000; ++cycle) {
        for (const auto &period : periods) {
            const double current = period.first, duration = period.second;
            // Sample the period, then narrow the first crossing down.
            const int samples = 256;
            double before = 0.0;
            // Sampling starts at 1 because at t = 0 the current drops out of the formulas: the
            // period begins at the voltage the previous one ended with.
            for (int s = 1; s <= samples; ++s) {
                const double t = duration * s / samples;
                if (voltageAt(current, t) <= cutoff) {
                    double lo = before, hi = t;
                    // Each halving keeps hi at or below the cutoff, so the returned time is one at
                    // which the cutoff has been reached.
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

Load glucoseLoad()
{
    // The first state, for example, sums to 610 + 190 + 100 + 150 + 100 = 1150 nA.
    const double em2 = 610 * nano, em0 = 21.56 * micro + 176.44e-12 * 32e6;
    const double lfxo = 190 * nano, hfxo = 165 * micro, acmp0 = 100 * nano, letimer0 = 150 * nano;
    const double lcd = 250 * nano, rtc = 100 * nano, adc = 67 * micro;
    return {{em2 + lfxo + acmp0 + letimer0 + rtc, 85320.00000000003},
            {em2 + lfxo + acmp0 + letimer0 + lcd + rtc, 899.9999999999998},
            {em0 + lfxo + hfxo + acmp0 + letimer0 + lcd + rtc + adc, 25.00000000000001},
            {em0 + lfxo + hfxo, 0.005000000237487258},
            {em2 + lfxo + lcd + rtc, 49.99999999999999}};
}

double meanLoad(const Load &periods)
{
    double charge = 0.0, time = 0.0;
    for (const auto &p : periods) {
        charge += p.first * p.second;
        time += p.second;
    }
    return charge / time;
}

} // namespace closedform
