// The message format of the kit protocol: header, items, acknowledgement and reply parsing.

#include "commander/kitproto/qxlink.h"
#include "fakechannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Checks the wire format of the kit protocol against a fake channel that records what is written
// and hands back the bytes fed to it. Send tests compare the recorded writes byte for byte.
// Receive tests feed a message, let the header fill a QxlinkReader, and then read, discard or
// parse through that reader, whose remaining count marks how much payload is left. Reply tests go
// through qxlink_wait_ack first, because it consumes the header and the acknowledged type and
// leaves the reader at the items. Dispatch tests pass queued messages to registered handlers.
class Framing : public testing::Test
{
protected:
    // Reads the header of the fed message into reader.
    void receive(const Bytes &message)
    {
        // The message has to be fed before the header is read. The assertion below ends only this
        // helper when it fails, not the test that called it.
        m_channel.feed(message);
        ASSERT_EQ(qxlink_read_header(&m_reader), 0);
    }

    FakeChannel m_channel;
    QxlinkReader m_reader{};
};

// Numbers go out low byte first: address 0x1234 as 34 12, destination 0x00AB as AB 00, type 0x0107
// as 07 01, then a length of 0. The last byte is the sum of the nine before it, here 250.
TEST_F(Framing, RequestWithoutSegmentsIsTenBytesWithSumOfHeader)
{
    const QxlinkRequest request{0x1234, 0x00AB, 0x0107, 0, nullptr};
    ASSERT_EQ(qxlink_send(&request), 0);
    ASSERT_EQ(m_channel.m_writes.size(), 1u);
    EXPECT_EQ(m_channel.m_channels[0], 0x10000u);
    const uint8_t sum = uint8_t(1 + 0x34 + 0x12 + 0xAB + 0x00 + 0x07 + 0x01);
    EXPECT_EQ(m_channel.m_writes[0], (Bytes{1, 0x34, 0x12, 0xAB, 0x00, 0x07, 0x01, 0, 0, sum}));
}

TEST_F(Framing, SegmentsFollowTheHeaderInOrderSkippingEmptyOnes)
{
    const uint8_t a[] = {0x00, 0x03, 0x00};
    const char text[] = "abc";
    // The rows declare 3 + 0 + 5 + 3 = 11 bytes, but only the first and last have both a length
    // and data. They put 6 bytes behind the 10-byte header, which makes the 16 sent.
    const QxlinkSegment segments[] = {{3, a}, {0, text}, {5, nullptr}, {3, text}};
    const QxlinkRequest request{0, 0, 0x0101, 4, segments};
    ASSERT_EQ(qxlink_send(&request), 0);
    const Bytes &sent = m_channel.m_writes.at(0);
    ASSERT_EQ(sent.size(), 16u);
    // The header counts every segment, also the null one: the count is what the caller declares.
    EXPECT_EQ(sent[7] | (sent[8] << 8), 11);
    EXPECT_EQ(Bytes(sent.begin() + 10, sent.end()), (Bytes{0x00, 0x03, 0x00, 'a', 'b', 'c'}));
}

TEST_F(Framing, ShortWriteFails)
{
    m_channel.m_shortWrites = true;
    const QxlinkRequest request{0, 0, 0x0012, 0, nullptr};
    EXPECT_EQ(qxlink_send(&request), -1);
}

TEST_F(Framing, PayloadAboveSixteenBitsIsRefusedWithoutWriting)
{
    static uint8_t big[0x10000];
    // 0xFFFF + 1 is 0x10000, one more than the 16-bit length field can hold; cut to 16 bits it
    // would declare an empty payload. The refusal comes before any byte is written, so the channel
    // stays in step.
    const QxlinkSegment segments[] = {{0xFFFF, big}, {1, big}};
    const QxlinkRequest request{0, 0, 0x0100, 2, segments};
    EXPECT_EQ(qxlink_send(&request), -1);
    EXPECT_TRUE(m_channel.m_writes.empty());
}

// The word counts as payload: 2 bytes for it and 2 for the text give a declared length of 4. The
// first write is the 10-byte header plus the word, 12 bytes, and the text follows in a write of
// its own.
TEST_F(Framing, SendWithWordPutsTheWordFirstAndWritesSegmentsSeparately)
{
    const char text[] = "xy";
    const QxlinkSegment segments[] = {{2, text}};
    const QxlinkRequest request{0, 0, 0x0200, 1, segments};
    ASSERT_EQ(qxlink_send_with_word(&request, 0xBEEF), 0);
    ASSERT_EQ(m_channel.m_writes.size(), 2u);
    const Bytes &first = m_channel.m_writes[0];
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first[7], 4);
    unsigned sum = 0;
    // The checksum covers the nine header bytes before it and not the word behind it: 1 + 2 (high
    // byte of the type) + 4 (length) = 7.
    for (int i = 0; i < 9; ++i)
        sum += first[i];
    EXPECT_EQ(first[9], uint8_t(sum));
    EXPECT_EQ(first[10], 0xEF);
    EXPECT_EQ(first[11], 0xBE);
    EXPECT_EQ(m_channel.m_writes[1], (Bytes{'x', 'y'}));
}

// An item is a tag byte, a two-byte length and the value. Each writer returns the position after
// its item, so the calls chain: 3 + 2, 3 + 4 and 3 + 2 bytes. The caller provides the room, since
// no buffer size is passed.
TEST(ItemWriters, WriteTagLengthValueLittleEndian)
{
    uint8_t buffer[32];
    uint8_t *p = qxlink_put_u16_item(buffer, 4, 0x0102);
    p = qxlink_put_u32_item(p, 1, 0x0A0B0C0D);
    const char text[] = "ab";
    p = qxlink_put_bytes_item(p, 2, 2, text);
    ASSERT_EQ(p - buffer, 5 + 7 + 5);
    EXPECT_EQ(Bytes(buffer, p), (Bytes{4, 2, 0, 0x02, 0x01, 1, 4, 0, 0x0D, 0x0C, 0x0B, 0x0A, 2, 2, 0, 'a', 'b'}));
}

struct HeaderCase
{
    const char *name;
    Bytes header;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase. Without it a failure would print the parameter in a generic form instead of its
// name.
void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

class HeaderCheck : public testing::TestWithParam<HeaderCase>
{};

TEST_P(HeaderCheck, AcceptsOnlyNonZeroStartAndRightSum)
{
    // The check gets a bare pointer without a length, so a row must supply all ten header bytes.
    // No channel is involved.
    QxlinkReader reader{};
    EXPECT_EQ(qxlink_check_header(&reader, GetParam().header.data()), GetParam().expected);
}

// The zero start row carries the correct sum, 1 + 2 = 3, so the start byte alone causes its
// refusal. In the wrapping row 1 + 0xFF + 1 is 0x101, and the low byte 1 is what must match.
INSTANTIATE_TEST_SUITE_P(Table, HeaderCheck,
                         testing::Values(HeaderCase{"good", {1, 0, 0, 0, 0, 1, 0, 2, 0, 4}, 0},
                                         HeaderCase{"anyNonZeroStart", {7, 0, 0, 0, 0, 1, 0, 0, 0, 8}, 0},
                                         HeaderCase{"zeroStartWithRightSum", {0, 0, 0, 0, 0, 1, 0, 2, 0, 3}, -1},
                                         HeaderCase{"badChecksum", {1, 0, 0, 0, 0, 1, 0, 2, 0, 5}, -1},
                                         HeaderCase{"sumWrapsModulo256", {1, 0xFF, 0, 0, 0, 1, 0, 0, 0, 1}, 0}),
                         [](const testing::TestParamInfo<HeaderCase> &paramInfo) {
                             // GoogleTest takes only letters, digits and underscores here, and the
                             // names within a table must differ.
                             return std::string(paramInfo.param.name);
                         });

TEST_F(Framing, GoodHeaderFillsTheReader)
{
    // No payload follows this header: remaining comes from the length field alone, before any
    // payload byte is seen.
    receive(Bytes{1, 0x22, 0x11, 0x01, 0x00, 0x05, 0x01, 0x03, 0x00, uint8_t(1 + 0x22 + 0x11 + 1 + 5 + 1 + 3)});
    EXPECT_EQ(m_reader.address, 0x1122);
    EXPECT_EQ(m_reader.destination, 1);
    EXPECT_EQ(m_reader.type, 0x0105);
    EXPECT_EQ(m_reader.remaining, 3);
}

// An empty channel and a broken header both return -1. The printed text is what tells them apart,
// and silence means that nothing had arrived.
TEST_F(Framing, NothingReceivedIsAnErrorWithoutText)
{
    CaptureStdout();
    EXPECT_EQ(qxlink_read_header(&m_reader), -1);
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(Framing, PartialHeaderIsReported)
{
    m_channel.feed({1, 0, 0, 0, 0});
    CaptureStdout();
    EXPECT_EQ(qxlink_read_header(&m_reader), -1);
    EXPECT_EQ(GetCapturedStdout(), "Partial data received, out of sync problem?\nTry resetting target\n");
}

TEST_F(Framing, BadStartByteIsReported)
{
    // The nine bytes add up to 1 and the tenth is 1, so the checksum is right and the zero start
    // byte is the only fault.
    m_channel.feed({0, 0, 0, 0, 0, 1, 0, 0, 0, 1});
    CaptureStdout();
    EXPECT_EQ(qxlink_read_header(&m_reader), -1);
    EXPECT_EQ(GetCapturedStdout(), "Invalid header received, out of sync problem?\nTry resetting target\n");
}

TEST_F(Framing, ReadStopsAtTheEndOfThePayload)
{
    // The two 9s stand for the beginning of a following message. A read of 8 is cut to the 3
    // payload bytes, and with remaining at 0 a further read returns 0 without touching the
    // channel.
    receive(concat({kitMessage(0x0200, {1, 2, 3}), Bytes{9, 9}}));
    uint8_t buffer[8] = {};
    EXPECT_EQ(qxlink_read(&m_reader, buffer, 8), 3);
    EXPECT_EQ(m_reader.remaining, 0);
    const int readsBefore = m_channel.m_reads;
    EXPECT_EQ(qxlink_read(&m_reader, buffer, 8), 0);
    EXPECT_EQ(m_channel.m_reads, readsBefore);
    EXPECT_EQ(m_channel.m_input.size(), 2u);
}

TEST_F(Framing, DiscardDropsInPiecesAndStopsWhenTheChannelRunsDry)
{
    Bytes payload(250, 0x55);
    receive(kitMessage(0x0200, payload));
    EXPECT_EQ(qxlink_discard(&m_reader, 120), 120);
    EXPECT_EQ(m_reader.remaining, 130);
    // The message claims more than the channel holds.
    Bytes message = kitMessage(0x0200, Bytes(300, 1));
    // Keeps the 10-byte header and 40 payload bytes, while the length field still says 300.
    message.resize(10 + 40);
    // 130 bytes of the first message are still queued and would otherwise be taken for the next
    // header.
    m_channel.m_input.clear();
    receive(message);
    // The result is the number of bytes really dropped, not the number asked for.
    EXPECT_EQ(qxlink_discard(&m_reader, 300), 40);
}

struct AckCase
{
    const char *name;
    Bytes message;
    int expected;
    const char *printed;
};

void PrintTo(const AckCase &c, std::ostream *os) { *os << c.name; }

class WaitAck : public testing::TestWithParam<AckCase>
{};

// The wait returns 1 for an acknowledgement, 0 for a refusal by the kit and -1 for an answer it
// cannot accept. Only the last case is checked for draining, because after a 1 the reply items are
// left for the caller to read.
TEST_P(WaitAck, Answers)
{
    FakeChannel channel;
    channel.feed(GetParam().message);
    channel.feed({0x77}); // the start of whatever comes next stays in the channel
    QxlinkReader reader{};
    CaptureStdout();
    EXPECT_EQ(qxlink_wait_ack(0x0107, &reader), GetParam().expected);
    EXPECT_EQ(GetCapturedStdout(), GetParam().printed);
    if (GetParam().expected < 0) {
        // The refused message is taken off the channel, so the next one can be read.
        EXPECT_EQ(channel.m_input.size(), 1u);
    }
}

// The acknowledged type takes two payload bytes, so a payload of one is reported as missing. The
// wrong-type row also carries an item, which has to be drained along with the type. In the
// checksum row the sum is 2 but the header says 0.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitAck,
    testing::Values(AckCase{"ack", ackMessage(1, 0x0107), 1, ""}, AckCase{"nack", ackMessage(2, 0x0107), 0, ""},
                    AckCase{"wrongAcknowledgedType", ackMessage(1, 0x0105, item(1, {1})), -1,
                            "QXLINK: ACK/NACK on wrong msg. Got 0x0105, got 0x0107\n"},
                    AckCase{"notAnAcknowledgement", kitMessage(0x0107, {1, 2, 3}), -1,
                            "QXLINK: Received 0x0107, expected ACK/NACK\n"},
                    AckCase{"missingTypePayload", kitMessage(1, {0x07}), -1,
                            "QXLINK: Missing type payload in ACK/NACK\n"},
                    AckCase{"badChecksum", Bytes{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -1,
                            "Invalid header received, out of sync problem?\nTry resetting target\n"}),
    [](const testing::TestParamInfo<AckCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Framing, AfterAnAckTheReaderCoversTheReplyItems)
{
    // The payload is 2 bytes of acknowledged type and a 5-byte item (3 of item header, 2 of
    // value). The wait has consumed the type, so 5 remain.
    m_channel.feed(ackMessage(1, 0x0107, item(3, u16(5))));
    ASSERT_EQ(qxlink_wait_ack(0x0107, &m_reader), 1);
    EXPECT_EQ(m_reader.remaining, 5);
}

// Reply parsing: a table of a u16, a u32 and a 0-terminated text the parser allocates.
class ParseItems : public Framing
{
protected:
    // Feeds an acknowledgement with these items plus one byte that belongs to the next message,
    // then parses. A failed wait gives -2, which keeps it apart from the parser's own -1.
    int parse(const Bytes &items)
    {
        m_channel.feed(ackMessage(1, 0x0103, items));
        m_channel.feed({0x77});
        if (qxlink_wait_ack(0x0103, &m_reader) != 1)
            return -2;
        return qxlink_parse_items(&m_reader, m_table, 3);
    }

    uint16_t m_word = 0;
    uint32_t m_size = 0;
    // A row holds destination, tag, kind with flags, and capacity; the two zeros are
    // receivedLength and state, which the parser fills in. The null destination makes the parser
    // allocate the buffer, so a successful parse must be followed by qxlink_free_items.
    QxlinkItemDescriptor m_table[3] = {
        {&m_word, 1, QXLINK_KIND_U16, 2, 0, 0},
        {&m_size, 2, QXLINK_KIND_U32, 4, 0, 0},
        {nullptr, 3, QXLINK_KIND_BYTES | QXLINK_ITEM_TERMINATE, 8, 0, 0},
    };
};

TEST_F(ParseItems, StoresEveryItem)
{
    // The items arrive as 2, 3, 1 while the table lists 1, 2, 3: rows are matched by tag, not by
    // position. The result is the number of rows found.
    ASSERT_EQ(parse(concat({item(2, u32(0x01020304)), item(3, {'n', 'a', 'm', 'e'}), item(1, u16(0x0A0B))})), 3);
    EXPECT_EQ(m_word, 0x0A0B);
    EXPECT_EQ(m_size, 0x01020304u);
    ASSERT_NE(m_table[2].destination, nullptr);
    EXPECT_STREQ(static_cast<const char *>(m_table[2].destination), "name");
    // The received length leaves out the terminator that the parser adds.
    EXPECT_EQ(m_table[2].receivedLength, 4);
    EXPECT_EQ(m_table[2].state, QXLINK_STATE_FOUND | QXLINK_STATE_ALLOCATED);
    qxlink_free_items(m_table, 3);
    EXPECT_EQ(m_table[2].destination, nullptr);
    EXPECT_EQ(m_table[2].state, 0);
    EXPECT_EQ(m_channel.m_input.size(), 1u);
}

TEST_F(ParseItems, UnknownItemIsReadAndDropped)
{
    // Tags 5 and 9 have no row. They are skipped and not counted, so five items still give 3.
    ASSERT_EQ(parse(concat({item(5, {1, 2, 3, 4, 5}), item(9, {}), item(2, u32(7)), item(1, u16(1)), item(3, {})})), 3);
    EXPECT_EQ(m_size, 7u);
    // An item of length 0 still gets a buffer holding just the terminator, so the destination is
    // an empty text and not null, and it needs freeing too.
    EXPECT_STREQ(static_cast<const char *>(m_table[2].destination), "");
    qxlink_free_items(m_table, 3);
}

struct BadReply
{
    const char *name;
    Bytes items;
};

void PrintTo(const BadReply &c, std::ostream *os) { *os << c.name; }

// Takes the parameter through WithParamInterface because ParseItems already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ParseItemsRefuses : public ParseItems, public testing::WithParamInterface<BadReply>
{};

TEST_P(ParseItemsRefuses, TheReplyAndDrainsIt)
{
    // -1 and not -2: the acknowledgement was accepted and it is the parser that refused the items.
    EXPECT_EQ(parse(GetParam().items), -1);
    // The table is freed and the message drained; what follows stays.
    EXPECT_EQ(m_table[2].destination, nullptr);
    EXPECT_EQ(m_table[2].state, 0);
    EXPECT_EQ(m_reader.remaining, 0);
    EXPECT_EQ(m_channel.m_input.size(), 1u);
}

// Both a row without its item and a second item for the same row are errors. Fixed-size kinds need
// their exact length. The long item claims 50 bytes with 2 left in the message, and the last row
// ends after two of the three item header bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseItemsRefuses,
    testing::Values(BadReply{"missingRequiredItem", concat({item(3, {'a'}), item(1, u16(1))})},
                    BadReply{"duplicateTag", concat({item(1, u16(1)), item(1, u16(2)), item(2, u32(0)), item(3, {})})},
                    BadReply{"textOneAboveCapacity",
                             concat({item(1, u16(1)), item(2, u32(0)), item(3, Bytes(9, 'x'))})},
                    BadReply{"u16RowGetsFourBytes", concat({item(1, u32(1)), item(2, u32(0)), item(3, {})})},
                    BadReply{"u32RowGetsTwoBytes", concat({item(1, u16(1)), item(2, u16(0)), item(3, {})})},
                    BadReply{"itemLongerThanMessage", concat({item(1, u16(1)), Bytes{2, 50, 0, 1, 2}})},
                    BadReply{"partialItemHeader", concat({item(1, u16(1)), Bytes{2, 4}})}),
    [](const testing::TestParamInfo<BadReply> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ParseItems, ShortReadOfAnItemIsAnError)
{
    // The header promises more than the channel delivers: never a half-filled buffer.
    Bytes message = ackMessage(1, 0x0103, concat({item(1, u16(1)), item(2, u32(0)), item(3, {'a', 'b', 'c'})}));
    // The header promises 2 + 5 + 7 + 6 = 20 payload bytes and 19 arrive, so the text item gets
    // two of its three characters.
    message.pop_back();
    m_channel.feed(message);
    ASSERT_EQ(qxlink_wait_ack(0x0103, &m_reader), 1);
    EXPECT_EQ(qxlink_parse_items(&m_reader, m_table, 3), -1);
    EXPECT_EQ(m_table[2].destination, nullptr);
}

// The text comes first, so its buffer exists by the time the parser finds that tag 1 never came.
TEST_F(ParseItems, AllocatedBufferIsFreedWhenALaterItemIsMissing)
{
    // Runs under the address sanitizer: a leak or double free of the text shows there.
    EXPECT_EQ(parse(concat({item(3, {'a', 'b'}), item(2, u32(1))})), -1);
    EXPECT_EQ(m_table[2].destination, nullptr);
}

// A missing optional row is no error: it is left out of the count, its state stays 0 and its
// variable keeps the old value. A caller can therefore preset a default.
TEST_F(Framing, OptionalRowsMayBeMissing)
{
    uint16_t a = 0xAAAA;
    uint16_t b = 0xBBBB;
    QxlinkItemDescriptor table[] = {{&a, 0, QXLINK_KIND_U16, 2, 0, 0},
                                    {&b, 1, QXLINK_KIND_U16 | QXLINK_ITEM_OPTIONAL, 2, 0, 0}};
    m_channel.feed(ackMessage(1, 0x0107, item(0, u16(3))));
    ASSERT_EQ(qxlink_wait_ack(0x0107, &m_reader), 1);
    EXPECT_EQ(qxlink_parse_items(&m_reader, table, 2), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0xBBBB);
    EXPECT_EQ(table[1].state, 0);
}

// With a buffer from the caller the capacity includes the terminator: of 4 bytes, 3 can be text,
// and a text of 4 is refused rather than cut.
TEST_F(Framing, CallerBufferKeepsRoomForTheTerminator)
{
    char name[4] = {'x', 'x', 'x', 'x'};
    QxlinkItemDescriptor table[] = {{name, 3, QXLINK_KIND_BYTES | QXLINK_ITEM_TERMINATE, 4, 0, 0}};
    m_channel.feed(ackMessage(1, 0x0103, item(3, {'a', 'b', 'c'})));
    ASSERT_EQ(qxlink_wait_ack(0x0103, &m_reader), 1);
    EXPECT_EQ(qxlink_parse_items(&m_reader, table, 1), 1);
    EXPECT_STREQ(name, "abc");
    m_channel.feed(ackMessage(1, 0x0103, item(3, {'a', 'b', 'c', 'd'})));
    ASSERT_EQ(qxlink_wait_ack(0x0103, &m_reader), 1);
    EXPECT_EQ(qxlink_parse_items(&m_reader, table, 1), -1);
}

// The flag records the item's length and leaves its bytes unread, with nothing allocated. The
// caller must fetch them through the same reader, whose remaining count still includes them.
TEST_F(Framing, NotReadItemLeavesItsDataInTheChannel)
{
    QxlinkItemDescriptor table[] = {{nullptr, 3, QXLINK_KIND_BYTES | QXLINK_ITEM_NO_READ, 100, 0, 0}};
    m_channel.feed(ackMessage(1, 0x0100, item(3, {'d', 'a', 't', 'a'})));
    ASSERT_EQ(qxlink_wait_ack(0x0100, &m_reader), 1);
    EXPECT_EQ(qxlink_parse_items(&m_reader, table, 1), 1);
    EXPECT_EQ(table[0].receivedLength, 4);
    EXPECT_EQ(table[0].destination, nullptr);
    EXPECT_EQ(m_reader.remaining, 4);
    char data[4];
    EXPECT_EQ(qxlink_read(&m_reader, data, 4), 4);
    EXPECT_EQ(std::memcmp(data, "data", 4), 0);
}

TEST_F(Framing, KeptBufferSurvivesFreeingTheTable)
{
    QxlinkItemDescriptor table[] = {
        {nullptr, 3, QXLINK_KIND_BYTES | QXLINK_ITEM_TERMINATE | QXLINK_ITEM_KEEP, 16, 0, 0}};
    m_channel.feed(ackMessage(1, 0x0103, item(3, {'k', 'e', 'p', 't'})));
    ASSERT_EQ(qxlink_wait_ack(0x0103, &m_reader), 1);
    ASSERT_EQ(qxlink_parse_items(&m_reader, table, 1), 1);
    // The pointer has to be copied before the table is freed, because freeing clears the row but
    // leaves a kept buffer alive. From then on the caller owns it and releases it with std::free.
    char *kept = static_cast<char *>(table[0].destination);
    qxlink_free_items(table, 1);
    EXPECT_EQ(table[0].destination, nullptr);
    EXPECT_STREQ(kept, "kept");
    std::free(kept);
}

// A handler gets nothing but the reader, so it reports the type it saw through this global.
int handledType = 0;
// Reads one payload byte and leaves the rest to the dispatcher. The result mixes in that byte, so
// the test can see that the handler's return value is passed on: 40 + 2 = 42.
int recordingHandler(QxlinkReader *reader)
{
    handledType = reader->type;
    uint8_t first = 0;
    qxlink_read(reader, &first, 1);
    return 40 + first;
}

TEST_F(Framing, DispatchCallsTheRegisteredHandlerAndDropsTheRest)
{
    // The entry with a null function ends the table, as no count is passed. The first argument of
    // the registration is the destination; 2 is refused and 1 accepted.
    static const QxlinkHandler handlers[] = {{0x0400, recordingHandler}, {0, nullptr}};
    ASSERT_EQ(qxlink_register_handlers(2, handlers), -1);
    ASSERT_EQ(qxlink_register_handlers(1, handlers), 0);
    // Three messages are queued: one with a handler, one of an unknown type for destination 1, and
    // one of a known type for destination 0, which has no table. Had the two unread 9s stayed in
    // the channel, the second header would be misread.
    m_channel.feed(kitMessage(0x0400, {2, 9, 9}, 1));
    m_channel.feed(kitMessage(0x0401, {5}, 1));
    m_channel.feed(kitMessage(0x0400, {}, 0));
    EXPECT_EQ(qxlink_dispatch(), 42);
    EXPECT_EQ(handledType, 0x0400);
    CaptureStdout();
    EXPECT_EQ(qxlink_dispatch(), 0);
    EXPECT_EQ(qxlink_dispatch(), 0);
    EXPECT_EQ(GetCapturedStdout(), "QXLINK: Discarding message: Type 0x0401, dest 1\n"
                                   "QXLINK: Destination not defined\n"
                                   "QXLINK: Discarding message: Type 0x0400, dest 0\n");
    EXPECT_TRUE(m_channel.m_input.empty());
    // -1 means that there was no message, while 0 means that one was taken and discarded.
    EXPECT_EQ(qxlink_dispatch(), -1);
    // The registration outlives the test, so it is removed for the tests that run later in the
    // same process.
    qxlink_register_handlers(1, nullptr);
}

} // namespace
