/*
 * Plays the device side of a framed request and reply protocol. receive collects bytes, cuts out
 * complete messages and hands each to handle, which applies injected faults and parses the tagged
 * items; answer then acts on the settings or the file system, and reply queues the encoded result
 * until take fetches it. m_kit is both the initial setup and the live state, so requests change it
 * in place. The fault setup is shared with the owner through a pointer and must outlive this
 * object.
 */
#include "commander/simkit/boardcontroller.h"

namespace simkit {

namespace {

// Little-endian; the caller must have checked that both bytes exist.
quint16 u16At(const QByteArray &bytes, int at) { return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8); }

quint32 u32At(const QByteArray &bytes, int at)
{
    return quint32(u16At(bytes, at)) | quint32(u16At(bytes, at + 2)) << 16;
}

void appendU16(QByteArray *bytes, quint16 value)
{
    bytes->append(static_cast<char>(value & 0xFF));
    bytes->append(static_cast<char>(value >> 8));
}

void appendU32(QByteArray *bytes, quint32 value)
{
    appendU16(bytes, static_cast<quint16>(value & 0xFFFF));
    appendU16(bytes, static_cast<quint16>(value >> 16));
}

// Sum of header bytes 0 to 8 modulo 256, stored in byte 9. The payload is not covered.
quint8 checksum(const QByteArray &header)
{
    quint8 sum = 0;
    for (int i = 0; i < 9; ++i)
        sum = static_cast<quint8>(sum + quint8(header.at(i)));
    return sum;
}

// The length of the first message in `inbox` (header and payload); 0 while it is incomplete, -1 when the
// bytes are out of step.
int framedLength(const QByteArray &inbox, int headerSize)
{
    if (inbox.size() < headerSize)
        return 0;
    // The start byte must be non-zero and the checksum must match before the length field is used.
    if (inbox.at(0) == 0 || checksum(inbox) != quint8(inbox.at(9)))
        return -1;
    // Bytes 7 and 8 hold the payload length: 4 gives a message of 14 bytes, so with 12 received
    // the result is still 0.
    const int length = headerSize + u16At(inbox, 7);
    return inbox.size() < length ? 0 : length;
}

bool validDebugMode(quint16 mode) { return mode <= 3 || (mode >= 0x80 && mode <= 0x83); }

} // namespace

BoardController::BoardController(const KitSetup &kit, FaultSetup *faults) : m_kit(kit), m_faults(faults)
{
    m_files.setCapacity(kit.fsCapacity);
    for (const auto &entry : kit.files) {
        // A null array marks a folder; an empty but non-null one is written as a file.
        if (entry.second.isNull())
            m_files.mkdirs(entry.first);
        else
            m_files.writeWhole(entry.first, entry.second);
    }
}

// Reports all bytes as taken, even when they are dropped as out of step. An incomplete message
// stays in m_inbox for the next call.
int BoardController::receive(const QByteArray &bytes)
{
    m_inbox.append(bytes);
    for (;;) {
        const int total = framedLength(m_inbox, HeaderSize);
        if (total < 0) {
            // Out of step: the controller drops what it holds and waits for the next message.
            m_inbox.clear();
            break;
        }
        if (total == 0)
            break;
        const quint16 type = u16At(m_inbox, 5);
        const QByteArray payload = m_inbox.mid(HeaderSize, total - HeaderSize);
        // The message leaves the inbox before it is handled, because a kit reset can lead to
        // restart(), which clears the inbox; the loop then simply finds it empty.
        m_inbox.remove(0, total);
        // The limit includes the header: by default a payload of 490 bytes passes and 491 is
        // refused.
        if (total > m_kit.maxMessageSize.value_or(500)) {
            // Larger than the controller's receive buffer: refused.
            ++m_requests[type];
            reply(type, false);
            continue;
        }
        handle(type, payload);
    }
    return bytes.size();
}

// Walks a copy of the inbox message by message. An incomplete or out-of-step message ends the
// search with false, even if a matching request lies behind it.
bool BoardController::completesRequest(const QByteArray &bytes, quint16 type) const
{
    QByteArray inbox = m_inbox + bytes;
    for (;;) {
        const int total = framedLength(inbox, HeaderSize);
        if (total <= 0)
            return false;
        if (u16At(inbox, 5) == type)
            return true;
        inbox.remove(0, total);
    }
}

QByteArray BoardController::take(int max)
{
    const QByteArray out = m_outbox.left(max);
    m_outbox.remove(0, out.size());
    return out;
}

// Consumes the bytes held in the settings themselves, so they are not delivered again after a
// restart.
QByteArray BoardController::takeAux(int max)
{
    const QByteArray out = m_kit.aux.left(max);
    m_kit.aux.remove(0, out.size());
    return out;
}

// Counts requests as they arrive, including those refused or left unanswered; 0 for a type not
// seen.
int BoardController::requestCount(quint16 type) const { return m_requests.value(type); }

void BoardController::restart()
{
    m_inbox.clear();
    m_outbox.clear();
    // The marker file works once: it is deleted here, so the following restart leaves the boot
    // monitor unless the file is written again. Files and counters survive a restart.
    if (m_files.find(QStringLiteral("\\boot.set"))) {
        m_files.remove(QStringLiteral("\\boot.set"));
        m_kit.bootMonitor = true;
    } else {
        m_kit.bootMonitor = false;
    }
}

void BoardController::handle(quint16 type, const QByteArray &payload)
{
    ++m_requests[type];
    // A reset gets no reply and bypasses the fault checks.
    if (type == KitReset) {
        if (m_onKitReset)
            m_onKitReset();
        return;
    }
    // Silence is tested before refusal, so a request swallowed here does not touch the nack
    // setting.
    if (m_faults->noReply.take(type))
        return;
    if (m_faults->nack.take(type)) {
        reply(type, false);
        return;
    }
    Items items;
    // A malformed payload is refused as a whole; none of its items are acted on.
    if (!parseItems(payload, &items)) {
        reply(type, false);
        return;
    }
    answer(type, items);
}

// Cases that succeed return after their own reply; a break leads to the Nack at the end.
void BoardController::answer(quint16 type, const Items &request)
{
    bool ok = false;
    switch (type) {
    // Here the Nack is a regular answer meaning that the boot monitor is not running.
    case GetMode: reply(type, m_kit.bootMonitor); return;
    case Ping: reply(type, true); return;
    case Boot: {
        const QString path = pathOf(request, 0, &ok);
        if (!ok)
            break;
        const KitFileSystem::Node *node = m_files.find(path);
        // A missing file, a folder or an empty file is still acknowledged; item 1 carries 1
        // instead of 0 and the remembered image is emptied.
        const bool runnable = node && !node->folder && !node->data.isEmpty();
        m_bootPath = path;
        m_bootImage = runnable ? node->data : QByteArray();
        reply(type, true, {u32Item(1, runnable ? 0 : 1)});
        return;
    }
    case FileWrite: {
        const Item *first = item(request, 0);
        const Item *offset = item(request, 1);
        const Item *data = item(request, 3);
        const QString path = pathOf(request, 2, &ok);
        // Requires a one-byte item 0, a four-byte offset in item 1, a valid path in item 2 and
        // data in item 3, which may be empty.
        if (!ok || !first || first->data.size() != 1 || !offset || offset->data.size() != 4 || !data)
            break;
        // Drops bytes from the end to imitate a short write: a setting of 3 with 10 bytes of data
        // passes on 7. The minimum keeps the length from going below zero.
        const int shortBy = static_cast<int>(qMin<quint32>(m_faults->shortFileWrite, quint32(data->data.size())));
        const qint64 written = m_files.write(path, quint8(first->data.at(0)) == 0xDE, u32At(offset->data, 0),
                                             data->data.left(data->data.size() - shortBy));
        if (written < 0)
            break;
        reply(type, true, {u32Item(4, static_cast<quint32>(written))});
        return;
    }
    case FileDelete: {
        const QString path = pathOf(request, 0, &ok);
        // The path check comes first, so a rejected path does not reach the file system.
        reply(type, ok && m_files.remove(path));
        return;
    }
    case MkDir: {
        const QString path = pathOf(request, 0, &ok);
        reply(type, ok && m_files.mkdir(path));
        return;
    }
    case RmDir: {
        const QString path = pathOf(request, 0, &ok);
        reply(type, ok && m_files.rmdir(path));
        return;
    }
    case FileStat: {
        const QString path = pathOf(request, 0, &ok);
        const KitFileSystem::Node *node = ok ? m_files.find(path) : nullptr;
        if (!node)
            break;
        const char attribute =
            static_cast<char>(node->folder ? KitFileSystem::AttributeFolder : KitFileSystem::AttributeFile);
        reply(type, true, {Item{1, QByteArray(1, attribute)}});
        return;
    }
    case DirList: {
        const QString path = pathOf(request, 0, &ok);
        const Item *index = item(request, 4);
        KitFileSystem::Node *node = ok ? m_files.find(path) : nullptr;
        if (!node || !node->folder || !index || index->data.size() != 2)
            break;
        // Each request rebuilds the list and returns one entry, so no listing state is kept
        // between requests. The pointers refer to local nodes and to the folder's children and are
        // valid only within this case.
        QVector<const KitFileSystem::Node *> listed;
        KitFileSystem::Node dot, dotdot;
        dot.name = QStringLiteral(".");
        dotdot.name = QStringLiteral("..");
        dot.folder = dotdot.folder = true;
        if (m_kit.dotEntries && node != &m_files.root()) {
            listed.append(&dot);
            listed.append(&dotdot);
        }
        for (const auto &c : node->children)
            listed.append(c.get());
        const int i = u16At(index->data, 0);
        // An Ack without items marks the end. With two children and the dot entries, indexes 0 to
        // 3 return entries and 4 ends the listing.
        if (i >= listed.size()) {
            reply(type, true);
            return;
        }
        const KitFileSystem::Node *entry = listed.at(i);
        const char attribute =
            static_cast<char>(entry->folder ? KitFileSystem::AttributeFolder : KitFileSystem::AttributeFile);
        reply(type, true,
              {Item{1, QByteArray(1, attribute)}, u32Item(2, static_cast<quint32>(entry->data.size())),
               Item{3, entry->name.toLatin1()}});
        return;
    }
    case BoardInfo: {
        Items items;
        for (quint8 tag = 0; tag < 6; ++tag)
            items.append(u16Item(tag, m_kit.items[tag]));
        // The array order fixes the tags 6 to 10. An absent value is left out without shifting the
        // others: debugMode stays tag 8 even without a boardId.
        const std::optional<quint16> optional[] = {m_kit.maxMessageSize, m_kit.boardId, m_kit.debugMode, m_kit.variant,
                                                   m_kit.boardRevision};
        for (quint8 i = 0; i < 5; ++i)
            if (optional[i])
                items.append(u16Item(static_cast<quint8>(6 + i), *optional[i]));
        if (m_kit.boardSerial)
            items.append(u32Item(11, *m_kit.boardSerial));
        reply(type, true, items);
        return;
    }
    case DebugUnlock:
        ++m_debugUnlocks;
        // The callback runs before the reply is queued, so its work is done when the host reads
        // the Ack.
        if (m_onDebugUnlock)
            m_onDebugUnlock();
        reply(type, true);
        return;
    case SetDebugMode: {
        const Item *mode = item(request, 0);
        // An invalid mode is refused and the old one kept; an accepted one shows up in later
        // BoardInfo replies.
        if (!mode || mode->data.size() != 2 || !validDebugMode(u16At(mode->data, 0)))
            break;
        m_kit.debugMode = u16At(mode->data, 0);
        reply(type, true);
        return;
    }
    // Answers with four bytes, although SetWord accepts exactly two.
    case QueryWord: reply(type, true, {u32Item(0, m_kit.word)}); return;
    case SetWord: {
        const Item *value = item(request, 0);
        if (!value || value->data.size() != 2)
            break;
        m_kit.word = u16At(value->data, 0);
        reply(type, true);
        return;
    }
    default: break;
    }
    reply(type, false);
}

// Builds header and payload and queues them. The payload starts with the echoed request type,
// followed by tag, 16-bit length and data for each item: one 32-bit item makes 2 + 3 + 4 = 9
// bytes, 19 with the header.
void BoardController::reply(quint16 requestType, bool ack, const Items &items)
{
    Items sent = m_faults->noItems.take(requestType) ? Items() : items;
    if (!sent.isEmpty() && m_faults->duplicateItem.take(requestType))
        sent.prepend(sent.first());
    QByteArray payload;
    appendU16(&payload, m_faults->wrongAck.take(requestType) ? quint16(requestType + 1) : requestType);
    for (int i = 0; i < sent.size(); ++i) {
        payload.append(static_cast<char>(sent.at(i).tag));
        quint16 length = static_cast<quint16>(sent.at(i).data.size());
        // Only the declared length is changed, so the item claims more data than the payload
        // holds.
        if (i == 0 && m_faults->oversizedItem.take(requestType))
            length = 0xFFF0;
        appendU16(&payload, length);
        payload.append(sent.at(i).data);
    }
    QByteArray header;
    header.append('\x01');
    appendU16(&header, 0);
    appendU16(&header, 0);
    const quint16 answer = ack ? quint16(Ack) : quint16(Nack);
    appendU16(&header, m_faults->notAck.take(requestType) ? quint16(0x0099) : answer);
    appendU16(&header, static_cast<quint16>(payload.size()));
    // Reserves byte 9; the checksum can be computed only once the nine bytes before it are final.
    header.append('\0');
    header[9] = static_cast<char>(checksum(header));
    // The checksum is recomputed so that the start byte is the only thing wrong with the header.
    if (m_faults->badStart.take(requestType)) {
        header[0] = 0;
        header[9] = static_cast<char>(checksum(header));
    }
    if (m_faults->badChecksum.take(requestType))
        header[9] = static_cast<char>(quint8(header.at(9)) + 1);
    if (m_faults->partialHeader.take(requestType)) {
        m_outbox.append(header.left(5));
        return;
    }
    QByteArray message = header + payload;
    // The header keeps the full length, so the host waits for one byte that does not come.
    if (m_faults->truncateReply.take(requestType))
        message.chop(1);
    m_outbox.append(message);
}

// Expects tag, 16-bit length and data, repeated to the exact end of the payload. An empty payload
// is valid and yields no items; on failure, items parsed so far remain in the list.
bool BoardController::parseItems(const QByteArray &payload, Items *items)
{
    int at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 3)
            return false;
        const quint8 tag = quint8(payload.at(at));
        const int length = u16At(payload, at + 1);
        at += 3;
        if (length > payload.size() - at)
            return false;
        items->append(Item{tag, payload.mid(at, length)});
        // Keeps a zero-length item distinct from a null array.
        if (items->last().data.isNull())
            items->last().data = QByteArray("");
        at += length;
    }
    return true;
}

// With duplicate tags the first one wins. The pointer is valid only while the list exists
// unchanged.
const BoardController::Item *BoardController::item(const Items &items, quint8 tag)
{
    for (const Item &i : items)
        if (i.tag == tag)
            return &i;
    return nullptr;
}

// Fails on a missing item, a path over the limit or an embedded zero byte. An empty path passes
// here.
QString BoardController::pathOf(const Items &items, quint8 tag, bool *ok)
{
    const Item *path = item(items, tag);
    *ok = path && path->data.size() <= MaxPathLength && !path->data.contains('\0');
    return *ok ? QString::fromLatin1(path->data) : QString();
}

BoardController::Item BoardController::u16Item(quint8 tag, quint16 value)
{
    Item i{tag, QByteArray()};
    appendU16(&i.data, value);
    return i;
}

BoardController::Item BoardController::u32Item(quint8 tag, quint32 value)
{
    Item i{tag, QByteArray()};
    appendU32(&i.data, value);
    return i;
}

} // namespace simkit
