/*
 * Runs one SWO capture per start() on its own thread: it starts SWO in the probe, then repeatedly
 * reads, decodes and flushes the probe's buffer until stopSwo() raises the atomic flag. The
 * connection's mutex is held only for starting and stopping, so others can take it while the
 * capture polls. Each return from capture() is preceded by swoTraceStopped(), and run() emits it
 * when a standard exception ends the capture.
 */
#include "commander/pages/swothread.h"

#include "commander/clock/clock.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "commander/jlink/swopackets.h"

#include <exception>

namespace {

// Holds the connection's mutex for one SWO start or stop; released however the block is left.
class ConnectionLock
{
public:
    // Keeps its own copy of the label, because unlock() is given the same label as lock().
    ConnectionLock(ConnectionManager *connection, const QString &label) : m_connection(connection), m_label(label)
    {
        m_connection->lock(m_label);
    }
    ~ConnectionLock() { m_connection->unlock(m_label); }
    ConnectionLock(const ConnectionLock &) = delete;
    ConnectionLock &operator=(const ConnectionLock &) = delete;

private:
    ConnectionManager *m_connection;
    QString m_label;
};

} // namespace

SwoThread::SwoThread(ConnectionManager *connection) : m_connection(connection) {}

void SwoThread::stopSwo() { m_stopRequested = true; }

void SwoThread::run()
{
    // An exception that leaves a thread's run() ends the whole program, so it is turned into an
    // error text here.
    try {
        capture();
    } catch (const std::exception &e) {
        emit errorEncountered(QString::fromLocal8Bit(e.what()));
        emit swoTraceStopped();
    }
}

void SwoThread::capture()
{
    jlink::ProbeLibrary &library = jlink::probeLibrary();
    // The object is reused, so the request that ended the previous capture has to be cleared
    // first.
    m_stopRequested = false;

    int started = 0;
    {
        const ConnectionLock lock(m_connection, QStringLiteral("SWOThread startup"));
        // Ends a capture that may still be active, such as one left by a failed flush; the result
        // does not matter here.
        library.swoControl(jlink::SwoStop, nullptr);
        jlink::SwoStartInfo info;
        info.sizeOfStruct = sizeof info;
        info.targetInterface = 0; // UART
        info.speed = m_speed;
        started = library.swoControl(jlink::SwoStart, &info);
    }
    if (started != 0) {
        emit errorEncountered(tr("Failed to Start SWO"));
        emit swoTraceStopped();
        return;
    }

    QString text;
    while (!m_stopRequested) {
        // Passed in as the buffer's capacity and returned as the number of bytes read, so it is
        // set again for each poll.
        quint32 count = ReadBufferSize;
        library.swoRead(m_readBuffer.data(), 0, &count);
        // Keeps the decoder inside m_readBuffer even if a larger count is reported.
        count = qMin<quint32>(count, ReadBufferSize);
        quint32 consumed = jlink::decodeSwoPackets(m_readBuffer.data(), count, [&text](quint8 c) {
            text.append(QChar::fromLatin1(char(c)));
            return true;
        });
        if (!text.isEmpty()) {
            emit dataReceived(text);
            text.clear();
        }
        // Removes only what the decoder used up. If it takes 998 of 1000 bytes, the last 2 stay
        // and head the next read, so a packet cut off at the end is not lost.
        if (library.swoControl(jlink::SwoFlush, &consumed) != 0) {
            // The capture is left running in the probe.
            emit errorEncountered(tr("Failed to flush SWO"));
            emit swoTraceStopped();
            return;
        }
        commander::clock().sleepMs(PollPauseMs);
    }

    int stopped = 0;
    {
        const ConnectionLock lock(m_connection, QStringLiteral("SWOThread shutdown"));
        stopped = library.swoControl(jlink::SwoStop, nullptr);
    }
    if (stopped != 0)
        emit errorEncountered(tr("Failed to shut down SWO."));
    emit swoTraceStopped();
}
