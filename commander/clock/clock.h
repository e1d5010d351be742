#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace commander {

// Every wait of the commander (sleeps, timeouts, polling) goes through the process clock, so that a
// test or a run against the simulated kit can replace real time by simulated time.
class Clock
{
public:
    virtual ~Clock() = default;

    // Blocks the calling thread for the given time (a simulated clock only moves its time on).
    virtual void sleepMs(qint64 ms) = 0;
    // Monotonic milliseconds since the clock was created.
    virtual qint64 elapsedMs() const = 0;
};

// Real time: sleeps block the thread.
class RealClock : public Clock
{
public:
    RealClock();
    void sleepMs(qint64 ms) override;
    qint64 elapsedMs() const override;

private:
    qint64 m_startNs;
};

// Simulated time: a sleep returns at once and advances the time by its length. Safe to use from
// several threads; each sleep adds its own length.
class SimulatedClock : public Clock
{
public:
    void sleepMs(qint64 ms) override;
    qint64 elapsedMs() const override;
    // Moves the time on without a caller sleeping (tests).
    void advance(qint64 ms);

private:
    std::atomic<qint64> m_nowMs{0};
};

// The process clock: a RealClock until setClock() replaces it. Set once at start-up by the program;
// tests set their own before they use anything that waits.
Clock &clock();
std::shared_ptr<Clock> sharedClock();
void setClock(std::shared_ptr<Clock> clock);

} // namespace commander
