// The simulated kit's test gate: a closed gate holds the threads of its kind of call, and only those.

#include "simkitfixture.h"

#include "commander/kitproto/qxlink_commands.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Runs a write on a second thread against the simulated kit and stops it at a gate closed for one
// kind of call. The order is fixed: start the kit, close the gate, start the thread, wait until it
// is held, check that other calls still pass, then open the gate and join. Results are atomics
// preset to a value that success does not return.
class Gate : public SimKitTest
{};

// The thread is already running on return. The owner must see it finish before the pointer goes,
// since destroying a running QThread is fatal.
std::unique_ptr<QThread> startThread(std::function<void()> work)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    return thread;
}

TEST_F(Gate, TargetWriteIsHeldWhileOtherCallsGoOn)
{
    start();
    m_kit->closeGate(simkit::SimKit::GateCall::TargetMemoryWrite);
    std::atomic<int> result{1};
    auto writer = startThread([&result] { result = jlink::probeLibrary().writeU32(0x20000100, 0xCAFEF00D); });
    ASSERT_TRUE(m_kit->waitUntilHeld());
    EXPECT_EQ(m_kit->heldAtGate(), 1);
    EXPECT_TRUE(commander::isThreadHeld(writer.get()));
    // The wait uses up its 10000 ms on the simulated clock, as the elapsed time below confirms.
    EXPECT_FALSE(m_clock->waitForThread(writer.get(), 10000));
    EXPECT_EQ(m_clock->elapsedMs(), 10000);

    // The held thread keeps no lock: this thread reads the target and talks to the kit meanwhile.
    quint32 word = 0;
    EXPECT_EQ(jlink::probeLibrary().readMemU32(0x20000100, 1, &word, nullptr), 1);
    EXPECT_NE(word, 0xCAFEF00Du);
    EXPECT_EQ(qxlink_ping(0, 0), 0);

    m_kit->openGate();
    EXPECT_TRUE(m_clock->waitForThread(writer.get(), 10000));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_kit->heldAtGate(), 0);
    EXPECT_EQ(jlink::probeLibrary().readMemU32(0x20000100, 1, &word, nullptr), 1);
    EXPECT_EQ(word, 0xCAFEF00Du);
    // An open gate holds nobody.
    EXPECT_EQ(jlink::probeLibrary().writeU32(0x20000104, 1), 0);
}

TEST_F(Gate, KitFileWriteIsHeldButOtherKitMessagesPass)
{
    start();
    m_kit->closeGate(simkit::SimKit::GateCall::KitFileWrite);
    EXPECT_EQ(jlink::probeLibrary().writeU32(0x20000100, 1), 0) << "a target write is another kind";
    EXPECT_EQ(qxlink_mkdir(0, 0, "\\FLASH"), 0);

    std::atomic<int> written{-2};
    auto writer = startThread([&written] { written = qxlink_write_file(0, 0, "\\FLASH\\A.BIN", true, 0, "abc", 3); });
    ASSERT_TRUE(m_kit->waitUntilHeld());
    // The write is stopped before it has any effect: the file does not even exist yet.
    EXPECT_EQ(files().find(QStringLiteral("\\FLASH\\A.BIN")), nullptr);
    uint8_t attribute = 0;
    EXPECT_EQ(qxlink_stat(0, 0, "\\FLASH", &attribute), 0);

    m_kit->openGate();
    // QThread's own wait counts real milliseconds, unlike the clock's waitForThread.
    ASSERT_TRUE(writer->wait(20000));
    EXPECT_EQ(written, 3);
    ASSERT_NE(files().find(QStringLiteral("\\FLASH\\A.BIN")), nullptr);
    EXPECT_EQ(files().find(QStringLiteral("\\FLASH\\A.BIN"))->data, QByteArray("abc"));
}

TEST_F(Gate, WaitUntilHeldGivesUpWhenNobodyComes)
{
    start();
    m_kit->closeGate(simkit::SimKit::GateCall::TargetMemoryWrite);
    // No thread was started, so the wait can only end by its limit.
    EXPECT_FALSE(m_kit->waitUntilHeld(10));
    m_kit->openGate();
}

} // namespace
