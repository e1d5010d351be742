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
    QThread(parent), part(part), dezuruv(dezuruv), reportData(reportData), report(report)
{
    qRegisterMetaType<ReportData>("ReportData");
    connect(report, SIGNAL(destroyed()), this, SLOT(abortSimulation()));
    connect(report, SIGNAL(dataSaved()), this, SLOT(continueTermination()));
    connect(this, SIGNAL(simulationUpdate(ReportData)), report, SLOT(updateCurrentReportData(ReportData)));
    connect(this, SIGNAL(simulationDone(ReportData)), report, SLOT(saveReport(ReportData)));
    // The run asks for its deletion from its own thread; it happens here, once that has ended.
    connect(this, &QThread::finished, this, [this]() {
        if (deletionRequested)
            deleteLater();
    });
}

SimulationRun::~SimulationRun()
{
    if (isRunning()) {
        // Only an owner that skipped the hand-shake gets here; do not pull the data from under
        // a running thread.
        {
            QMutexLocker locker(&mutex);
            abortRequested = true;
            waitCondition.wakeAll();
        }
        wait();
    }
    delete dezuruv;
    delete part;
    delete reportData;
}

QString SimulationRun::loadProblem(Part &part, Dezuruv &dezuruv)
{
    return problemOf(LoadPeriodTable::fromPart(part), dezuruv);
}

void SimulationRun::continueTermination()
{
    QMutexLocker locker(&mutex);
    continueRequested = true;
    waitCondition.wakeAll();
}

void SimulationRun::abortSimulation()
{
    {
        QMutexLocker locker(&mutex);
        abortRequested = true;
        waitCondition.wakeAll();
    }
    wait();
}

void SimulationRun::buildPeriodTable() { table = LoadPeriodTable::fromPart(*part); }

void SimulationRun::mergeSmallPeriods() { table.mergeSmallPeriods(mergeShare * dezuruv->availableCharge()); }

void SimulationRun::stretchSinglePeriod()
{
    table.stretchSinglePeriod(mergeShare * dezuruv->availableCharge(), dezuruv->selfDischargeCurrent());
}

void SimulationRun::run()
{
    try {
        const double cutoff = part->cutoffVoltage();
        workingPeriod = Period();
        dezuruv->step(workingPeriod, 0.0);
        const double startVoltage = workingPeriod.voltage;
        const double span = (startVoltage - cutoff) / voltageResolution;
        const int k = span > 0.0 ? static_cast<int>(std::min(span, maxReservedSpan)) : 0;
        pointReserve = 2 * k + 1;
        times.fill(0.0, pointReserve);
        voltages.fill(0.0, pointReserve);
        times[0] = 0.0;
        voltages[0] = startVoltage;
        pointIndex = 0;
        stepCount = 0;
        periodStart = 0.0;
        timeStep = 0.0;

        buildPeriodTable();
        // A load that cannot be stepped, or not to its end, ends the run where it starts.
        const QString refusal = problemOf(table, *dezuruv);
        if (!refusal.isEmpty()) {
            qWarning().noquote() << "Simulation refused:" << refusal;
            endRun();
            return;
        }

        maxStep = dezuruv->maxTimeStep();
        part->fillPeriod(workingPeriod);
        timeStep = chargeBoundStep(*dezuruv, workingPeriod.current, maxStep);

        mergeSmallPeriods();
        stretchSinglePeriod();

        int i = 0;
        workingPeriod.current = table.currents.at(0);
        workingPeriod.duration = table.durations.at(0);
        if (!std::isfinite(timeStep) || !(timeStep > 0.0))
            timeStep = periodStep(*dezuruv, workingPeriod.current, workingPeriod.duration, maxStep);

        for (;;) {
            if (!(workingPeriod.voltage > cutoff)) {
                endRun();
                return;
            }
            const double steps = workingPeriod.duration / timeStep;
            const double whole = std::floor(steps);
            const double remainder = steps - whole;
            stepCount = 0;
            while (static_cast<double>(stepCount) < whole) {
                if (!(workingPeriod.voltage > cutoff)) {
                    endRun();
                    return;
                }
                if (abortRequested) {
                    abortRun();
                    return;
                }
                while (std::fabs(workingPeriod.voltage - voltages.at(pointIndex)) < voltageResolution &&
                       static_cast<double>(stepCount) < whole && !abortRequested) {
                    dezuruv->step(workingPeriod, timeStep);
                    ++stepCount;
                }
                if (abortRequested) {
                    abortRun();
                    return;
                }
                if (static_cast<double>(stepCount) < whole)
                    recordPoint();
            }
            dezuruv->step(workingPeriod, remainder * timeStep);
            periodStart += workingPeriod.duration;
            stepCount = 0;
            if (std::fabs(workingPeriod.voltage - voltages.at(pointIndex)) > voltageResolution)
                recordPoint();

            i = (i + 1) % table.size();
            workingPeriod.current = table.currents.at(i);
            workingPeriod.duration = table.durations.at(i);
            timeStep = periodStep(*dezuruv, workingPeriod.current, workingPeriod.duration, maxStep);

            QMutexLocker locker(&mutex);
            if (abortRequested) {
                locker.unlock();
                abortRun();
                return;
            }
        }
    } catch (const std::exception &e) {
        qCritical() << "Simulation stopped:" << e.what();
        deletionRequested = true;
    }
}

void SimulationRun::recordPoint()
{
    const int j = pointIndex + 1;
    pointIndex = j;
    // Keep a free slot behind every point for the closing point.
    while (j >= voltages.size() - 2) {
        voltages.resize(voltages.size() + pointReserve);
        times.resize(times.size() + pointReserve);
    }
    voltages[j] = workingPeriod.voltage;
    times[j] = static_cast<double>(stepCount) * timeStep + periodStart;
    reportData->setSeries(voltages, times, j + 1, dezuruv->remainingCharge());
    emit simulationUpdate(*reportData);
}

void SimulationRun::endRun()
{
    recordPoint();
    ++pointIndex;
    voltages[pointIndex] = 0.0;
    times[pointIndex] = times.at(pointIndex - 1);
    reportData->setSeries(voltages, times, pointIndex + 1, dezuruv->remainingCharge());

    QMutexLocker locker(&mutex);
    if (abortRequested) {
        locker.unlock();
        abortRun();
        return;
    }
    emit simulationDone(*reportData);
    while (!continueRequested && !abortRequested)
        waitCondition.wait(&mutex);
    if (abortRequested) {
        locker.unlock();
        abortRun();
        return;
    }
    // Only this run's connections: other listeners of the report keep theirs.
    if (!QObject::disconnect(report, nullptr, this, nullptr)) {
        qCritical() << "Could not disconnect destroy signal. Unlocking mutex";
        return;
    }
    locker.unlock();
    finish();
}

void SimulationRun::abortRun() { deletionRequested = true; }

void SimulationRun::finish() { deletionRequested = true; }
