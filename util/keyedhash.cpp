/*
 * Hashes bytes with four 64-bit state words started from a two-word key. The add() overloads feed
 * whole little-endian words to compress(), while up to seven leftover bytes wait in m_tail for the
 * next call to fill first, so the way input is cut into pieces does not matter. result() mixes the
 * tail and the byte count into a copy of the state, so adding can go on afterwards. keyedHash()
 * does all this for one text and folds the result.
 */
#include "util/keyedhash.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>

namespace util {

namespace {

struct ProcessKey
{
    quint64 key0;
    quint64 key1;
};

const ProcessKey &processKey()
{
    // Drawn once and then shared, so equal inputs hash alike throughout the process but
    // differently in another run: a hash must not be stored for later runs.
    static const ProcessKey key{QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
    return key;
}

inline quint64 rotate(quint64 x, int bits) { return (x << bits) | (x >> (64 - bits)); }

inline void sipRound(quint64 &v0, quint64 &v1, quint64 &v2, quint64 &v3)
{
    v0 += v1;
    v1 = rotate(v1, 13);
    v1 ^= v0;
    v0 = rotate(v0, 32);
    v2 += v3;
    v3 = rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate(v1, 17);
    v1 ^= v2;
    v2 = rotate(v2, 32);
}

// Eight bytes as a little-endian word, whatever the machine's order.
inline quint64 wordAt(const unsigned char *bytes) { return qFromLittleEndian<quint64>(bytes); }

// Fewer than eight bytes as a little-endian word, the first in the lowest byte, the rest 0.
inline quint64 partWordAt(const unsigned char *bytes, std::size_t count)
{
    quint64 word = 0;
    for (std::size_t i = count; i > 0; --i)
        word = (word << 8) | bytes[i - 1];
    return word;
}

} // namespace

KeyedHash::KeyedHash() : KeyedHash(processKey().key0, processKey().key1) {}

KeyedHash::KeyedHash(quint64 key0, quint64 key1) :
    m_v0(key0 ^ 0x736f6d6570736575ULL), m_v1(key1 ^ 0x646f72616e646f6dULL), m_v2(key0 ^ 0x6c7967656e657261ULL),
    m_v3(key1 ^ 0x7465646279746573ULL)
{}

void KeyedHash::compress(quint64 word)
{
    m_v3 ^= word;
    sipRound(m_v0, m_v1, m_v2, m_v3);
    m_v0 ^= word;
}

KeyedHash &KeyedHash::add(const void *bytes, std::size_t size)
{
    const auto *in = static_cast<const unsigned char *>(bytes);
    m_size += size;
    if (m_tailSize > 0) {
        // Fill the word the last piece began.
        const std::size_t take = std::min<std::size_t>(8 - m_tailSize, size);
        // With 5 bytes waiting and 10 added, take is 3: they land at bit 40, the word is
        // compressed, and the other 7 become the new tail.
        m_tail |= partWordAt(in, take) << (8 * m_tailSize);
        m_tailSize += unsigned(take);
        in += take;
        size -= take;
        if (m_tailSize < 8)
            return *this;
        compress(m_tail);
        m_tail = 0;
        m_tailSize = 0;
    }
    for (; size >= 8; in += 8, size -= 8)
        compress(wordAt(in));
    m_tail = partWordAt(in, size);
    m_tailSize = unsigned(size);
    return *this;
}

KeyedHash &KeyedHash::add(quint64 word)
{
    if (m_tailSize == 0) {
        m_size += 8;
        compress(word);
        return *this;
    }
    // The word does not start on a word boundary here, so its bytes go through the tail, lowest
    // first as wordAt() reads them.
    unsigned char bytes[8];
    qToLittleEndian(word, bytes);
    return add(bytes, sizeof bytes);
}

KeyedHash &KeyedHash::add(QStringView text)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t size = std::size_t(text.size()) * sizeof(QChar);
    // Three UTF-16 units are 6 bytes and need 2 of padding; four are 8 and need none.
    const std::size_t padding = (8 - size % 8) % 8;
    if (m_tailSize > 0) {
        static const unsigned char zeros[8] = {};
        add(quint64(text.size()));
        add(in, size);
        return add(zeros, padding);
    }
    // The same words, without going through the tail.
    m_size += 8 + size + padding;
    compress(quint64(text.size()));
    for (; size >= 8; in += 8, size -= 8)
        compress(wordAt(in));
    if (size > 0)
        compress(partWordAt(in, size));
    return *this;
}

quint64 KeyedHash::result() const
{
    quint64 v0 = m_v0, v1 = m_v1, v2 = m_v2, v3 = m_v3;
    // The tail fills at most the low 7 bytes, so the top one is free for the byte count modulo
    // 256.
    const quint64 last = m_tail | (m_size << 56);
    v3 ^= last;
    sipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        sipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

uint keyedHash(QStringView text, uint seed)
{
    // The text alone, without its length: one text per hash.
    return foldHash(KeyedHash().add(text.data(), std::size_t(text.size()) * sizeof(QChar)).result(), seed);
}

} // namespace util
