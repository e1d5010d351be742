#pragma once

#include <QMutex>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

#include "zovovover/model/period.h"
#include "zovovover/simulation/loadperiodtable.h"
#include "zovovover/simulation/reportdata.h"

class Dezuruv;
class Part;

// Discharges a pack under the cyclic load of a part on a thread of its own, records a point of
// the voltage curve whenever the voltage has moved by 0.01 V, and sends copies of the result
// to its report. At the end it waits until the report has saved the result (dataSaved()); the
// report's destruction aborts it. The run deletes itself once its thread has finished.
//
// The report is any object with the signal dataSaved() and the slots
// updateCurrentReportData(ReportData) and saveReport(ReportData).
class SimulationRun : public QThread
{
    Q_OBJECT

public:
    static constexpr double voltageResolution = 0.01;
    // A run that would take more steps is refused before it starts: about a thousand times the
    // steps of the built-in cells' runs, some minutes of stepping.
    static constexpr double maxSteps = 1e9;

    // Takes ownership of the part, the pack and the report data.
    SimulationRun(Part *part, Dezuruv *dezuruv, ReportData *reportData, QObject *report, QObject *parent = nullptr);
    ~SimulationRun() override;

    // Why this part cannot be simulated on this pack (a load that is not a number, draws nothing
    // over a cycle or would take more than maxSteps steps), or an empty text. For the starting
    // code, before the run starts; the run itself ends at once with the same text in the log.
    static QString loadProblem(Part &part, Dezuruv &dezuruv);

signals:
    void simulationUpdate(ReportData data);
    void simulationDone(ReportData data);

protected:
    void run() override;

private slots:
    void continueTermination();
    void abortSimulation();

private:
    void buildPeriodTable();
    void mergeSmallPeriods();
    void stretchSinglePeriod();
    void stepBattery(double dt);
    void recordPoint();
    // The voltage has reached the cutoff: closing point, result, hand-shake with the report.
    void endRun();
    // Leaves without further points or signals; the lock is not held.
    void abortRun();
    void finish();

    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    std::atomic<bool> m_abortRequested{false};
    bool m_continueRequested = false;
    std::atomic<bool> m_deletionRequested{false};
    Part *m_part;
    Dezuruv *m_dezuruv;
    ReportData *m_reportData;
    QObject *m_report;
    Period m_workingPeriod;
    int m_pointReserve = 1;
    double m_timeStep = 0.0;
    double m_maxStep = 0.0;
    double m_periodStart = 0.0;
    // 64 bits: a long period of a slowly drawn pack may take more than 2^32 steps.
    std::uint64_t m_stepCount = 0;
    int m_pointIndex = 0;
    QVector<double> m_times;
    QVector<double> m_voltages;
    LoadPeriodTable m_table;
};
