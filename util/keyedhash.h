#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>

namespace util {

// SipHash-1-3, the variant made for hash tables: a hash of bytes under a 128-bit key. Without the key
// nobody can tell which inputs share a hash, so a table that hashes outside input under a key drawn at
// random for the process cannot be filled into one bucket by that input. Bytes may be added in pieces;
// the result is that of all of them in one.
class KeyedHash
{
public:
    // Under the process's key, drawn from the system's random source at first use.
    KeyedHash();
    KeyedHash(quint64 key0, quint64 key1);

    KeyedHash &add(const void *bytes, std::size_t size);
    KeyedHash &add(quint64 word);
    // The text's length as a word, then its UTF-16 code units, then 0 bytes up to a whole word: texts one
    // after another stay told apart.
    KeyedHash &add(QStringView text);

    quint64 result() const;

private:
    void compress(quint64 word);

    quint64 m_v0, m_v1, m_v2, m_v3;
    quint64 m_tail = 0; // the bytes after the last whole word, the first in the lowest byte
    unsigned m_tailSize = 0;
    quint64 m_size = 0;
};

// The keyed hash of a text, folded to a hash for Qt's tables.
uint keyedHash(QStringView text, uint seed = 0);

// A 64-bit hash folded to the width of Qt's tables.
inline uint foldHash(quint64 hash, uint seed = 0) { return uint(hash ^ (hash >> 32)) ^ seed; }

// A text from outside as the key of a Qt table (QHash<util::KeyedText, ...>): hashed under the process's
// key, since Qt's own string hash lets anybody make texts that share one bucket whatever the table's seed.
struct KeyedText
{
    QString text;
    bool operator==(const KeyedText &other) const { return text == other.text; }
};

inline uint qHash(const KeyedText &key, uint seed = 0) { return keyedHash(key.text, seed); }

} // namespace util
