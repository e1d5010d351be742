// Threads the program does not start itself (Qt's, a library's) allocate through the collector's operator
// new: they must be able to start a collection, and what they hold only on their stacks must survive one.

// Plain pthread_create, as a library calls it, not the collector's wrapper.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gtest/gtest.h>

#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>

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
        char *volatile block = static_cast<char *>(GC_MALLOC(blockSize));
        std::memset(block, pattern, blockSize);
        s->step = 1;
        while (s->step.load() != 2)
            QThread::yieldCurrentThread();
        const char *b = block;
        s->kept = std::all_of(b, b + blockSize, [](char c) { return c == pattern; });
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, nullptr, body, &shared), 0);
    while (shared.step.load() != 1)
        QThread::yieldCurrentThread();
    for (int round = 0; round < 3; ++round) {
        GC_gcollect();
        for (int i = 0; i < 20000; ++i)
            std::memset(GC_MALLOC(256), 0x5a, 256);
    }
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

} // namespace
