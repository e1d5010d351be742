#include "commander/pages/swothread.h"

#include "commander/clock/clock.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/jlink/probelibrary.h"
#include "commander/jlink/swopackets.h"

#include <exception>

SwoThread::SwoThread(ConnectionManager *connection) : m_connection(connection) {}

void SwoThread::stopSwo() { m_stopRequested = true; }

void SwoThread::run()
{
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
    m_stopRequested = false;

    const QString startup = QStringLiteral("SWOThread startup");
    m_connection->lock(startup);
    library.swoControl(jlink::SwoStop, nullptr);
    jlink::SwoStartInfo info;
    info.sizeOfStruct = sizeof info;
    info.targetInterface = 0; // UART
    info.speed = m_speed;
    const int started = library.swoControl(jlink::SwoStart, &info);
    m_connection->unlock(startup);
    if (started != 0) {
        emit errorEncountered(tr("Failed to Start SWO"));
        emit swoTraceStopped();
        return;
    }

    QString text;
    while (!m_stopRequested) {
        quint32 count = ReadBufferSize;
        library.swoRead(m_readBuffer.data(), 0, &count);
        count = qMin<quint32>(count, ReadBufferSize);
        quint32 consumed = jlink::decodeSwoPackets(m_readBuffer.data(), count, [&text](quint8 c) {
            text.append(QChar::fromLatin1(char(c)));
            return true;
        });
        if (!text.isEmpty()) {
            emit dataReceived(text);
            text.clear();
        }
        if (library.swoControl(jlink::SwoFlush, &consumed) != 0) {
            // The capture is left running in the probe.
            emit errorEncountered(tr("Failed to flush SWO"));
            emit swoTraceStopped();
            return;
        }
        commander::clock().sleepMs(PollPauseMs);
    }

    const QString shutdown = QStringLiteral("SWOThread shutdown");
    m_connection->lock(shutdown);
    const int stopped = library.swoControl(jlink::SwoStop, nullptr);
    m_connection->unlock(shutdown);
    if (stopped != 0)
        emit errorEncountered(tr("Failed to shut down SWO."));
    emit swoTraceStopped();
}
