/*
 * Builds request messages for the kit channel byte by byte and takes the kit's replies apart
 * again. exchange() strings the steps together: request() frames the items, the bytes go to the
 * kit, readAll() drains the channel and parse() checks what came back. Numbers travel low byte
 * first.
 */
#include "tests/commander/simkit/kitframes.h"

namespace kitframes {

QByteArray u16(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    return bytes;
}

QByteArray u32(quint32 value) { return u16(quint16(value & 0xFFFF)) + u16(quint16(value >> 16)); }

quint16 readU16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
}

quint32 readU32(const QByteArray &bytes, int at)
{
    return quint32(readU16(bytes, at)) | quint32(readU16(bytes, at + 2)) << 16;
}

QByteArray request(quint16 type, const QVector<Item> &items)
{
    QByteArray payload;
    for (const Item &item : items)
        payload += char(item.tag) + u16(quint16(item.data.size())) + item.data;
    // Nine bytes are summed modulo 256 into the tenth: type 0x0107 without items gives 01 00 00 00
    // 00 07 01 00 00 and the sum 09.
    QByteArray header = QByteArray(1, '\x01') + u16(0) + u16(0) + u16(type) + u16(quint16(payload.size()));
    quint8 sum = 0;
    for (char c : header)
        sum = quint8(sum + quint8(c));
    header.append(char(sum));
    return header + payload;
}

std::optional<QByteArray> Reply::item(quint8 tag) const
{
    for (const Item &i : items)
        if (i.tag == tag)
            return i.data;
    return std::nullopt;
}

Reply parse(const QByteArray &raw)
{
    Reply reply;
    reply.raw = raw;
    // Ten header bytes and the acknowledged type are the least a reply can hold; without them
    // complete stays false.
    if (raw.size() < 12 || raw.at(0) == 0)
        return reply;
    quint8 sum = 0;
    for (int i = 0; i < 9; ++i)
        sum = quint8(sum + quint8(raw.at(i)));
    // The size at offset 7 counts the payload alone, so the ten header bytes are added.
    if (sum != quint8(raw.at(9)) || raw.size() != 10 + readU16(raw, 7))
        return reply;
    reply.type = readU16(raw, 5);
    reply.acknowledged = readU16(raw, 10);
    for (int at = 12; at < raw.size();) {
        if (raw.size() - at < 3)
            return reply;
        const int length = readU16(raw, at + 1);
        // Items read before a truncated one stay in the reply, but complete remains false.
        if (raw.size() - at - 3 < length)
            return reply;
        reply.items.append(Item{quint8(raw.at(at)), raw.mid(at + 3, length)});
        at += 3 + length;
    }
    reply.complete = true;
    return reply;
}

QByteArray readAll(simkit::SimKit &kit)
{
    QByteArray all;
    char buffer[100];
    for (;;) {
        const int n = kit.emuComRead(jlink::KitChannel, sizeof buffer, buffer);
        // A failed read ends the loop just as an empty channel does.
        if (n <= 0)
            return all;
        all.append(buffer, n);
    }
}

Reply exchange(simkit::SimKit &kit, quint16 type, const QVector<Item> &items)
{
    const QByteArray message = request(type, items);
    kit.emuComWrite(jlink::KitChannel, quint32(message.size()), message.constData());
    return parse(readAll(kit));
}

} // namespace kitframes
