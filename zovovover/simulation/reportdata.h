#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include "zovovover/model/sivalue.h"

// The result of one simulation run as it travels to the report: title, the pack's nominal
// figures, the voltage curve so far and the charge left. A value type; copies share the series
// and never see later changes.
class ReportData
{
public:
    ReportData(const QString &name = QString(), const SIValue &dezuruvLife = SIValue(QStringLiteral("0 years")),
               const SIValue &ratedCapacity = SIValue(QStringLiteral("0 mAH")), double initialCharge = 0.0,
               double selfDischargeCurrent = 0.0);

    void setSeries(QVector<double> voltages, QVector<double> times, int count, double remainingCharge);

    QString name() const { return reportName; }
    SIValue dezuruvLife() const { return life; }
    SIValue ratedCapacity() const { return rated; }
    double initialCharge() const { return initial; }
    double selfDischargeCurrent() const { return selfDischarge; }
    int count() const { return pointCount; }
    double remainingCharge() const { return remaining; }
    const double *voltages() const { return voltageSeries.constData(); }
    const double *times() const { return timeSeries.constData(); }

    // Derived values; they need at least one point.
    double usedCharge() const;
    double utilizedCharge() const;
    double averageCurrent() const;
    double operatingTime() const;

private:
    QString reportName;
    SIValue life;
    SIValue rated;
    double initial;
    double selfDischarge;
    QVector<double> voltageSeries;
    QVector<double> timeSeries;
    int pointCount = 0;
    double remaining = 0.0;
};

Q_DECLARE_METATYPE(ReportData)
