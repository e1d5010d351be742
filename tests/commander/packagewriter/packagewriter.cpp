/*
 * Turns Entry descriptions into container bytes held in memory. The builders fill Entry values,
 * package() joins them in order, and entryBytes() puts header() in front of the payload. Both
 * header() and entryBytes() derive the payload afresh through payloadOf(), so no state passes
 * between them. An optional that is set replaces the derived value without any consistency check,
 * which is how contradictory headers are made.
 */
#include "packagewriter.h"

#include <QFile>

#include <zlib.h>

#include <cstring>

namespace packagewriter {

namespace {

void put8(QByteArray *bytes, int at, quint8 value) { (*bytes)[at] = char(value); }

// Low byte first: 0x1234 is stored as 34 12. put32() builds on this, so the whole layout is
// little-endian whatever the host's byte order.
void put16(QByteArray *bytes, int at, quint16 value)
{
    put8(bytes, at, quint8(value & 0xFF));
    put8(bytes, at + 1, quint8(value >> 8));
}

void put32(QByteArray *bytes, int at, quint32 value)
{
    put16(bytes, at, quint16(value & 0xFFFF));
    put16(bytes, at + 2, quint16(value >> 16));
}

// Relies on the buffer being zeroed: a terminated text is cut to field - 1 bytes and the untouched
// rest supplies the 0 byte. Unterminated, "boot.bin" in a 128-byte field is followed by 120 'x'
// bytes.
void putText(QByteArray *bytes, int at, int field, const QByteArray &text, bool unterminated)
{
    QByteArray value = text.left(unterminated ? field : field - 1);
    if (unterminated)
        value = value.leftJustified(field, 'x');
    std::memcpy(bytes->data() + at, value.constData(), size_t(value.size()));
}

QByteArray payloadOf(const Entry &entry)
{
    // Tests presence, not content, so an override that is set but empty still wins.
    if (entry.payload)
        return *entry.payload;
    return entry.compressed ? deflate(entry.data) : entry.data;
}

} // namespace

Entry stored(const QByteArray &name, const QByteArray &path, const QByteArray &data)
{
    Entry e;
    e.name = name;
    e.path = path;
    e.data = data;
    e.compressed = false;
    return e;
}

Entry compressed(const QByteArray &name, const QByteArray &path, const QByteArray &data)
{
    Entry e = stored(name, path, data);
    e.compressed = true;
    return e;
}

QByteArray deflate(const QByteArray &data)
{
    // compressBound() gives the worst case. compress2() then overwrites size with the real length,
    // hence the resize below.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), 6) != Z_OK)
        return QByteArray();
    out.resize(int(size));
    return out;
}

quint32 crc32Of(const QByteArray &data)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

QByteArray header(const Entry &e)
{
    const QByteArray payload = payloadOf(e);
    QByteArray h(1024, '\0');
    // Pads or truncates to exactly 8 bytes, so the copy cannot read past a shorter id.
    std::memcpy(h.data(), e.headerId.leftJustified(8, '\0', true).constData(), 8);
    put32(&h, 8, e.headerVersion);
    // A stored entry has 0 here and in the next field; its size appears only at offset 28.
    put32(&h, 12, e.compressedLength.value_or(e.compressed ? quint32(payload.size()) : 0));
    put32(&h, 16, e.compressedCrc32.value_or(e.compressed ? crc32Of(payload) : 0));
    put32(&h, 20, e.compression.value_or(e.compressed ? 1 : 0));
    put32(&h, 24, e.imageCrc32.value_or(crc32Of(e.data)));
    put32(&h, 28, e.imageLength.value_or(quint32(e.data.size())));
    put8(&h, 32, e.hour);
    put8(&h, 33, e.minute);
    put8(&h, 34, e.second);
    put8(&h, 35, e.day);
    put8(&h, 36, e.month);
    // Fields are packed without alignment: year 2026 (0x07EA) puts EA at 37 and 07 at 38.
    put16(&h, 37, quint16(e.year));
    put16(&h, 39, quint16(e.versionMajor));
    put16(&h, 41, quint16(e.versionMinor));
    put16(&h, 43, quint16(e.versionPatch));
    put16(&h, 45, quint16(e.build));
    putText(&h, 49, 128, e.name, e.unterminatedName);
    putText(&h, 177, 256, e.path, e.unterminatedPath);
    return h;
}

QByteArray entryBytes(const Entry &entry)
{
    QByteArray payload = payloadOf(entry);
    // The header still describes the uncut payload, so the two disagree by cutPayload bytes.
    payload.chop(entry.cutPayload);
    return header(entry) + payload;
}

QByteArray package(const QVector<Entry> &entries, int trailingHeaderBytes)
{
    QByteArray bytes;
    for (const Entry &e : entries)
        bytes += entryBytes(e);
    if (trailingHeaderBytes > 0)
        bytes += header(stored("partial", "", QByteArray())).left(trailingHeaderBytes);
    return bytes;
}

QByteArray applicationPackage(const QByteArray &manifest, const QVector<Entry> &files)
{
    QVector<Entry> entries{compressed("appl.typ", "", manifest)};
    entries += files;
    return package(entries);
}

QByteArray bootPackage(const QByteArray &manifest, const QByteArray &image)
{
    return package({compressed("boot.typ", "", manifest), compressed("boot.bin", "", image)});
}

QByteArray identityRecord(quint16 board, quint8 variant, quint32 serial)
{
    QByteArray record(40, '\0');
    put16(&record, 0, board);
    put8(&record, 2, variant);
    put32(&record, 4, serial);
    return record;
}

QByteArray recoveryPackage(const QByteArray &identity, const QByteArray &inner, const Entry &recoveryEntry,
                           bool compressedEntries)
{
    Entry id = stored("identity.bin", "", identity);
    Entry pkg = stored("package.qxz", "", inner);
    // Setting the flag this late works because payloads are computed only inside package().
    // recoveryEntry keeps its own flag.
    id.compressed = pkg.compressed = compressedEntries;
    return package({id, pkg, recoveryEntry});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace packagewriter
