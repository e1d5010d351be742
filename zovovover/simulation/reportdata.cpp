#include "zovovover/simulation/reportdata.h"

#include <QtGlobal>

ReportData::ReportData(const QString &name, const SIValue &dezuruvLife, const SIValue &ratedCapacity,
                       double initialCharge, double selfDischargeCurrent) :
    reportName(name),
    life(dezuruvLife), rated(ratedCapacity), initial(initialCharge), selfDischarge(selfDischargeCurrent)
{}

void ReportData::setSeries(QVector<double> voltages, QVector<double> times, int count, double remainingCharge)
{
    voltageSeries = std::move(voltages);
    timeSeries = std::move(times);
    // Never more points than either series holds.
    pointCount = qBound(0, count, qMin(voltageSeries.size(), timeSeries.size()));
    remaining = remainingCharge;
}

double ReportData::usedCharge() const { return initial - remaining; }

double ReportData::utilizedCharge() const { return (initial - remaining) - selfDischarge * operatingTime(); }

double ReportData::averageCurrent() const
{
    // A run that ended at its start has no time to average over.
    if (!(operatingTime() > 0.0))
        return 0.0;
    return (initial - remaining) / operatingTime() - selfDischarge;
}

double ReportData::operatingTime() const { return pointCount > 0 ? timeSeries.at(pointCount - 1) : 0.0; }
