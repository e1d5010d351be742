#pragma once

#include <QString>
#include <QVector>

class Part;

// The cyclic load of a run as constant-current periods: entry j draws currents[j] amperes for
// durations[j] seconds.
struct LoadPeriodTable
{
    QVector<double> currents;
    QVector<double> durations;

    int size() const { return currents.size(); }
    bool isEmpty() const { return currents.isEmpty(); }

    // One entry per state of the part, in order; the part's cursor ends where it began.
    static LoadPeriodTable fromPart(Part &part);
    // Merges each run of neighbouring periods that draw at most `threshold` ampere-seconds into
    // one period of the same charge and time.
    void mergeSmallPeriods(double threshold);
    // A lone period is lengthened to the time it takes to draw `threshold`, when that is longer;
    // a lone period without current takes the time the self-discharge needs for it.
    void stretchSinglePeriod(double threshold, double selfDischargeCurrent);
    // Why the table cannot drive a run (a negative or non-finite entry, no time at all), or an
    // empty text.
    QString problem() const;
};
