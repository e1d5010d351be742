#include "zovovover/simulation/simulationrun.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <exception>

#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/model/part.h"

namespace {

// Each step draws at most this share of the pack's capacity.
const double chargePerStep = 1e-6;
// Share of the available charge below which neighbouring periods are merged.
const double mergeShare = 0.01;
// Bound on the points reserved at the start, whatever the starting voltage.
const double maxReservedSpan = 1e6;

// The step that draws at most `chargePerStep` of the capacity, never longer than `maxStep`; a
// quotient that is not a number counts as the larger one. A load that feeds the cell back
// (a negative self-discharge) is bounded by the charge it moves all the same.
double chargeBoundStep(const Dezuruv &dezuruv, double current, double maxStep)
{
    const double bound = chargePerStep * dezuruv.capacity() / std::fabs(dezuruv.selfDischargeCurrent() + current);
    return std::isnan(bound) ? maxStep : std::min(bound, maxStep);
}

// The step of a period after the first: the longest stable step for a period without current.
// Without diffusion and without a net draw any step will do, so the period is taken whole.
double periodStep(const Dezuruv &dezuruv, double current, double duration, double maxStep)
{
    double step = current == 0.0 ? maxStep : chargeBoundStep(dezuruv, current, maxStep);
    if (!std::isfinite(step) || !(step > 0.0))
        step = chargeBoundStep(dezuruv, current, maxStep);
    if (!std::isfinite(step) || !(step > 0.0))
        step = duration;
    return step;
}

QString neverRunsDown()
{
    return QCoreApplication::translate("SimulationRun",
                                       "The battery would never run down: over one cycle of the states the load and "
                                       "the self-discharge draw no charge from it.");
}

QString tooManySteps()
{
    return QCoreApplication::translate("SimulationRun",
                                       "The battery would take more than %1 simulation steps to run down under this "
                                       "load.")
        .arg(QString::number(SimulationRun::maxSteps, 'f', 0));
}

QString problemOf(LoadPeriodTable table, const Dezuruv &dezuruv)
{
    const QString tableProblem = table.problem();
    if (!tableProblem.isEmpty())
        return tableProblem;
    const double capacity = dezuruv.capacity();
    if (!(capacity > 0.0) || !std::isfinite(capacity))
        return QCoreApplication::translate("SimulationRun", "The battery holds no charge to simulate.");
    const double selfDischarge = dezuruv.selfDischargeCurrent();
    if (!std::isfinite(selfDischarge))
        return QCoreApplication::translate("SimulationRun", "The self-discharge current of the cells is not a number.");
    double cycleCharge = 0.0;
    for (int j = 0; j < table.size(); ++j)
        cycleCharge += (table.currents.at(j) + selfDischarge) * table.durations.at(j);
    if (!(cycleCharge > 0.0))
        return neverRunsDown();

    // The steps of the table the run will step, times the cycles that draw all the charge the
    // load can reach: without diffusion, only the available well.
    const double threshold = mergeShare * dezuruv.availableCharge();
    table.mergeSmallPeriods(threshold);
    table.stretchSinglePeriod(threshold, selfDischarge);
    const double maxStep = dezuruv.maxTimeStep();
    double cycleSteps = 0.0;
    cycleCharge = 0.0;
    for (int j = 0; j < table.size(); ++j) {
        const double current = table.currents.at(j);
        const double duration = table.durations.at(j);
        cycleSteps += std::floor(duration / periodStep(dezuruv, current, duration, maxStep)) + 1.0;
        cycleCharge += (current + selfDischarge) * duration;
    }
    if (!(cycleCharge > 0.0))
        return neverRunsDown();
    const double reachable = std::isinf(maxStep) ? dezuruv.availableCharge() : capacity;
    if (!(reachable / cycleCharge * cycleSteps <= SimulationRun::maxSteps))
        return tooManySteps();
    return QString();
}

} // namespace

SimulationRun::SimulationRun(Part *part, Dezuruv *dezuruv, ReportData *reportData, QObject *report, QObject *parent) :
    QThread(parent), m_part(part), m_dezuruv(dezuruv), m_reportData(reportData), m_report(report)
{
    qRegisterMetaType<ReportData>("ReportData");
    connect(report, SIGNAL(destroyed()), this, SLOT(abortSimulation()));
    connect(report, SIGNAL(dataSaved()), this, SLOT(continueTermination()));
    connect(this, SIGNAL(simulationUpdate(ReportData)), report, SLOT(updateCurrentReportData(ReportData)));
    connect(this, SIGNAL(simulationDone(ReportData)), report, SLOT(saveReport(ReportData)));
    // The run asks for its deletion from its own thread; it happens here, once that has ended.
    connect(this, &QThread::finished, this, [this]() {
        if (m_deletionRequested)
            deleteLater();
    });
}

SimulationRun::~SimulationRun()
{
    if (isRunning()) {
        // Only an owner that skipped the hand-shake gets here; do not pull the data from under
        // a running thread.
        {
            QMutexLocker locker(&m_mutex);
            m_abortRequested = true;
            m_waitCondition.wakeAll();
        }
        wait();
    }
    delete m_dezuruv;
    delete m_part;
    delete m_reportData;
}

QString SimulationRun::loadProblem(Part &part, Dezuruv &dezuruv)
{
    return problemOf(LoadPeriodTable::fromPart(part), dezuruv);
}

void SimulationRun::continueTermination()
{
    QMutexLocker locker(&m_mutex);
    m_continueRequested = true;
    m_waitCondition.wakeAll();
}

void SimulationRun::abortSimulation()
{
    {
        QMutexLocker locker(&m_mutex);
        m_abortRequested = true;
        m_waitCondition.wakeAll();
    }
    wait();
}

void SimulationRun::buildPeriodTable() { m_table = LoadPeriodTable::fromPart(*m_part); }

void SimulationRun::mergeSmallPeriods() { m_table.mergeSmallPeriods(mergeShare * m_dezuruv->availableCharge()); }

void SimulationRun::stretchSinglePeriod()
{
    m_table.stretchSinglePeriod(mergeShare * m_dezuruv->availableCharge(), m_dezuruv->selfDischargeCurrent());
}

void SimulationRun::run()
{
    try {
        const double cutoff = m_part->cutoffVoltage();
        m_workingPeriod = Period();
        m_dezuruv->step(m_workingPeriod, 0.0);
        const double startVoltage = m_workingPeriod.voltage;
        const double span = (startVoltage - cutoff) / voltageResolution;
        const int k = span > 0.0 ? static_cast<int>(std::min(span, maxReservedSpan)) : 0;
        m_pointReserve = 2 * k + 1;
        m_times.fill(0.0, m_pointReserve);
        m_voltages.fill(0.0, m_pointReserve);
        m_times[0] = 0.0;
        m_voltages[0] = startVoltage;
        m_pointIndex = 0;
        m_stepCount = 0;
        m_periodStart = 0.0;
        m_timeStep = 0.0;

        buildPeriodTable();
        // A load that cannot be stepped, or not to its end, ends the run where it starts.
        const QString refusal = problemOf(m_table, *m_dezuruv);
        if (!refusal.isEmpty()) {
            qWarning().noquote() << "Simulation refused:" << refusal;
            endRun();
            return;
        }

        m_maxStep = m_dezuruv->maxTimeStep();
        m_part->fillPeriod(m_workingPeriod);
        m_timeStep = chargeBoundStep(*m_dezuruv, m_workingPeriod.current, m_maxStep);

        mergeSmallPeriods();
        stretchSinglePeriod();

        int i = 0;
        m_workingPeriod.current = m_table.currents.at(0);
        m_workingPeriod.duration = m_table.durations.at(0);
        if (!std::isfinite(m_timeStep) || !(m_timeStep > 0.0))
            m_timeStep = periodStep(*m_dezuruv, m_workingPeriod.current, m_workingPeriod.duration, m_maxStep);

        for (;;) {
            if (!(m_workingPeriod.voltage > cutoff)) {
                endRun();
                return;
            }
            const double steps = m_workingPeriod.duration / m_timeStep;
            const double whole = std::floor(steps);
            const double remainder = steps - whole;
            m_stepCount = 0;
            while (static_cast<double>(m_stepCount) < whole) {
                if (!(m_workingPeriod.voltage > cutoff)) {
                    endRun();
                    return;
                }
                if (m_abortRequested) {
                    abortRun();
                    return;
                }
                while (std::fabs(m_workingPeriod.voltage - m_voltages.at(m_pointIndex)) < voltageResolution &&
                       static_cast<double>(m_stepCount) < whole && !m_abortRequested) {
                    m_dezuruv->step(m_workingPeriod, m_timeStep);
                    ++m_stepCount;
                }
                if (m_abortRequested) {
                    abortRun();
                    return;
                }
                if (static_cast<double>(m_stepCount) < whole)
                    recordPoint();
            }
            m_dezuruv->step(m_workingPeriod, remainder * m_timeStep);
            m_periodStart += m_workingPeriod.duration;
            m_stepCount = 0;
            if (std::fabs(m_workingPeriod.voltage - m_voltages.at(m_pointIndex)) > voltageResolution)
                recordPoint();

            i = (i + 1) % m_table.size();
            m_workingPeriod.current = m_table.currents.at(i);
            m_workingPeriod.duration = m_table.durations.at(i);
            m_timeStep = periodStep(*m_dezuruv, m_workingPeriod.current, m_workingPeriod.duration, m_maxStep);

            QMutexLocker locker(&m_mutex);
            if (m_abortRequested) {
                locker.unlock();
                abortRun();
                return;
            }
        }
    } catch (const std::exception &e) {
        qCritical() << "Simulation stopped:" << e.what();
        m_deletionRequested = true;
    }
}

void SimulationRun::recordPoint()
{
    const int j = m_pointIndex + 1;
    m_pointIndex = j;
    // Keep a free slot behind every point for the closing point.
    while (j >= m_voltages.size() - 2) {
        m_voltages.resize(m_voltages.size() + m_pointReserve);
        m_times.resize(m_times.size() + m_pointReserve);
    }
    m_voltages[j] = m_workingPeriod.voltage;
    m_times[j] = static_cast<double>(m_stepCount) * m_timeStep + m_periodStart;
    m_reportData->setSeries(m_voltages, m_times, j + 1, m_dezuruv->remainingCharge());
    emit simulationUpdate(*m_reportData);
}

void SimulationRun::endRun()
{
    recordPoint();
    ++m_pointIndex;
    m_voltages[m_pointIndex] = 0.0;
    m_times[m_pointIndex] = m_times.at(m_pointIndex - 1);
    m_reportData->setSeries(m_voltages, m_times, m_pointIndex + 1, m_dezuruv->remainingCharge());

    QMutexLocker locker(&m_mutex);
    if (m_abortRequested) {
        locker.unlock();
        abortRun();
        return;
    }
    emit simulationDone(*m_reportData);
    while (!m_continueRequested && !m_abortRequested)
        m_waitCondition.wait(&m_mutex);
    if (m_abortRequested) {
        locker.unlock();
        abortRun();
        return;
    }
    // Only this run's connections: other listeners of the report keep theirs.
    if (!QObject::disconnect(m_report, nullptr, this, nullptr)) {
        qCritical() << "Could not disconnect destroy signal. Unlocking mutex";
        return;
    }
    locker.unlock();
    finish();
}

void SimulationRun::abortRun() { m_deletionRequested = true; }

void SimulationRun::finish() { m_deletionRequested = true; }
