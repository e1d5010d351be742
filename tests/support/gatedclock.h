#pragma once

// A simulated commander clock whose sleeps wait at a gate until the test opens it, so a worker can be held
// at its next wait while the test looks at the window. A thread waiting there counts as held: a timed wait
// for it gives up at once. Header only: users link commander_clock.

#include "commander/clock/clock.h"

#include <condition_variable>
#include <mutex>

namespace zktest {

class GatedClock : public commander::SimulatedClock
{
public:
    void sleepMs(qint64 ms) override
    {
        {
            commander::HeldThread held;
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
        }
        commander::SimulatedClock::sleepMs(ms);
    }

    // Lets every sleep (now and later) pass.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    // Blocks until a sleep waits at the closed gate.
    void waitForSleeper()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0 || m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

} // namespace zktest
