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
    explicit FakeReport(bool acknowledges = true) : m_acknowledge(acknowledges) {}

    bool m_acknowledge;
    int m_updates = 0;
    int m_dones = 0;
    bool m_allInGuiThread = true;
    ReportData m_first;
    ReportData m_last;
    ReportData m_done;

signals:
    void dataSaved();

public slots:
    void updateCurrentReportData(ReportData data)
    {
        m_allInGuiThread = m_allInGuiThread && QThread::currentThread() == thread();
        if (m_updates == 0)
            m_first = data;
        ++m_updates;
        m_last = data;
    }
    void saveReport(ReportData data)
    {
        m_allInGuiThread = m_allInGuiThread && QThread::currentThread() == thread();
        ++m_dones;
        m_done = data;
        if (m_acknowledge)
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
