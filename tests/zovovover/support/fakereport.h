#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>

#include "zovovover/simulation/reportdata.h"

// Stands in for the report tab of a simulation run: keeps what the run sends and answers the
// final result with dataSaved() unless told not to.
class FakeReport : public QObject
{
    Q_OBJECT

public:
    explicit FakeReport(bool acknowledges = true) : acknowledge(acknowledges) {}

    bool acknowledge;
    int updates = 0;
    int dones = 0;
    bool allInGuiThread = true;
    ReportData first;
    ReportData last;
    ReportData done;

signals:
    void dataSaved();

public slots:
    void updateCurrentReportData(ReportData data)
    {
        allInGuiThread = allInGuiThread && QThread::currentThread() == thread();
        if (updates == 0)
            first = data;
        ++updates;
        last = data;
    }
    void saveReport(ReportData data)
    {
        allInGuiThread = allInGuiThread && QThread::currentThread() == thread();
        ++dones;
        done = data;
        if (acknowledge)
            emit dataSaved();
    }
};

// Processes events until the condition holds or the time is up; true when it held.
template<typename Condition>
bool waitFor(Condition condition, int milliseconds = 300000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
