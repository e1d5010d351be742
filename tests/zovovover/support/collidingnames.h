#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

// Texts that Qt's string hash maps to one value whatever the seed, as a file could hold them.
//
// Where the processor has it, Qt hashes a text with the CRC32C instruction, starting from the seed. Over
// texts of one length that hash is the seed's own term XOR a function of the characters that is linear
// over GF(2): texts that differ from one base by toggled bits whose effects XOR to 0 share the base's
// hash under every seed. The effects are measured with qHash itself, and the sets of toggles whose
// effects cancel are found by Gaussian elimination.
namespace colliding {

// `count` distinct texts made from `base` by toggling some of the low `bits` bits of the characters at
// `positions` (at most 64 bits in all), all of one qHash under several seeds; empty when Qt's hash is not
// linear here (a processor without CRC32C) or the toggles give fewer texts.
inline QStringList texts(const QString &base, const QVector<int> &positions, int bits, int count)
{
    const uint seed = 0x9e3779b9;
    const uint baseHash = qHash(base, seed);
    struct Row
    {
        uint value = 0;      // the effect on the hash
        quint64 toggles = 0; // the toggled bits that have it
    };
    Row pivots[32];          // by the highest bit of their effect
    QVector<quint64> kernel; // sets of toggles without effect
    const auto toggled = [&](QString text, int toggle) {
        const int at = positions[toggle / bits];
        text[at] = QChar(text[at].unicode() ^ (1u << (toggle % bits)));
        return text;
    };
    const int toggles = std::min(int(positions.size()) * bits, 64);
    for (int toggle = 0; toggle < toggles; ++toggle) {
        Row row{qHash(toggled(base, toggle), seed) ^ baseHash, quint64(1) << toggle};
        for (int bit = 31; bit >= 0 && row.value != 0; --bit) {
            if (!(row.value & (1u << bit)))
                continue;
            if (pivots[bit].value == 0) {
                pivots[bit] = row;
                break;
            }
            row.value ^= pivots[bit].value;
            row.toggles ^= pivots[bit].toggles;
        }
        if (row.value == 0)
            kernel.append(row.toggles);
    }
    QStringList found;
    if (count <= 0 || count > (1 << std::min(kernel.size(), 30)))
        return found;
    for (int i = 0; i < count; ++i) {
        quint64 set = 0;
        for (int k = 0; k < kernel.size() && k < 31; ++k) {
            if (i & (1 << k))
                set ^= kernel[k];
        }
        QString text = base;
        for (int toggle = 0; toggle < toggles; ++toggle) {
            if (set & (quint64(1) << toggle))
                text = toggled(text, toggle);
        }
        found.append(text);
    }
    // Real collisions, or none.
    for (const uint check : {seed, 1u, 0xdeadbeefu, uint(qGlobalQHashSeed())}) {
        if (check == 0)
            continue;
        const uint first = qHash(found.first(), check);
        for (const QString &text : qAsConst(found)) {
            if (qHash(text, check) != first)
                return {};
        }
    }
    return found;
}

// `count` distinct texts of `length` characters, all of one qHash under several seeds; empty when Qt's
// hash is not linear here (a processor without CRC32C). The characters are `character` with any of its low
// `bits` bits toggled: by default "@A-Z[\]^_"; from '`' with 4 bits, "`a-o", which case folding keeps.
inline QStringList names(int count, int length = 11, QChar character = QLatin1Char('@'), int bits = 5)
{
    QVector<int> positions;
    for (int i = 0; i < length; ++i)
        positions.append(i);
    return texts(QString(length, character), positions, bits, count);
}

// Start tags "<Component name="..."/>" of the names in turn, one a line, `elements` of them.
inline QByteArray components(const QStringList &names, int elements)
{
    QByteArray text;
    text.reserve(elements * (names.value(0).size() + 21));
    for (int i = 0; i < elements; ++i)
        text += "<Component name=\"" + names[i % names.size()].toLatin1() + "\"/>\n";
    return text;
}

} // namespace colliding
