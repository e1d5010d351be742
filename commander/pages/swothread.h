#pragma once
// The SWO terminal's worker: starts SWO capture, polls the probe's SWO buffer every 100 ms and sends the
// text the target writes to stimulus port 0.

#include <QString>
#include <QThread>

#include <array>
#include <atomic>

class ConnectionManager;

class SwoThread : public QThread
{
    Q_OBJECT

public:
    static constexpr quint32 DefaultSpeed = 875000; // Hz
    static constexpr int ReadBufferSize = 65536;
    static constexpr int PollPauseMs = 100;

    explicit SwoThread(ConnectionManager *connection);

signals:
    void dataReceived(const QString &text);
    void errorEncountered(const QString &text);
    void swoTraceStopped();

public slots:
    // Ends the capture after the current pause; safe from any thread.
    void stopSwo();

protected:
    void run() override;

private:
    void capture();

    ConnectionManager *m_connection;
    std::atomic<bool> m_stopRequested{false};
    quint32 m_speed = DefaultSpeed;
    std::array<quint8, ReadBufferSize> m_readBuffer{};
};
