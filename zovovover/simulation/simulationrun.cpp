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

QString problemOf(const LoadPeriodTable &table, const Dezuruv &dezuruv)
{
    const QString tableProblem = table.problem();
    if (!tableProblem.isEmpty())
        return tableProblem;
    const double capacity = dezuruv.capacity();
    if (!(capacity > 0.0) || !std::isfinite(capacity))
        return QCoreApplication::translate("SimulationRun", "The battery holds no charge to simulate.");
    bool draws = dezuruv.selfDischargeCurrent() > 0.0;
    for (int j = 0; j < table.size() && !draws; ++j)
        draws = table.currents.at(j) > 0.0 && table.durations.at(j) > 0.0;
    if (!draws) {
        return QCoreApplication::translate(
            "SimulationRun",
            "The battery would never run down: no state draws current and the cells have no self-discharge.");
    }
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

double SimulationRun::stepFor(double current) const
{
    const double bound = chargePerStep * dezuruv->capacity() / (dezuruv->selfDischargeCurrent() + current);
    // A quotient that is not a number counts as the larger one.
    return std::isnan(bound) ? maxStep : std::min(bound, maxStep);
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

        maxStep = dezuruv->maxTimeStep();
        part->fillPeriod(workingPeriod);
        timeStep = stepFor(workingPeriod.current);

        buildPeriodTable();
        // A load that cannot be stepped ends the run at its start.
        if (!problemOf(table, *dezuruv).isEmpty()) {
            endRun();
            return;
        }
        mergeSmallPeriods();
        stretchSinglePeriod();

        int i = 0;
        workingPeriod.current = table.currents.at(0);
        workingPeriod.duration = table.durations.at(0);
        if (!std::isfinite(timeStep) || !(timeStep > 0.0))
            timeStep = stepFor(workingPeriod.current);
        if (!std::isfinite(timeStep) || !(timeStep > 0.0))
            timeStep = workingPeriod.duration;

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
            timeStep = workingPeriod.current == 0.0 ? maxStep : stepFor(workingPeriod.current);
            // No diffusion bound and nothing drawn: any step will do, so take the period whole.
            if (!std::isfinite(timeStep) || !(timeStep > 0.0))
                timeStep = stepFor(workingPeriod.current);
            if (!std::isfinite(timeStep) || !(timeStep > 0.0))
                timeStep = workingPeriod.duration;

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
