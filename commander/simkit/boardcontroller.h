#pragma once

#include "commander/simkit/kitfilesystem.h"
#include "commander/simkit/scenario.h"

#include <QByteArray>

#include <functional>

namespace simkit {

// The kit's board controller, device side of the kit protocol: it takes the bytes the host writes on the
// kit channel, answers each complete request, and queues the reply bytes for the host to read.
class BoardController
{
public:
    // Message types it answers.
    enum : quint16 {
        Ack = 0x0001,
        Nack = 0x0002,
        KitReset = 0x0010,
        GetMode = 0x0011,
        Ping = 0x0012,
        Boot = 0x0013,
        FileWrite = 0x0100,
        FileDelete = 0x0101,
        MkDir = 0x0102,
        DirList = 0x0103,
        RmDir = 0x0104,
        FileStat = 0x0105,
        BoardInfo = 0x0107,
        DebugUnlock = 0x0301,
        SetDebugMode = 0x0303,
        QueryWord = 0x0304,
        SetWord = 0x0305,
    };
    static constexpr int HeaderSize = 10;
    static constexpr int MaxPathLength = KitFileSystem::maxPathLength;

    BoardController(const KitSetup &kit, FaultSetup *faults);

    // Host to kit: appends bytes and answers every complete message; returns the bytes taken.
    int receive(const QByteArray &bytes);
    // True when `bytes`, after what the controller holds, complete a request of `type` (nothing is taken).
    bool completesRequest(const QByteArray &bytes, quint16 type) const;
    // Kit to host: takes up to max reply bytes.
    QByteArray take(int max);
    int pendingReplyBytes() const { return m_outbox.size(); }
    // The auxiliary channel's waiting bytes, taken once.
    QByteArray takeAux(int max);

    // Called on a kit reset message; the owner takes the probe off USB and calls restart().
    std::function<void()> m_onKitReset;
    // Called on a debug-unlock message (the target model erases and unlocks the chip).
    std::function<void()> m_onDebugUnlock;
    // The board controller starts again: the channels are cleared, the mode follows "\boot.set".
    void restart();

    KitFileSystem &files() { return m_files; }
    KitSetup &settings() { return m_kit; }
    bool bootMonitorRunning() const { return m_kit.bootMonitor; }
    void setBootMonitorRunning(bool on) { m_kit.bootMonitor = on; }
    int debugUnlockCount() const { return m_debugUnlocks; }
    int requestCount(quint16 type) const;
    QByteArray lastBootImage() const { return m_bootImage; }
    QString lastBootPath() const { return m_bootPath; }

private:
    struct Item
    {
        quint8 tag;
        QByteArray data;
    };
    using Items = QVector<Item>;

    void handle(quint16 type, const QByteArray &payload);
    void answer(quint16 type, const Items &request);
    void reply(quint16 requestType, bool ack, const Items &items = Items());
    static bool parseItems(const QByteArray &payload, Items *items);
    static const Item *item(const Items &items, quint8 tag);
    static QString pathOf(const Items &items, quint8 tag, bool *ok);
    static Item u16Item(quint8 tag, quint16 value);
    static Item u32Item(quint8 tag, quint32 value);

    KitSetup m_kit;
    FaultSetup *m_faults;
    KitFileSystem m_files;
    QByteArray m_inbox;
    QByteArray m_outbox;
    QMap<quint16, int> m_requests;
    int m_debugUnlocks = 0;
    QByteArray m_bootImage;
    QString m_bootPath;
};

} // namespace simkit
