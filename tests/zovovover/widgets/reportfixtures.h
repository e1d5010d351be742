#pragma once

#include <QVector>
#include <utility>
#include <vector>

#include "zovovover/model/sivalue.h"
#include "zovovover/simulation/reportdata.h"

// Report data of a 3000 mAH pack with a shelf life of 15 years, as a run sends it.
inline ReportData packData(double selfDischarge = 0.0, const char *life = "15 years")
{
    return ReportData(QStringLiteral("Glucose meter - 1 x 1 CR2032"), SIValue(QString::fromLatin1(life)),
                      SIValue(QStringLiteral("3000 mAH")), 10800.0, selfDischarge);
}

// The same data after the given points (time in seconds, voltage) with the given remaining charge.
inline ReportData withPoints(ReportData data, const std::vector<std::pair<double, double>> &points,
                             double remaining = 10800.0)
{
    QVector<double> times;
    QVector<double> voltages;
    for (const auto &point : points) {
        times.append(point.first);
        voltages.append(point.second);
    }
    // Spare slots behind the points, as a run keeps them.
    times.append(-1.0);
    voltages.append(-1.0);
    data.setSeries(voltages, times, static_cast<int>(points.size()), remaining);
    return data;
}

// Data whose last point lies at the given operating time.
inline ReportData endingAt(double operatingTime, double remaining = 10800.0)
{
    return withPoints(packData(), {{0.0, 3.0}, {operatingTime, 2.5}}, remaining);
}
