/*
 * Stores the curve of a run with its charge figures and derives the results on request, taking the
 * last counted time as the run's length.
 */
#include "zovovover/simulation/reportdata.h"

#include <QtGlobal>

ReportData::ReportData(const QString &name, const SIValue &dezuruvLife, const SIValue &ratedCapacity,
                       double initialCharge, double selfDischargeCurrent) :
    m_reportName(name),
    m_life(dezuruvLife), m_rated(ratedCapacity), m_initial(initialCharge), m_selfDischarge(selfDischargeCurrent)
{}

void ReportData::setSeries(QVector<double> voltages, QVector<double> times, int count, double remainingCharge)
{
    m_voltageSeries = std::move(voltages);
    m_timeSeries = std::move(times);
    // Never more points than either series holds.
    m_pointCount = qBound(0, count, qMin(m_voltageSeries.size(), m_timeSeries.size()));
    m_remaining = remainingCharge;
}

double ReportData::usedCharge() const { return m_initial - m_remaining; }

// Charge that went to the load: if 100 ampere-seconds are gone after 1000 s with a self-discharge
// of 0.01 A, 10 were lost in the cells and 90 were used.
double ReportData::utilizedCharge() const { return (m_initial - m_remaining) - m_selfDischarge * operatingTime(); }

double ReportData::averageCurrent() const
{
    // A run that ended at its start has no time to average over.
    if (!(operatingTime() > 0.0))
        return 0.0;
    return (m_initial - m_remaining) / operatingTime() - m_selfDischarge;
}

double ReportData::operatingTime() const { return m_pointCount > 0 ? m_timeSeries.at(m_pointCount - 1) : 0.0; }
