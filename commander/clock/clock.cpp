#include "commander/clock/clock.h"

#include <QThread>

#include <chrono>
#include <mutex>

namespace commander {

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex &clockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Clock> &clockSlot()
{
    static std::shared_ptr<Clock> slot = std::make_shared<RealClock>();
    return slot;
}

} // namespace

RealClock::RealClock() : m_startNs(steadyNs()) {}

void RealClock::sleepMs(qint64 ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

qint64 RealClock::elapsedMs() const { return (steadyNs() - m_startNs) / 1000000; }

void SimulatedClock::sleepMs(qint64 ms) { advance(ms); }

qint64 SimulatedClock::elapsedMs() const { return m_nowMs.load(); }

void SimulatedClock::advance(qint64 ms)
{
    if (ms > 0)
        m_nowMs.fetch_add(ms);
}

Clock &clock() { return *sharedClock(); }

std::shared_ptr<Clock> sharedClock()
{
    std::lock_guard<std::mutex> lock(clockMutex());
    return clockSlot();
}

void setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSlot() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

} // namespace commander
