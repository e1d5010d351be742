#pragma once

#include <QTimer>
#include <QWidget>

#include "zovovover/simulation/reportdata.h"

class Plot;
class QLabel;
class QwtThermo;

// The result tab of one simulation run. While the run works, the tab shows the newest data it
// sent every 50 ms; the final data goes to the plot as a copy before dataSaved() lets the run
// finish. Destroying the tab aborts a run that is still going.
class Report : public QWidget
{
    Q_OBJECT

public:
    // The data is read during construction only.
    Report(const ReportData &data, double startVoltage, QWidget *parent = nullptr);
    ~Report() override;

    void showReportData(const ReportData &data);

signals:
    void dataSaved();

public slots:
    // Keeps the newest data; the next tick shows it.
    void updateCurrentReportData(ReportData data);
    // The run's final data: the plot takes a copy, then dataSaved() and the texts.
    void saveReport(ReportData data);

private slots:
    void updateReport();

private:
    ReportData m_reportData;
    bool m_isUpToDate = true;
    Plot *m_plot;
    QTimer m_refreshTimer;
    QLabel *m_averageCurrentLabel;
    QLabel *m_operatingTimeLabel;
    QLabel *m_warningLabel;
    QLabel *m_usedCapacityLabel;
    QLabel *m_utilizedCapacityLabel;
    QwtThermo *m_usedCapacityBar;
    QwtThermo *m_utilizedCapacityBar;
};
