// The upload worker against the simulated kit's file system: chunks, progress, the kit's copy, and the
// failures of the host file and the kit.

#include "commander/pages/uploadthread.h"

#include "../kitproto/simkitfixture.h"

#include <QBuffer>
#include <QVector>

namespace {

const QString kitPath = QStringLiteral("\\FLASH\\A.bin");

// The step of 7 is odd, so the pattern repeats only every 256 bytes. The worker's first chunk is
// 400 bytes, not a multiple of that: byte 0 is 3 and byte 400 is 243 (unsigned), so swapped or
// repeated chunks do not compare equal.
QByteArray hostBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// A host file whose reads fail.
class FailingDevice : public QIODevice
{
public:
    // Opened at once, because QIODevice::read() refuses a closed device before it reaches
    // readData(). size() claims 1000 bytes, so the device does not look like an empty file.
    FailingDevice() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return 1000; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

class UploadTest : public SimKitTest
{
protected:
    // Runs a whole upload and leaves its signals in m_events in the order they came. The percent
    // is noted before onProgress runs, so a callback that stops the worker still has its own
    // percent in the list.
    void upload(QIODevice *file, const std::function<void(UploadThread &, int)> &onProgress = {})
    {
        UploadThread worker(file, kitPath);
        QObject::connect(&worker, &UploadThread::updateProgress, [&](int percent) {
            m_events.append(QString::number(percent));
            if (onProgress)
                onProgress(worker, percent);
        });
        QObject::connect(&worker, &UploadThread::uploadComplete, [&] { m_events.append(QStringLiteral("complete")); });
        QObject::connect(&worker, &UploadThread::errorEncountered, [&](const QString &text) { m_events.append(text); });
        worker.run(); // on this thread, as the command line does
    }

    int fileWrites() const { return m_kit->boardController().requestCount(simkit::BoardController::FileWrite); }
    // The marker keeps an absent file, or a folder of that name, apart from an empty file, whose
    // data compares equal to an empty QByteArray.
    QByteArray kitFile()
    {
        simkit::KitFileSystem::Node *node = files().find(kitPath);
        return node && !node->folder ? node->data : QByteArray("<missing>");
    }

    QStringList m_events;
};

TEST_F(UploadTest, ThousandBytesGoInThreeChunksAndAnEmptyWrite)
{
    start({.files = QStringLiteral("\\FLASH = dir")});
    QByteArray data = hostBytes(1000);
    QBuffer file(&data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    upload(&file);
    // The chunks are 400, 400 and 200 bytes. Progress starts at 10 and moves by 30 for a write,
    // the empty one included; a last 100 comes just before the completion signal.
    EXPECT_EQ(m_events, QStringList({"10", "40", "70", "100", "130", "100", "complete"}));
    EXPECT_EQ(fileWrites(), 4);
    EXPECT_EQ(kitFile(), data);
}

TEST_F(UploadTest, EmptyFileGivesAnEmptyKitFile)
{
    // A file already there is replaced: only the first write truncates it.
    start({.files = QStringLiteral("\\FLASH\\A.bin = text:old contents")});
    QByteArray data;
    QBuffer file(&data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    upload(&file);
    EXPECT_EQ(m_events, QStringList({"10", "10", "100", "complete"}));
    // Here the empty write is also the first one, so it is what clears the old contents.
    EXPECT_EQ(fileWrites(), 1);
    EXPECT_EQ(kitFile(), QByteArray(""));
}

TEST_F(UploadTest, KitWritingLessFailsTheUpload)
{
    // The kit reports one byte less than it was sent, 399 for the first chunk of 400, so the
    // failure shows in the count and not as a refusal.
    start({.faults = QStringLiteral("short_file_write = 1"), .files = QStringLiteral("\\FLASH = dir")});
    QByteArray data = hostBytes(1000);
    QBuffer file(&data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    upload(&file);
    EXPECT_EQ(m_events, QStringList({"10", "There was an error writing to the internal flash."}));
    EXPECT_EQ(fileWrites(), 1);
}

TEST_F(UploadTest, KitRefusingTheWriteFailsTheUpload)
{
    // 0x0100 is the message type of a file write. A refusal ends in the same text as a short
    // count.
    start({.faults = QStringLiteral("nack = 0x0100"), .files = QStringLiteral("\\FLASH = dir")});
    QByteArray data = hostBytes(10);
    QBuffer file(&data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    upload(&file);
    EXPECT_EQ(m_events, QStringList({"10", "There was an error writing to the internal flash."}));
}

TEST_F(UploadTest, HostReadFailureIsReported)
{
    start({.files = QStringLiteral("\\FLASH = dir")});
    FailingDevice file;
    upload(&file);
    EXPECT_EQ(m_events, QStringList({"10", "There was an error reading the file."}));
    EXPECT_EQ(fileWrites(), 0);
}

TEST_F(UploadTest, StopAfterTheFirstChunkWritesNothingMore)
{
    start({.files = QStringLiteral("\\FLASH = dir")});
    QByteArray data = hostBytes(1000);
    QBuffer file(&data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    upload(&file, [](UploadThread &worker, int percent) {
        if (percent == 40)
            worker.requestStop();
    });
    // A stopped upload sends neither the completion nor an error, and the kit keeps the 400 bytes
    // it already has.
    EXPECT_EQ(m_events, QStringList({"10", "40"}));
    EXPECT_EQ(fileWrites(), 1);
    EXPECT_EQ(kitFile(), data.left(400));
}

TEST_F(UploadTest, RunsInItsOwnThread)
{
    start({.files = QStringLiteral("\\FLASH = dir")});
    QByteArray data = hostBytes(900);
    QBuffer file(&data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    UploadThread worker(&file, kitPath);
    QVector<int> progress;
    bool complete = false;
    // Direct connections: the slots run in the worker's thread, and the test reads them after wait().
    QObject::connect(
        &worker, &UploadThread::updateProgress, &worker, [&](int p) { progress.append(p); }, Qt::DirectConnection);
    // With the default connection type these calls would be queued for the test's thread, which
    // runs no event loop while it waits, and nothing would be recorded.
    QObject::connect(
        &worker, &UploadThread::uploadComplete, &worker, [&] { complete = true; }, Qt::DirectConnection);
    worker.start();
    ASSERT_TRUE(worker.wait(60000));
    EXPECT_TRUE(complete);
    EXPECT_EQ(progress, QVector<int>({10, 40, 70, 100, 130, 100}));
    EXPECT_EQ(kitFile(), data);
}

} // namespace
