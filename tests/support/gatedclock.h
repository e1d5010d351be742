#pragma once

// A simulated commander clock whose sleeps wait at a gate until the test opens it, so a worker can be held
// at its next wait while the test looks at the window. A thread waiting there counts as held: a timed wait
// for it gives up at once. Header only: users link commander_clock.

#include "commander/clock/clock.h"

#include <QThread>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace zktest {

class GatedClock : public commander::SimulatedClock
{
public:
    void sleepMs(qint64 ms) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_open) {
                // Marked here, unmarked by open(): a wait for this thread never sees it held once it may go on.
                commander::markThreadHeld(QThread::currentThread());
                m_held.push_back(QThread::currentThread());
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_open; });
            }
        }
        commander::SimulatedClock::sleepMs(ms);
    }

    // Lets every sleep (now and later) pass.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        for (const QThread *thread : m_held)
            commander::unmarkThreadHeld(thread);
        m_held.clear();
        m_changed.notify_all();
    }

    // Blocks until a sleep waits at the closed gate.
    void waitForSleeper()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_held.empty() || m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::vector<const QThread *> m_held; // waiting at the closed gate
};

} // namespace zktest
