/*
 * Turns the states of a part into parallel lists of currents and durations and reshapes them for
 * stepping. Merging belongs before stretching, because it can reduce the table to the single
 * period that stretching acts on. problem() changes nothing and returns the first objection it
 * meets.
 */
#include "zovovover/simulation/loadperiodtable.h"

#include <QCoreApplication>

#include <cmath>

#include "zovovover/model/part.h"
#include "zovovover/model/period.h"

LoadPeriodTable LoadPeriodTable::fromPart(Part &part)
{
    LoadPeriodTable table;
    const int n = part.stateCount();
    table.currents.resize(n);
    table.durations.resize(n);
    Period period;
    for (int j = 0; j < n; ++j) {
        part.fillPeriod(period);
        table.currents[j] = period.current;
        table.durations[j] = period.duration;
        part.nextState();
    }
    return table;
}

void LoadPeriodTable::mergeSmallPeriods(double threshold)
{
    LoadPeriodTable merged;
    double charge = 0.0;
    double time = 0.0;
    // Closes the collected run with its time-weighted mean current: 2 A for 1 s and 0 A for 3 s
    // become 0.5 A for 4 s. A run of no length is dropped, which also avoids a division by zero.
    auto flush = [&]() {
        if (time > 0.0) {
            merged.currents.append(charge / time);
            merged.durations.append(time);
            charge = 0.0;
            time = 0.0;
        }
    };
    for (int j = 0; j < size(); ++j) {
        const double current = currents.at(j);
        const double duration = durations.at(j);
        if (current * duration > threshold) {
            flush();
            merged.currents.append(current);
            merged.durations.append(duration);
        } else {
            charge += current * duration;
            time += duration;
        }
    }
    // Small periods at the end of the table have no larger one after them to flush them.
    flush();
    *this = merged;
}

void LoadPeriodTable::stretchSinglePeriod(double threshold, double selfDischargeCurrent)
{
    if (size() != 1)
        return;
    // Without a current of its own the period would never draw the threshold: the
    // self-discharge alone sets its length instead.
    const double draw = currents.at(0) > 0.0 ? currents.at(0) : selfDischargeCurrent;
    if (!(draw > 0.0))
        return;
    // A threshold of 10 ampere-seconds at 0.5 A gives 20 s; a quotient that overflows is ignored.
    const double stretched = threshold / draw;
    if (std::isfinite(stretched) && stretched > durations.at(0))
        durations[0] = stretched;
}

QString LoadPeriodTable::problem() const
{
    double total = 0.0;
    for (int j = 0; j < size(); ++j) {
        if (!std::isfinite(currents.at(j)) || currents.at(j) < 0.0)
            return QCoreApplication::translate("SimulationRun",
                                               "Every state must draw a finite, non-negative current.");
        if (!std::isfinite(durations.at(j)) || durations.at(j) < 0.0)
            return QCoreApplication::translate("SimulationRun", "Every state must last a finite, non-negative time.");
        total += durations.at(j);
    }
    // Durations that are finite one by one can still add up to infinity.
    if (!std::isfinite(total))
        return QCoreApplication::translate("SimulationRun", "Every state must last a finite, non-negative time.");
    // An empty table ends here too, with a total of 0.
    if (!(total > 0.0))
        return QCoreApplication::translate("SimulationRun",
                                           "The states of the system you want to simulate must last longer than 0 s.");
    return QString();
}
