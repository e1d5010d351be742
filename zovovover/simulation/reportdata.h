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

    QString name() const { return m_reportName; }
    SIValue dezuruvLife() const { return m_life; }
    SIValue ratedCapacity() const { return m_rated; }
    double initialCharge() const { return m_initial; }
    double selfDischargeCurrent() const { return m_selfDischarge; }
    int count() const { return m_pointCount; }
    double remainingCharge() const { return m_remaining; }
    const double *voltages() const { return m_voltageSeries.constData(); }
    const double *times() const { return m_timeSeries.constData(); }

    // Derived values; they need at least one point.
    double usedCharge() const;
    double utilizedCharge() const;
    double averageCurrent() const;
    double operatingTime() const;

private:
    QString m_reportName;
    SIValue m_life;
    SIValue m_rated;
    double m_initial;
    double m_selfDischarge;
    QVector<double> m_voltageSeries;
    QVector<double> m_timeSeries;
    int m_pointCount = 0;
    double m_remaining = 0.0;
};

Q_DECLARE_METATYPE(ReportData)
