/*
 * Provides the process's replaceable time source, either real or simulated. Callers reach the
 * current clock through clock() or sharedClock(), and setClock() swaps it. Simulated time moves
 * only through advance(), which posts the timers that have come due to their receivers' threads. A
 * separate count of held threads tells a simulated wait when a thread will not finish by itself,
 * so that the timeout can be played out.
 */
#include "commander/clock/clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace commander {

namespace {

// How long a simulated wait for a thread looks at it in real time before it asks again whether the
// thread is held.
constexpr unsigned long ThreadPollMs = 2;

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

std::mutex &heldMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<const QThread *, int> &heldThreads()
{
    static QHash<const QThread *, int> threads;
    return threads;
}

// Negative waits become 0 instead of wrapping to a huge unsigned value, and long ones are capped
// at the largest int, below the value QThread::wait() takes as "forever".
unsigned long waitLimit(qint64 ms)
{
    if (ms <= 0)
        return 0;
    return static_cast<unsigned long>(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

// One simulated timer: it lives in its receiver's thread and runs its action there once the clock posts
// it, unless the receiver is gone by then. It deletes itself after it has run.
class SimulatedTimer : public QObject
{
public:
    SimulatedTimer(QObject *receiver, std::function<void()> action) : m_receiver(receiver), m_action(std::move(action))
    {
        moveToThread(receiver->thread());
    }

    void post()
    {
        // Queued even when the caller is in the receiver's thread, so the action runs from that
        // thread's event loop and never inside advance() or singleShot().
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_receiver)
                    m_action();
                deleteLater();
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_receiver;
    std::function<void()> m_action;
};

RealClock::RealClock() : m_startNs(steadyNs()) {}

void RealClock::sleepMs(qint64 ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

// Whole milliseconds, rounded down: 1999999 ns gives 1.
qint64 RealClock::elapsedMs() const { return (steadyNs() - m_startNs) / 1000000; }

bool RealClock::waitForThread(QThread *thread, qint64 ms)
{
    if (!thread)
        return true;
    if (thread == QThread::currentThread())
        return false;
    return thread->wait(waitLimit(ms));
}

void RealClock::singleShot(qint64 ms, QObject *receiver, std::function<void()> action)
{
    if (!receiver)
        return;
    const int interval = int(qBound<qint64>(0, ms, std::numeric_limits<int>::max()));
    QTimer::singleShot(interval, receiver, std::move(action));
}

SimulatedClock::SimulatedClock() = default;

SimulatedClock::~SimulatedClock()
{
    // Timers never due are dropped; each is deleted in its own thread.
    std::lock_guard<std::mutex> lock(m_timersMutex);
    for (const Pending &pending : m_timers) {
        if (pending.timer->thread() == QThread::currentThread())
            delete pending.timer;
        else
            pending.timer->deleteLater();
    }
}

void SimulatedClock::sleepMs(qint64 ms) { advance(ms); }

qint64 SimulatedClock::elapsedMs() const { return m_nowMs.load(); }

// Time jumps in one step before any timer is posted. With timers due at 100 and 300, advance(300)
// from 0 posts both in that order, and both actions read at least 300. Zero or less leaves the
// time alone but still posts what is due.
void SimulatedClock::advance(qint64 ms)
{
    if (ms > 0)
        m_nowMs.fetch_add(ms);
    fireDue();
}

bool SimulatedClock::waitForThread(QThread *thread, qint64 ms)
{
    if (!thread)
        return true;
    if (thread == QThread::currentThread())
        return false;
    // A running thread gets there in its own (simulated) time; one held at a gate does not.
    for (;;) {
        // Waiting comes first, so a finished thread counts as finished even while marked held. ms
        // is spent only on a held thread; one that never ends has to be marked held for this loop
        // to return.
        if (thread->wait(ThreadPollMs))
            return true;
        if (isThreadHeld(thread)) {
            advance(ms);
            return false;
        }
    }
}

void SimulatedClock::singleShot(qint64 ms, QObject *receiver, std::function<void()> action)
{
    if (!receiver)
        return;
    auto *timer = new SimulatedTimer(receiver, std::move(action));
    {
        std::lock_guard<std::mutex> lock(m_timersMutex);
        const qint64 due = m_nowMs.load() + qMax<qint64>(ms, 0);
        // upper_bound places a new timer behind those with the same due time, so equal timers are
        // posted in the order they were requested.
        const auto at = std::upper_bound(m_timers.begin(), m_timers.end(), due,
                                         [](qint64 value, const Pending &pending) { return value < pending.dueMs; });
        m_timers.insert(at, Pending{due, timer});
    }
    // Called after the lock is released, because fireDue() takes the same non-recursive mutex. A
    // delay of 0 is posted right here.
    fireDue();
}

int SimulatedClock::pendingTimers() const
{
    std::lock_guard<std::mutex> lock(m_timersMutex);
    return int(m_timers.size());
}

void SimulatedClock::fireDue()
{
    // Due timers leave the list under the lock before they are posted, so two threads advancing at
    // once cannot post the same one twice.
    std::vector<SimulatedTimer *> due;
    {
        std::lock_guard<std::mutex> lock(m_timersMutex);
        const qint64 now = m_nowMs.load();
        auto end = m_timers.begin();
        while (end != m_timers.end() && end->dueMs <= now)
            due.push_back((end++)->timer);
        m_timers.erase(m_timers.begin(), end);
    }
    for (SimulatedTimer *timer : due)
        timer->post();
}

// Marks are counted: after two calls, one unmarkThreadHeld() leaves the thread held and the second
// removes it.
void markThreadHeld(const QThread *thread)
{
    std::lock_guard<std::mutex> lock(heldMutex());
    ++heldThreads()[thread];
}

void unmarkThreadHeld(const QThread *thread)
{
    std::lock_guard<std::mutex> lock(heldMutex());
    auto it = heldThreads().find(thread);
    if (it != heldThreads().end() && --it.value() <= 0)
        heldThreads().erase(it);
}

bool isThreadHeld(const QThread *thread)
{
    std::lock_guard<std::mutex> lock(heldMutex());
    return heldThreads().contains(thread);
}

// The reference does not keep the clock alive; code that may overlap a setClock() call holds the
// pointer from sharedClock() instead.
Clock &clock() { return *sharedClock(); }

std::shared_ptr<Clock> sharedClock()
{
    std::lock_guard<std::mutex> lock(clockMutex());
    return clockSlot();
}

// Null installs a new RealClock, whose elapsed time starts again from zero.
void setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSlot() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

} // namespace commander
