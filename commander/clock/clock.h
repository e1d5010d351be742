#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QThread;

namespace commander {

// Every wait of the commander (sleeps, timeouts, polling, a dialog's wait for its worker, a page's timer)
// goes through the process clock, so that a test or a run against the simulated kit can replace real time
// by simulated time.
class Clock
{
public:
    virtual ~Clock() = default;

    // Blocks the calling thread for the given time (a simulated clock only moves its time on).
    virtual void sleepMs(qint64 ms) = 0;
    // Monotonic milliseconds since the clock was created.
    virtual qint64 elapsedMs() const = 0;
    // Waits at most `ms` for `thread` to end; true when it has ended (or was never started).
    virtual bool waitForThread(QThread *thread, qint64 ms) = 0;
    // Calls `action` once, `ms` from now, in `receiver`'s thread through its event loop; never when the
    // receiver is destroyed before.
    virtual void singleShot(qint64 ms, QObject *receiver, std::function<void()> action) = 0;
};

// Real time: sleeps block the thread, timers are Qt's.
class RealClock : public Clock
{
public:
    RealClock();
    void sleepMs(qint64 ms) override;
    qint64 elapsedMs() const override;
    bool waitForThread(QThread *thread, qint64 ms) override;
    void singleShot(qint64 ms, QObject *receiver, std::function<void()> action) override;

private:
    qint64 m_startNs;
};

class SimulatedTimer;

// Simulated time: a sleep returns at once and advances the time by its length. Safe to use from several
// threads; each sleep adds its own length. A timer fires once the time reaches its due time, through an
// advance or a sleep of any thread. A wait for a thread waits (in real time) until the thread ends, unless
// the thread is held at a test gate (markThreadHeld): then it gives up at once and moves the time on by its
// limit, as a real wait would have.
class SimulatedClock : public Clock
{
public:
    SimulatedClock();
    ~SimulatedClock() override;

    void sleepMs(qint64 ms) override;
    qint64 elapsedMs() const override;
    bool waitForThread(QThread *thread, qint64 ms) override;
    void singleShot(qint64 ms, QObject *receiver, std::function<void()> action) override;
    // Moves the time on without a caller sleeping (tests).
    void advance(qint64 ms);
    // Timers not yet due.
    int pendingTimers() const;

private:
    struct Pending
    {
        qint64 dueMs;
        SimulatedTimer *timer;
    };
    void fireDue();

    std::atomic<qint64> m_nowMs{0};
    mutable std::mutex m_timersMutex;
    std::vector<Pending> m_timers; // in due order; equal due times in the order they were set
};

// Threads held at a test gate (the simulated kit's, the gated test clock's): their release depends on the
// test, not on time. A gate marks a thread before it blocks it and unmarks it when it lets it go, before the
// thread runs on, so a wait that no longer sees the mark can rely on the thread going on. Marks count.
void markThreadHeld(const QThread *thread);
void unmarkThreadHeld(const QThread *thread);
bool isThreadHeld(const QThread *thread);

// The process clock: a RealClock until setClock() replaces it. Set once at start-up by the program;
// tests set their own before they use anything that waits.
Clock &clock();
std::shared_ptr<Clock> sharedClock();
void setClock(std::shared_ptr<Clock> clock);

} // namespace commander
