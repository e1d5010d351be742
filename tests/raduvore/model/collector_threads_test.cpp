// Threads the program does not start itself (Qt's, a library's) allocate through the collector's operator
// new: they must be able to start a collection, and what they hold only on their stacks must survive one,
// also when they block every signal. Collections run for real here in every build (GC_DONT_GC is unset
// for this test).

// Plain pthread_create, as a library calls it, not the collector's wrapper.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gtest/gtest.h>

#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <glib-unix.h>
#include <glib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr size_t blockSize = 4096;
constexpr char pattern = char(0x3c);

// Fills a block, leaves the only pointer to it on this thread's stack, collects from here and from
// garbage allocated here, then checks that the block is whole.
bool collectAndKeep()
{
    char *volatile kept = static_cast<char *>(GC_MALLOC(blockSize));
    std::memset(kept, pattern, blockSize);
    GC_gcollect();
    for (int i = 0; i < 20000; ++i) {
        auto *garbage = static_cast<char *>(GC_MALLOC(256));
        std::memset(garbage, 0x5a, 256);
    }
    GC_gcollect();
    const char *block = kept;
    return std::all_of(block, block + blockSize, [](char c) { return c == pattern; });
}

// Holds a filled block only on this thread's stack from step 1 until `step` is 2; whether it stayed whole.
bool holdBlockOnTheStack(std::atomic<int> &step)
{
    char *volatile block = static_cast<char *>(GC_MALLOC(blockSize));
    std::memset(block, pattern, blockSize);
    step = 1;
    while (step.load() != 2)
        QThread::yieldCurrentThread();
    const char *b = block;
    return std::all_of(b, b + blockSize, [](char c) { return c == pattern; });
}

// Three collections, with garbage allocated after each.
void collectWithGarbage()
{
    for (int round = 0; round < 3; ++round) {
        GC_gcollect();
        for (int i = 0; i < 20000; ++i)
            std::memset(GC_MALLOC(256), 0x5a, 256);
    }
}

TEST(CollectorThreads, AQtThreadIsRegisteredAndMayCollect)
{
    std::atomic<bool> registered{false};
    std::atomic<bool> kept{false};
    QThread *thread = QThread::create([&] {
        registered = GC_thread_is_registered() != 0;
        kept = collectAndKeep();
    });
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
    delete thread;
    EXPECT_TRUE(registered);
    EXPECT_TRUE(kept);
}

// A collection on the main thread while another thread holds a block only on its stack.
TEST(CollectorThreads, AnotherThreadsStackIsScanned)
{
    struct Shared
    {
        std::atomic<int> step{0};
        bool kept = false;
    } shared;
    pthread_t thread;
    auto body = [](void *raw) -> void * {
        auto *s = static_cast<Shared *>(raw);
        s->kept = holdBlockOnTheStack(s->step);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, nullptr, body, &shared), 0);
    while (shared.step.load() != 1)
        QThread::yieldCurrentThread();
    collectWithGarbage();
    shared.step = 2;
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_TRUE(shared.kept);
}

TEST(CollectorThreads, ThreadsComeAndGo)
{
    for (int i = 0; i < 50; ++i) {
        QThread *thread = QThread::create([] { std::memset(GC_MALLOC(64), 1, 64); });
        thread->start();
        ASSERT_TRUE(thread->wait(60000));
        delete thread;
    }
    GC_gcollect();
}

// How a thread comes to block every signal.
enum class Blocking {
    StartedBlocked, // its attributes give it a full mask
    CreatorBlocked, // created while its creator blocks everything, as GLib starts its worker
    PthreadSigmask, // blocks everything itself with pthread_sigmask
    Sigprocmask,    // blocks everything itself with sigprocmask
};

struct MaskedThread
{
    Blocking blocking;
    std::atomic<int> step{0};
    bool collectorSignalsOpen = false;
    bool otherSignalsBlocked = false;
    bool kept = false;
};

bool collectorSignalsOpen(const sigset_t &mask)
{
    return !sigismember(&mask, GC_get_suspend_signal()) && !sigismember(&mask, GC_get_thr_restart_signal());
}

bool otherSignalsBlocked(const sigset_t &mask)
{
    return sigismember(&mask, SIGUSR1) && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGINT) &&
           sigismember(&mask, SIGRTMIN);
}

void *maskedThreadBody(void *raw)
{
    auto *t = static_cast<MaskedThread *>(raw);
    sigset_t all;
    sigfillset(&all);
    if (t->blocking == Blocking::PthreadSigmask)
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
    if (t->blocking == Blocking::Sigprocmask)
        sigprocmask(SIG_BLOCK, &all, nullptr);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    t->collectorSignalsOpen = collectorSignalsOpen(mask);
    t->otherSignalsBlocked = otherSignalsBlocked(mask);
    t->kept = holdBlockOnTheStack(t->step);
    return nullptr;
}

// Collects on a thread of its own, with garbage in between; whether that ended before the deadline. A
// collection that waits for a thread deaf to its signals ends only when the collector gives up and aborts
// the program, many seconds later; it takes milliseconds otherwise, and the deadline leaves room for a
// loaded machine.
bool collectionsEndInTime()
{
    std::atomic<bool> done{false};
    std::thread collector([&done] {
        collectWithGarbage();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(10);
    const bool inTime = done.load();
    collector.join();
    return inTime;
}

class MaskedThreads : public testing::TestWithParam<Blocking>
{};

TEST_P(MaskedThreads, KeepTheCollectorsSignalsOpenAndTheirStacksScanned)
{
    MaskedThread shared;
    shared.blocking = GetParam();
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    sigset_t all;
    sigfillset(&all);
    if (shared.blocking == Blocking::StartedBlocked) {
        ASSERT_EQ(pthread_attr_setsigmask_np(&attributes, &all), 0);
    }
    sigset_t creatorMask;
    if (shared.blocking == Blocking::CreatorBlocked)
        pthread_sigmask(SIG_SETMASK, &all, &creatorMask);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, maskedThreadBody, &shared);
    if (shared.blocking == Blocking::CreatorBlocked)
        pthread_sigmask(SIG_SETMASK, &creatorMask, nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    while (shared.step.load() != 1)
        QThread::yieldCurrentThread();

    const bool inTime = collectionsEndInTime();
    shared.step = 2;
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_TRUE(inTime);
    EXPECT_TRUE(shared.collectorSignalsOpen);
    EXPECT_TRUE(shared.otherSignalsBlocked);
    EXPECT_TRUE(shared.kept);
}

INSTANTIATE_TEST_SUITE_P(EverySignalBlocked, MaskedThreads,
                         testing::Values(Blocking::StartedBlocked, Blocking::CreatorBlocked, Blocking::PthreadSigmask,
                                         Blocking::Sigprocmask));

// The blocked-signals mask of one of this process's threads, by name, from /proc; false when none has it.
bool blockedSignalsOf(const QByteArray &threadName, sigset_t &mask)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != threadName ||
            !status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("SigBlk:"))
                continue;
            bool ok = false;
            const qulonglong bits = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (!ok)
                return false;
            sigemptyset(&mask);
            for (int signal = 1; signal <= 64; ++signal) {
                if (bits & (1ull << (signal - 1)))
                    sigaddset(&mask, signal);
            }
            return true;
        }
    }
    return false;
}

// GLib starts its worker thread ("gmain") with every signal blocked; a Unix signal source needs it.
TEST(CollectorThreads, GLibsWorkerThreadLetsCollectionsThrough)
{
    const guint source = g_unix_signal_add(
        SIGUSR2, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    sigset_t mask;
    bool found = false;
    for (int i = 0; i < 500 && !found; ++i) {
        found = blockedSignalsOf("gmain", mask);
        if (!found)
            QThread::msleep(10);
    }
    ASSERT_TRUE(found) << "GLib's worker thread did not start";
    EXPECT_TRUE(collectorSignalsOpen(mask));
    EXPECT_TRUE(otherSignalsBlocked(mask));
    EXPECT_TRUE(collectionsEndInTime());
    g_source_remove(source);
}

// A program whose shared libraries do not reach its thread functions stops at start-up, saying why.
TEST(CollectorThreads, AProgramWithoutTheTakeoverStopsAtStartUp)
{
    const zktest::ProgramRun run = zktest::runProgram(QStringLiteral(COLLECTOR_UNEXPORTED), {});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_TRUE(run.crashed) << run;
    EXPECT_TRUE(run.err.contains("Collector set-up: the shared libraries do not reach this program's own "
                                 "pthread_create; the threads that libraries start would not be safe for the "
                                 "collector.\n"))
        << run;
}

} // namespace
