// The keyed hash: the values of the reference implementation of SipHash-1-3, bytes added in pieces,
// and keys that differ.

#include "util/keyedhash.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Under the key 0, the messages 00 01 .. (length - 1).
quint64 reference(int length)
{
    unsigned char message[64];
    for (int i = 0; i < length; ++i)
        message[i] = static_cast<unsigned char>(i);
    return util::KeyedHash(0, 0).add(message, std::size_t(length)).result();
}

TEST(KeyedHashTest, GivesTheReferenceValues)
{
    // No word, a word less a byte, a word and more.
    EXPECT_EQ(reference(0), 0xd1fba762150c532cULL);
    EXPECT_EQ(reference(1), 0x68a914128e01e473ULL);
    EXPECT_EQ(reference(7), 0x2f098ab0c751325aULL);
    EXPECT_EQ(reference(8), 0xead411e67ebe2eeaULL);
    EXPECT_EQ(reference(15), 0xf30eb725bb91c9eaULL);
    EXPECT_EQ(reference(16), 0x8972188433a5c5b7ULL);
    EXPECT_EQ(reference(63), 0x385d3e39e5f37359ULL);
}

TEST(KeyedHashTest, BytesInPiecesHashAsInOne)
{
    unsigned char message[40];
    for (int i = 0; i < 40; ++i)
        message[i] = static_cast<unsigned char>(i * 7 + 3);
    const quint64 whole = util::KeyedHash(1, 2).add(message, sizeof message).result();
    for (std::size_t first = 0; first <= sizeof message; ++first) {
        for (std::size_t second = first; second <= sizeof message; ++second) {
            util::KeyedHash pieces(1, 2);
            pieces.add(message, first).add(message + first, second - first);
            pieces.add(message + second, sizeof message - second);
            ASSERT_EQ(pieces.result(), whole) << first << " " << second;
        }
    }
}

// A text is its length, its code units and 0 bytes up to a whole word, after whole words or not.
TEST(KeyedHashTest, TextIsItsLengthAndItsCodeUnits)
{
    const QString text = QStringLiteral("Frequency");
    const unsigned char zeros[8] = {};
    for (std::size_t before = 0; before < 8; ++before) {
        const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        util::KeyedHash asText(3, 4), asBytes(3, 4);
        asText.add(bytes, before).add(text);
        asBytes.add(bytes, before).add(quint64(text.size())).add(text.utf16(), 18).add(zeros, 6);
        EXPECT_EQ(asText.result(), asBytes.result()) << before;
    }
}

TEST(KeyedHashTest, TextsAreToldApartByKeyAndByWhereOneEnds)
{
    const QString text = QStringLiteral("HFRCO");
    EXPECT_NE(util::KeyedHash(1, 2).add(text).result(), util::KeyedHash(1, 3).add(text).result());
    EXPECT_EQ(util::KeyedHash().add(text).result(), util::KeyedHash().add(text).result());
    // "ab" + "c" and "a" + "bc" are different pairs of texts.
    EXPECT_NE(util::KeyedHash(1, 2).add(QStringLiteral("ab")).add(QStringLiteral("c")).result(),
              util::KeyedHash(1, 2).add(QStringLiteral("a")).add(QStringLiteral("bc")).result());
    EXPECT_EQ(util::keyedHash(text), util::keyedHash(QString(text)));
}

} // namespace
