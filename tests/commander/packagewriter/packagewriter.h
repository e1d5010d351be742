#pragma once
// Test-only writer of package containers: lays out each entry's 1024-byte header field by field at its
// offset (no code shared with the reader, so a layout fault in either shows) and writes stored or zlib
// payloads. Every header field can be set, and the faults tests need can be made.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace packagewriter {

struct Entry
{
    QByteArray name;
    QByteArray path;
    QByteArray data; // the image
    bool compressed = true;

    // Header fields; unset ones follow from the image and payload.
    QByteArray headerId = "QCF_FILE";
    quint32 headerVersion = 1;
    std::optional<quint32> compressedLength;
    std::optional<quint32> compressedCrc32;
    std::optional<quint32> compression; // default 1 when compressed, 0 when stored
    std::optional<quint32> imageCrc32;
    std::optional<quint32> imageLength;
    quint8 hour = 12, minute = 34, second = 56, day = 17, month = 12;
    qint16 year = 2026;
    qint16 versionMajor = 1, versionMinor = 2, versionPatch = 3, build = 45;
    bool unterminatedName = false; // name fills its 128 bytes without a 0 byte
    bool unterminatedPath = false; // path fills its 256 bytes without a 0 byte

    // Faults of the payload.
    std::optional<QByteArray> payload; // written in place of the computed payload
    int cutPayload = 0;                // bytes left off the payload's end
};

Entry stored(const QByteArray &name, const QByteArray &path, const QByteArray &data);
Entry compressed(const QByteArray &name, const QByteArray &path, const QByteArray &data);

// The zlib stream of the data.
QByteArray deflate(const QByteArray &data);
quint32 crc32Of(const QByteArray &data);

// The header of one entry, 1024 bytes.
QByteArray header(const Entry &entry);
// Header and payload of one entry.
QByteArray entryBytes(const Entry &entry);
// The entries one after the other, then `trailingHeaderBytes` bytes of one more header.
QByteArray package(const QVector<Entry> &entries, int trailingHeaderBytes = 0);

// An application package: entry 0 "appl.typ" with the manifest, then the files.
QByteArray applicationPackage(const QByteArray &manifest, const QVector<Entry> &files);
// A boot package: "boot.typ" with the manifest, then "boot.bin" with the image.
QByteArray bootPackage(const QByteArray &manifest, const QByteArray &image);
// The 40-byte identity record of a recovery package.
QByteArray identityRecord(quint16 board, quint8 variant, quint32 serial);
// A recovery package: identity record, inner package, recovery entry.
QByteArray recoveryPackage(const QByteArray &identity, const QByteArray &inner, const Entry &recoveryEntry,
                           bool compressedEntries = true);

bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace packagewriter
