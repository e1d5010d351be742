// The commander's clocks: single-shot timers and timed waits for a thread, in simulated and real time.

#include "application.h"
#include "commander/clock/clock.h"
#include "gatedclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registered while the globals are initialised, so it is in place before RUN_ALL_TESTS sets the
// environments up. GoogleTest takes ownership and deletes it.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

void processEvents()
{
    // Handling one event can post another; the further passes give that one its turn as well.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs `work` in a thread of its own, started at once.
QThread *startThread(std::function<void()> work)
{
    // The caller owns the thread and must see it finish before deleting it, since destroying a
    // running QThread aborts the program.
    QThread *thread = QThread::create(std::move(work));
    thread->start();
    return thread;
}

TEST(SimulatedClockTimer, FiresOnceWhenTheTimeReachesItsDueTimeNotBefore)
{
    commander::SimulatedClock clock;
    // Starting at 500 shows that the delay counts from the call: the timer is due at 3500, still
    // pending at 3499 and run after the step to 3500.
    clock.advance(500);
    QObject receiver;
    int fired = 0;
    clock.singleShot(3000, &receiver, [&fired] { ++fired; });

    clock.advance(2999);
    processEvents();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.pendingTimers(), 1);

    clock.advance(1);
    EXPECT_EQ(fired, 0) << "a timer runs through the event loop, not inside advance";
    processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);

    clock.advance(10000);
    processEvents();
    EXPECT_EQ(fired, 1);
}

TEST(SimulatedClockTimer, TimersDueTogetherRunInDueOrderAndZeroRunsAtTheNextEvents)
{
    commander::SimulatedClock clock;
    QObject receiver;
    QStringList order;
    clock.singleShot(200, &receiver, [&order] { order << "200"; });
    clock.singleShot(100, &receiver, [&order] { order << "100 first"; });
    clock.singleShot(100, &receiver, [&order] { order << "100 second"; });
    clock.singleShot(0, &receiver, [&order] { order << "0"; });
    processEvents();
    EXPECT_EQ(order, QStringList{"0"});
    // One step passes all the due times. The timers still run by due time, not in the order they
    // were set, and the two due at 100 keep the order they were set in.
    clock.advance(500);
    processEvents();
    EXPECT_EQ(order, (QStringList{"0", "100 first", "100 second", "200"}));
}

TEST(SimulatedClockTimer, ASleepOfAnotherThreadFiresItInTheReceiversThread)
{
    commander::SimulatedClock clock;
    QObject receiver;
    QThread *ranIn = nullptr;
    clock.singleShot(3000, &receiver, [&ranIn] { ranIn = QThread::currentThread(); });
    std::unique_ptr<QThread> sleeper(startThread([&clock] { clock.sleepMs(3000); }));
    // The finished wait also makes it safe to read `ranIn` here. It is still null because the
    // sleep only posted the call; this thread has not handled its events yet.
    ASSERT_TRUE(sleeper->wait(10000));
    EXPECT_EQ(ranIn, nullptr);
    processEvents();
    EXPECT_EQ(ranIn, QThread::currentThread());
}

TEST(SimulatedClockTimer, NeverRunsForADestroyedReceiver)
{
    commander::SimulatedClock clock;
    int fired = 0;
    {
        // The receiver dies with one call posted and the other still pending, so both ways of
        // dropping a timer are covered.
        QObject receiver;
        clock.singleShot(100, &receiver, [&fired] { ++fired; });
        clock.singleShot(200, &receiver, [&fired] { ++fired; });
        clock.advance(100); // the first is posted, not yet run
    }
    clock.advance(100);
    processEvents();
    EXPECT_EQ(fired, 0);
}

TEST(SimulatedClockWait, EndedThreadGivesTrueAndTheTimeStays)
{
    commander::SimulatedClock clock;
    std::unique_ptr<QThread> thread(startThread([] {}));
    ASSERT_TRUE(thread->wait(10000));
    EXPECT_TRUE(clock.waitForThread(thread.get(), 10000));
    EXPECT_EQ(clock.elapsedMs(), 0);

    // A thread that was never started counts as ended, so the wait returns at once.
    QThread neverStarted;
    EXPECT_TRUE(clock.waitForThread(&neverStarted, 10000));
}

TEST(SimulatedClockWait, RunningThreadIsWaitedForBeyondTheLimit)
{
    commander::SimulatedClock clock;
    std::unique_ptr<QThread> thread(startThread([] { QThread::msleep(30); }));
    // The limit is simulated time and does not cut off a thread that is really running: the wait
    // lasts about 30 ms, gives true and leaves the clock at 0.
    EXPECT_TRUE(clock.waitForThread(thread.get(), 1));
    EXPECT_TRUE(thread->isFinished());
    EXPECT_EQ(clock.elapsedMs(), 0);
}

TEST(SimulatedClockWait, ThreadHeldAtTheGateGivesFalseWithTheTimeMovedOnByTheLimit)
{
    auto clock = std::make_shared<zktest::GatedClock>();
    clock->advance(250);
    std::unique_ptr<QThread> thread(startThread([clock] { clock->sleepMs(5); }));
    // The thread must already be held when the wait begins; one still on its way to the gate would
    // count as running and be waited for.
    clock->waitForSleeper();
    EXPECT_TRUE(commander::isThreadHeld(thread.get()));

    QObject receiver;
    bool fired = false;
    clock->singleShot(10000, &receiver, [&fired] { fired = true; });
    EXPECT_FALSE(clock->waitForThread(thread.get(), 10000));
    // The start at 250 plus the full limit of 10000.
    EXPECT_EQ(clock->elapsedMs(), 10250);
    processEvents();
    EXPECT_TRUE(fired) << "the time the wait gave up moves timers on too";

    clock->open();
    EXPECT_TRUE(clock->waitForThread(thread.get(), 10000));
    EXPECT_FALSE(commander::isThreadHeld(thread.get()));
    // The opened gate lets the sleep of 5 go through, from 10250 to 10255; the successful wait
    // adds nothing.
    EXPECT_EQ(clock->elapsedMs(), 10255);
}

TEST(RealClock, TimedWaitOnAHeldThreadGivesFalseAfterItsLimit)
{
    zktest::GatedClock gate;
    std::unique_ptr<QThread> thread(startThread([&gate] { gate.sleepMs(1); }));
    gate.waitForSleeper();

    commander::RealClock clock;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(clock.waitForThread(thread.get(), 50));
    // Only the lower bound is checked, as a busy machine can make the wait longer.
    EXPECT_GE(timer.elapsed(), 50);

    // The thread has to end before its unique_ptr destroys it, and it can do so only through the
    // open gate.
    gate.open();
    EXPECT_TRUE(clock.waitForThread(thread.get(), 10000));
}

TEST(RealClock, SingleShotRunsInTheReceiversThread)
{
    commander::RealClock clock;
    QObject receiver;
    QThread *ranIn = nullptr;
    clock.singleShot(1, &receiver, [&ranIn] { ranIn = QThread::currentThread(); });
    QElapsedTimer timer;
    timer.start();
    // The timer needs a running event loop in this thread; the ten seconds keep a timer that does
    // not fire from hanging the test.
    while (!ranIn && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ranIn, QThread::currentThread());
}

} // namespace
