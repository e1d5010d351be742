// The kit messages as they go over the channel, and the results of each command for every
// kind of answer, against a scripted channel.

#include "boardinfobuffers.h"
#include "commander/kitproto/qxlink_commands.h"
#include "fakechannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Copies the characters without a terminating zero, so comparing an item with text() also proves
// that names travel without one.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

class Commands : public testing::Test
{
protected:
    // Constructing the channel installs it as the process-wide library, which is how the qxlink
    // calls reach it without being handed it. A fresh one per test means no queued bytes or
    // recorded writes carry over.
    FakeChannel m_channel;
};

TEST_F(Commands, PathOf512BytesIsSentAnd513IsRefusedWithoutAMessage)
{
    const std::string longest(512, 'a');
    // Answers have to be queued before the call, because the command sends and reads within the
    // one call and an empty queue counts as no answer.
    m_channel.feed(ackMessage(1, QXLINK_FILE_DELETE));
    EXPECT_EQ(qxlink_delete_file(0, 0, longest.c_str()), 0);
    ASSERT_EQ(m_channel.m_writes.size(), 1u);
    const auto items = writtenItems(m_channel.m_writes[0]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].tag, 0);
    EXPECT_EQ(items[0].data, text(longest));

    const std::string tooLong(513, 'a');
    uint8_t attribute = 0;
    EXPECT_EQ(qxlink_delete_file(0, 0, tooLong.c_str()), -1);
    EXPECT_EQ(qxlink_mkdir(0, 0, tooLong.c_str()), -1);
    EXPECT_EQ(qxlink_rmdir(0, 0, tooLong.c_str()), -1);
    EXPECT_EQ(qxlink_stat(0, 0, tooLong.c_str(), &attribute), -1);
    EXPECT_EQ(qxlink_boot(0, 0, tooLong.c_str()), -1);
    EXPECT_EQ(qxlink_list_dir(0, 0, tooLong.c_str()), nullptr);
    EXPECT_EQ(qxlink_delete_file(0, 0, nullptr), -1);
    // Still the single write from the 512 character path: the refusals above happened before
    // anything reached the channel, so no answers had to be queued for them.
    EXPECT_EQ(m_channel.m_writes.size(), 1u);
}

TEST_F(Commands, PathCommandsAnswerZeroOnlyForAnAck)
{
    // Item 7 means nothing to this command; an acknowledgement with extra items still counts as
    // success.
    m_channel.feed(ackMessage(1, QXLINK_MKDIR, item(7, {1, 2})));
    m_channel.feed(ackMessage(2, QXLINK_RMDIR));
    m_channel.feed(ackMessage(1, QXLINK_MKDIR)); // an answer to the wrong message
    EXPECT_EQ(qxlink_mkdir(0, 0, "\\A"), 0);
    EXPECT_EQ(qxlink_rmdir(0, 0, "\\A"), -1);
    CaptureStdout();
    EXPECT_EQ(qxlink_delete_file(0, 0, "\\A"), -1);
    GetCapturedStdout();
    // Refused and mismatched answers are read to their end as well. Bytes left behind would be
    // taken for the start of the next command's answer.
    EXPECT_TRUE(m_channel.m_input.empty());
    EXPECT_EQ(writtenType(m_channel.m_writes[0]), QXLINK_MKDIR);
    EXPECT_EQ(writtenType(m_channel.m_writes[1]), QXLINK_RMDIR);
    EXPECT_EQ(writtenType(m_channel.m_writes[2]), QXLINK_FILE_DELETE);
}

TEST_F(Commands, WritingAnEmptyFileSendsAnEmptyDataItemMarkedFirst)
{
    m_channel.feed(ackMessage(1, QXLINK_FILE_WRITE, item(4, u32(0))));
    // The null data pointer is allowed because the length is 0. The result 0 is the count of bytes
    // written, not merely a success code.
    EXPECT_EQ(qxlink_write_file(0, 0, "\\FLASH\\E.BIN", true, 0, nullptr, 0), 0);
    const auto items = writtenItems(m_channel.m_writes.at(0));
    // Order of a write request: first-chunk marker, offset, path, data. The marker is 0xDE here
    // because the fourth argument is true, and the data item is present even with nothing in it.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].tag, 0);
    EXPECT_EQ(items[0].data, Bytes{0xDE});
    EXPECT_EQ(items[1].tag, 1);
    EXPECT_EQ(items[1].data, u32(0));
    EXPECT_EQ(items[2].tag, 2);
    EXPECT_EQ(items[2].data, text("\\FLASH\\E.BIN"));
    EXPECT_EQ(items[3].tag, 3);
    EXPECT_TRUE(items[3].data.empty());
}

// One row of the write table: the bytes the kit answers with and what a 10 byte write must then
// return.
struct WriteAnswer
{
    const char *name;
    Bytes reply;
    int expected;
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// a dump of the struct's bytes.
void PrintTo(const WriteAnswer &c, std::ostream *os) { *os << c.name; }

class WriteFile : public testing::TestWithParam<WriteAnswer>
{};

TEST_P(WriteFile, ResultFollowsTheAnswer)
{
    FakeChannel channel;
    channel.feed(GetParam().reply);
    const uint8_t data[10] = {};
    // Ten bytes at offset 20, not marked as first. The length matters to the table: counts up to
    // 10 are passed on, 11 is refused.
    EXPECT_EQ(qxlink_write_file(0, 0, "F.BIN", false, 20, data, 10), GetParam().expected);
    EXPECT_TRUE(channel.m_input.empty());
}

// A short count is a valid result, so 3 comes back as 3 and the caller has to compare it with what
// it asked for. The row names become part of the test names and so must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteFile,
    testing::Values(WriteAnswer{"written", ackMessage(1, QXLINK_FILE_WRITE, item(4, u32(10))), 10},
                    WriteAnswer{"writtenLess", ackMessage(1, QXLINK_FILE_WRITE, item(4, u32(3))), 3},
                    WriteAnswer{"unusedItemsDropped",
                                ackMessage(1, QXLINK_FILE_WRITE, concat({item(9, {1}), item(4, u32(10))})), 10},
                    WriteAnswer{"nack", ackMessage(2, QXLINK_FILE_WRITE), -1},
                    WriteAnswer{"missingCount", ackMessage(1, QXLINK_FILE_WRITE), -1},
                    // A kit cannot have written more than it was given.
                    WriteAnswer{"moreThanSent", ackMessage(1, QXLINK_FILE_WRITE, item(4, u32(11))), -1},
                    WriteAnswer{"noAnswer", Bytes{}, -1}),
    [](const testing::TestParamInfo<WriteAnswer> &paramInfo) { return std::string(paramInfo.param.name); });

// Answers every file write with the number of bytes it carried, or with a fixed count.
Bytes writeResponder(const Bytes &request, int fixedCount)
{
    const auto items = writtenItems(request);
    // A negative fixedCount selects the echo. Index 3 is the data item, the last of the four in a
    // write request; at() throws if a request is built with fewer.
    const uint32_t count = fixedCount >= 0 ? uint32_t(fixedCount) : uint32_t(items.at(3).data.size());
    return ackMessage(1, QXLINK_FILE_WRITE, item(4, u32(count)));
}

// With a message size of 500 each chunk carries at most 450 data bytes, leaving 50 for the rest of
// the message. 1000 bytes therefore go as 450 + 450 + 100, at offsets 0, 450 and 900.
TEST_F(Commands, WriteBufferSendsChunksBelowTheMessageSize)
{
    m_channel.m_responder = [](const Bytes &request) { return writeResponder(request, -1); };
    Bytes data(1000);
    // The pattern repeats only every 256 bytes, so a chunk cut from the wrong place is noticed:
    // byte 0 is 0, byte 450 is 3150 mod 256 = 78 and byte 900 is 6300 mod 256 = 156.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    EXPECT_EQ(qxlink_write_buffer(0, 0, data.data(), 1000, "\\P\\F.BIN", 500), 1000);
    ASSERT_EQ(m_channel.m_writes.size(), 3u);
    const uint32_t offsets[] = {0, 450, 900};
    const size_t sizes[] = {450, 450, 100};
    for (int i = 0; i < 3; ++i) {
        const auto items = writtenItems(m_channel.m_writes[i]);
        // Only the chunk at offset 0 carries the marker; later ones send 0 in the same item.
        EXPECT_EQ(items[0].data, Bytes{uint8_t(i == 0 ? 0xDE : 0)});
        EXPECT_EQ(items[1].data, u32(offsets[i]));
        EXPECT_EQ(items[3].data, Bytes(data.begin() + offsets[i], data.begin() + offsets[i] + sizes[i]));
    }
}

TEST_F(Commands, WriteBufferStopsAfterAShortChunk)
{
    // The counter lives in the test and is captured by reference, so it keeps its value between
    // the responder's calls: the first chunk is confirmed in full, later ones with 200.
    int answered = 0;
    m_channel.m_responder = [&answered](const Bytes &request) {
        return writeResponder(request, answered++ == 0 ? -1 : 200);
    };
    Bytes data(1000);
    // 450 from the first chunk plus 200 from the second gives 650. The third chunk is not sent,
    // since its offset of 900 would leave a gap after the 650 bytes the kit took.
    EXPECT_EQ(qxlink_write_buffer(0, 0, data.data(), 1000, "F.BIN", 500), 650);
    EXPECT_EQ(m_channel.m_writes.size(), 2u);
}

TEST_F(Commands, WriteBufferFailsWhenAChunkFails)
{
    int answered = 0;
    m_channel.m_responder = [&answered](const Bytes &request) {
        return answered++ == 0 ? writeResponder(request, -1) : ackMessage(2, QXLINK_FILE_WRITE);
    };
    Bytes data(1000);
    // A refused chunk discards the running total: the result is -1, not the 450 bytes already
    // confirmed. A short count and a refusal thus end differently.
    EXPECT_EQ(qxlink_write_buffer(0, 0, data.data(), 1000, "F.BIN", 500), -1);
}

TEST_F(Commands, WriteBufferOfNothingSendsOneEmptyFirstChunk)
{
    m_channel.m_responder = [](const Bytes &request) { return writeResponder(request, -1); };
    // A loop that ran only while bytes remain would send nothing here. One request must still go
    // out, carrying the first-chunk marker.
    EXPECT_EQ(qxlink_write_buffer(0, 0, nullptr, 0, "F.BIN", 500), 0);
    ASSERT_EQ(m_channel.m_writes.size(), 1u);
    EXPECT_EQ(writtenItems(m_channel.m_writes[0])[0].data, Bytes{0xDE});
}

TEST_F(Commands, WriteBufferRefusesAMessageSizeWithoutRoomForData)
{
    Bytes data(10);
    // Holding back 50 bytes, as for the 500 byte size above, leaves 0 for data, and chunks of 0
    // bytes would never get through the 10 given.
    EXPECT_EQ(qxlink_write_buffer(0, 0, data.data(), 10, "F.BIN", 50), -1);
    EXPECT_TRUE(m_channel.m_writes.empty());
}

// One kind of answer with the result of each small command for it. The replies are built with
// acknowledged type 0, which prepare() replaces, so one row serves several commands. The debugMode
// result is also used for qxlink_set_word.
struct ModeCase
{
    const char *name;
    Bytes reply;
    bool shortWrite;
    int mode;
    int ping;
    int debugMode;
};

void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

class SmallCommands : public testing::TestWithParam<ModeCase>
{
protected:
    void prepare(FakeChannel &channel, uint16_t type)
    {
        channel.m_shortWrites = GetParam().shortWrite;
        Bytes reply = GetParam().reply;
        // The acknowledged type is the first two payload bytes, right after the 10 byte header, so
        // 12 is the shortest message that has one. The empty reply and the 11 byte
        // non-acknowledgement pass unchanged. The checksum in byte 9 covers only bytes 0 to 8, so
        // it stays valid after the patch.
        if (reply.size() >= 12) { // put the type being answered into the acknowledgement
            reply[10] = uint8_t(type);
            reply[11] = uint8_t(type >> 8);
        }
        channel.feed(reply);
    }
};

TEST_P(SmallCommands, GetMode)
{
    FakeChannel channel;
    prepare(channel, QXLINK_GET_MODE);
    CaptureStdout();
    EXPECT_EQ(qxlink_get_mode(0, 0), GetParam().mode);
    GetCapturedStdout();
    // Holds for the message that is no acknowledgement too: it is taken off the channel and then
    // treated like no answer.
    EXPECT_TRUE(channel.m_input.empty());
}

TEST_P(SmallCommands, Ping)
{
    FakeChannel channel;
    prepare(channel, QXLINK_PING);
    CaptureStdout();
    // Ping tells a refusal (2) from silence (1) and from a failed send (-1).
    EXPECT_EQ(qxlink_ping(0, 0), GetParam().ping);
    GetCapturedStdout();
    EXPECT_TRUE(channel.m_input.empty());
}

TEST_P(SmallCommands, SetDebugModeAndSetWord)
{
    FakeChannel channel;
    prepare(channel, QXLINK_SET_DEBUG_MODE);
    CaptureStdout();
    EXPECT_EQ(qxlink_set_debug_mode(0, 0, 2), GetParam().debugMode);
    GetCapturedStdout();
    EXPECT_TRUE(channel.m_input.empty());
    // Constructing a second channel replaces the first as the installed library, so the next
    // command talks to this one although the first still exists. The library pointer has a deleter
    // that does nothing, so replacing it does not destroy the first.
    FakeChannel second;
    prepare(second, QXLINK_SET_WORD);
    CaptureStdout();
    EXPECT_EQ(qxlink_set_word(0, 0, 0x1234), GetParam().debugMode);
    GetCapturedStdout();
}

// The commands number their failures differently. A failed send is 5 for the mode but -1 for the
// others, and the two setters return 1 for both a refusal and silence. Callers cannot share one
// check for these codes.
INSTANTIATE_TEST_SUITE_P(Table, SmallCommands,
                         testing::Values(ModeCase{"ack", ackMessage(1, 0, item(3, {1, 2})), false, 3, 0, 0},
                                         ModeCase{"nack", ackMessage(2, 0), false, 4, 2, 1},
                                         ModeCase{"noAnswer", Bytes{}, false, 1, 1, 1},
                                         ModeCase{"notAnAcknowledgement", kitMessage(0x0107, {1}), false, 1, 1, 1},
                                         ModeCase{"notSent", Bytes{}, true, 5, -1, -1}),
                         [](const testing::TestParamInfo<ModeCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST_F(Commands, SetDebugModeSendsTheModeAsU16Item)
{
    m_channel.feed(ackMessage(1, QXLINK_SET_DEBUG_MODE));
    ASSERT_EQ(qxlink_set_debug_mode(0, 0, 3), 0);
    const auto items = writtenItems(m_channel.m_writes.at(0));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].tag, 0);
    // The int argument travels as two bytes, low byte first: 3 becomes 03 00.
    EXPECT_EQ(items[0].data, u16(3));
}

TEST_F(Commands, QueryWord)
{
    // Starts at a value no answer contains, so both the stored word and the later reset to 0 are
    // visible.
    uint32_t value = 99;
    m_channel.feed(ackMessage(1, QXLINK_QUERY_WORD, item(0, u32(0xCAFE0001))));
    EXPECT_EQ(qxlink_query_word(0, 0, &value), 0);
    EXPECT_EQ(value, 0xCAFE0001u);
    // An acknowledgement without the word is a failure, and the destination is cleared: the word
    // from the previous query must not survive as if it were new.
    m_channel.feed(ackMessage(1, QXLINK_QUERY_WORD));
    EXPECT_EQ(qxlink_query_word(0, 0, &value), -1);
    EXPECT_EQ(value, 0u);
    m_channel.feed(ackMessage(2, QXLINK_QUERY_WORD));
    EXPECT_EQ(qxlink_query_word(0, 0, &value), 2);
    // From here the channel reports one byte fewer than asked for, which the command takes as not
    // sent and answers with 1, unlike the -1 for a missing item.
    m_channel.m_shortWrites = true;
    EXPECT_EQ(qxlink_query_word(0, 0, &value), 1);
    EXPECT_TRUE(m_channel.m_input.empty());
}

TEST_F(Commands, BootSendsThePathAndTheResultIsAwaitedSeparately)
{
    // Nothing is queued, yet the result is 0: booting only sends. The answer has to be collected
    // with qxlink_boot_result.
    EXPECT_EQ(qxlink_boot(0, 0, "\\fw\\app.bin"), 0);
    EXPECT_EQ(writtenItems(m_channel.m_writes.at(0))[0].data, text("\\fw\\app.bin"));
    EXPECT_EQ(qxlink_boot(0, 0, nullptr), -1);
    m_channel.feed(ackMessage(1, QXLINK_BOOT, item(1, u32(7))));
    EXPECT_EQ(qxlink_boot_result(0, 0), 7);
    m_channel.feed(ackMessage(1, QXLINK_BOOT));
    EXPECT_EQ(qxlink_boot_result(0, 0), -1);
    // The refusal carries a result item as well, and it is ignored: the acknowledgement type
    // decides before the item is looked at.
    m_channel.feed(ackMessage(2, QXLINK_BOOT, item(1, u32(7))));
    EXPECT_EQ(qxlink_boot_result(0, 0), -1);
    // Nothing was queued for this call, so silence gives the same -1 as a refusal or a missing
    // item.
    EXPECT_EQ(qxlink_boot_result(0, 0), -1);
    EXPECT_TRUE(m_channel.m_input.empty());
}

TEST_F(Commands, KitResetAwaitsNoAnswer)
{
    EXPECT_EQ(qxlink_kit_reset(0, 0), 0);
    ASSERT_EQ(m_channel.m_writes.size(), 1u);
    EXPECT_EQ(writtenType(m_channel.m_writes[0]), QXLINK_KIT_RESET);
    // The 10 bytes are the bare header, with no items behind it.
    EXPECT_EQ(m_channel.m_writes[0].size(), 10u);
    // Counts read calls, not bytes, so even an attempt to read that found nothing would fail here.
    EXPECT_EQ(m_channel.m_reads, 0);
    m_channel.m_shortWrites = true;
    EXPECT_EQ(qxlink_kit_reset(0, 0), -1);
}

TEST_F(Commands, DebugUnlockTakesItsAnswerOffTheChannel)
{
    // The item is of no use to the command, but it must be read along with the rest or it would
    // stay in front of the next answer.
    m_channel.feed(ackMessage(1, QXLINK_DEBUG_UNLOCK, item(2, {5})));
    EXPECT_EQ(qxlink_debug_unlock(0, 0), 0);
    EXPECT_TRUE(m_channel.m_input.empty());
    // No answer within the kit wait: the unlock did not start.
    EXPECT_EQ(qxlink_debug_unlock(0, 0), -1);
    m_channel.feed(ackMessage(2, QXLINK_DEBUG_UNLOCK));
    EXPECT_EQ(qxlink_debug_unlock(0, 0), -1);
    m_channel.m_shortWrites = true;
    EXPECT_EQ(qxlink_debug_unlock(0, 0), -1);
}

TEST_F(Commands, BoardInfoFillsTheDestinationsAndMarksAMissingVariant)
{
    // The destinations point into this object, and words and serial look at the same storage, so
    // the checks below see what the command wrote. The prefilled values show which fields were
    // left alone.
    BoardInfoBuffers buffers(0x1111, 0x2222);
    uint16_t *const words = buffers.words;
    const uint32_t &serial = buffers.serial;
    const QxlinkBoardInfoDestinations *const items = &buffers.destinations;
    Bytes reply;
    // Each tag gets its own value, 0x100 for tag 0 up to 0x107 for tag 7, so two swapped
    // destinations would show.
    for (uint8_t tag = 0; tag <= 7; ++tag)
        reply = concat({reply, item(tag, u16(uint16_t(0x100 + tag)))});
    // Tags 8, 9 and 10 are left out on purpose. The serial number is four bytes wide, unlike the
    // two byte items before it.
    reply = concat({reply, item(11, u32(123456789))});
    m_channel.feed(ackMessage(1, QXLINK_BOARD_INFO, reply));
    ASSERT_EQ(qxlink_board_info(0, 0, items), 0);
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(words[i], 0x100 + i);
    EXPECT_EQ(words[8], 0x1111); // optional, not sent: kept
    EXPECT_EQ(words[9], 0xFFFF); // the variant: marked as not sent
    EXPECT_EQ(words[10], 0x1111);
    EXPECT_EQ(serial, 123456789u);
}

TEST_F(Commands, BoardInfoFailures)
{
    BoardInfoBuffers buffers;
    const QxlinkBoardInfoDestinations *const items = &buffers.destinations;
    CaptureStdout();
    EXPECT_EQ(qxlink_board_info(0, 0, items), -1);
    // Silence and a refusal print the same text, so the output does not tell them apart.
    EXPECT_EQ(GetCapturedStdout(), "No reply.\n");
    m_channel.feed(ackMessage(2, QXLINK_BOARD_INFO));
    CaptureStdout();
    EXPECT_EQ(qxlink_board_info(0, 0, items), -1);
    EXPECT_EQ(GetCapturedStdout(), "No reply.\n");
    // Item 5 is required.
    m_channel.feed(
        ackMessage(1, QXLINK_BOARD_INFO,
                   concat({item(0, u16(1)), item(1, u16(1)), item(2, u16(1)), item(3, u16(1)), item(4, u16(1))})));
    EXPECT_EQ(qxlink_board_info(0, 0, items), -1);
    EXPECT_TRUE(m_channel.m_input.empty());
}

// One listing answer: attribute in item 1, size in item 2, name in item 3. Attribute 0x10 marks a
// folder.
Bytes dirEntry(uint8_t attribute, uint32_t size, const std::string &name)
{
    return ackMessage(1, QXLINK_DIR_LIST, concat({item(1, {attribute}), item(2, u32(size)), item(3, text(name))}));
}

TEST_F(Commands, ListingAsksEntryByEntryUntilAnEmptyAck)
{
    m_channel.feed(dirEntry(0x10, 0, "SUB"));
    m_channel.feed(dirEntry(0x20, 1234, "A.BIN"));
    m_channel.feed(ackMessage(1, QXLINK_DIR_LIST));
    QxlinkDirEntry *list = qxlink_list_dir(0, 0, "FLASH");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(m_channel.m_writes.size(), 3u);
    // The folder is repeated in each request and item 4 counts 0, 1, 2. The third request is the
    // one that meets the empty acknowledgement, so two entries cost three messages.
    for (int i = 0; i < 3; ++i) {
        const auto items = writtenItems(m_channel.m_writes[i]);
        EXPECT_EQ(items.at(0).data, text("FLASH"));
        EXPECT_EQ(items.at(1).tag, 4);
        EXPECT_EQ(items.at(1).data, u16(uint16_t(i)));
    }
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->name, "SUB");
    EXPECT_EQ(list->attribute, 0x10);
    EXPECT_STREQ(list->next->name, "A.BIN");
    EXPECT_EQ(list->next->size, 1234u);
    EXPECT_EQ(list->next->next, nullptr);
    CaptureStdout();
    qxlink_print_dir(list);
    // A folder shows <DIR> in place of its size. The size is right-aligned to 8 columns and two
    // spaces follow, so both names start at column 10.
    EXPECT_EQ(GetCapturedStdout(), "<DIR>     SUB\n    1234  A.BIN\n");
    // The list belongs to the caller, who releases all of its nodes with this one call.
    qxlink_free_dir(list);
}

TEST_F(Commands, EmptyFolderListsAsOneNodeWithoutName)
{
    m_channel.feed(ackMessage(1, QXLINK_DIR_LIST));
    QxlinkDirEntry *list = qxlink_list_dir(0, 0, "");
    ASSERT_NE(list, nullptr);
    // The nameless node keeps an empty folder apart from a failure, which returns null. Code
    // walking a list must therefore check name before using it; printing this node gives no
    // output.
    EXPECT_EQ(list->name, nullptr);
    EXPECT_EQ(list->next, nullptr);
    CaptureStdout();
    qxlink_print_dir(list);
    EXPECT_EQ(GetCapturedStdout(), "");
    qxlink_free_dir(list);
}

TEST_F(Commands, ListingFailsOnRefusalOrBadEntry)
{
    // The first entry is good and the refusal comes second: the listing is given up as a whole,
    // and no partial list is returned.
    m_channel.feed(dirEntry(0, 1, "A"));
    m_channel.feed(ackMessage(2, QXLINK_DIR_LIST));
    EXPECT_EQ(qxlink_list_dir(0, 0, "X"), nullptr);
    m_channel.feed(dirEntry(0, 1, "A"));
    m_channel.feed(ackMessage(1, QXLINK_DIR_LIST, concat({item(1, {0}), item(3, text("NOSIZE"))})));
    EXPECT_EQ(qxlink_list_dir(0, 0, "X"), nullptr);
    // Here all three items are present, but a name of 513 characters is refused.
    m_channel.feed(ackMessage(1, QXLINK_DIR_LIST, concat({item(1, {0}), item(2, u32(0)), item(3, Bytes(513, 'n'))})));
    EXPECT_EQ(qxlink_list_dir(0, 0, "X"), nullptr);
    EXPECT_TRUE(m_channel.m_input.empty());
}

TEST_F(Commands, RemovingATreeThatNeverEmptiesGivesUp)
{
    // The kit acknowledges every removal but keeps listing the same subfolder.
    int listings = 0;
    m_channel.m_responder = [&listings](const Bytes &request) {
        switch (writtenType(request)) {
        case QXLINK_FILE_STAT: return ackMessage(1, QXLINK_FILE_STAT, item(1, {0x10}));
        case QXLINK_DIR_LIST: {
            const auto items = writtenItems(request);
            // A request for index 0 opens a new listing, so this counts listings, not single
            // requests. Those of the subfolder count too.
            if (items.at(1).data == u16(0))
                ++listings;
            // Only the top folder has an entry. The subfolder lists as empty and its removal is
            // acknowledged, yet D is there again at the next listing, so without a limit the
            // removal would go on forever.
            if (items.at(0).data == text("\\T") && items.at(1).data == u16(0))
                return dirEntry(0x10, 0, "D");
            return ackMessage(1, QXLINK_DIR_LIST);
        }
        default: return ackMessage(1, writtenType(request));
        }
    };
    EXPECT_EQ(qxlink_remove_tree(0, 0, "\\T"), -1);
    // The limit is met exactly: a removal that stopped earlier or ran on past it would fail here.
    EXPECT_EQ(listings, QXLINK_MAX_TREE_LISTINGS);
}

TEST_F(Commands, RemovingATreeDeletesFilesThenFolderAndNeedsAFolder)
{
    m_channel.m_responder = [](const Bytes &request) {
        const auto items = writtenItems(request);
        switch (writtenType(request)) {
        case QXLINK_FILE_STAT:
            // Attribute 0 for "F" makes it a file, 0x10 makes any other path a folder. This is
            // what the last check of the test relies on.
            return ackMessage(1, QXLINK_FILE_STAT, item(1, {uint8_t(items.at(0).data == text("F") ? 0 : 0x10)}));
        case QXLINK_DIR_LIST:
            if (items.at(1).data == u16(0))
                return dirEntry(0x20, 3, "A.BIN");
            // The parent entry has the folder attribute but must be skipped. Following it would
            // lead the removal out of the folder it was given.
            if (items.at(1).data == u16(1))
                return dirEntry(0x10, 0, "..");
            return ackMessage(1, QXLINK_DIR_LIST);
        default: return ackMessage(1, writtenType(request));
        }
    };
    ASSERT_EQ(qxlink_remove_tree(0, 0, "T"), 0);
    // Keeps the removals in the order sent, as type and path. The file has to go before its
    // folder, and the responder goes on listing A.BIN after its deletion, so two removals also
    // means it was deleted once.
    std::vector<std::pair<uint16_t, Bytes>> removals;
    for (const Bytes &w : m_channel.m_writes) {
        if (writtenType(w) == QXLINK_FILE_DELETE || writtenType(w) == QXLINK_RMDIR)
            removals.push_back({writtenType(w), writtenItems(w).at(0).data});
    }
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0], std::make_pair(uint16_t(QXLINK_FILE_DELETE), text("T\\A.BIN")));
    EXPECT_EQ(removals[1], std::make_pair(uint16_t(QXLINK_RMDIR), text("T")));
    EXPECT_EQ(qxlink_remove_tree(0, 0, "F"), -1);
}

TEST_F(Commands, ListingThatNeverEndsGivesUpAtTheLastEntryIndex)
{
    int requests = 0;
    m_channel.m_responder = [&requests](const Bytes &) {
        ++requests;
        return dirEntry(0, 1, "AGAIN.BIN");
    };
    // The entries collected up to the limit are not returned; a listing that was cut off counts as
    // failed.
    EXPECT_EQ(qxlink_list_dir(0, 0, "LOOP"), nullptr);
    EXPECT_EQ(requests, QXLINK_MAX_DIR_ENTRIES);
}

struct JoinCase
{
    const char *folder;
    const char *name;
    const char *joined;
};

TEST(JoinPath, AddsOneBackslashWhereNeeded)
{
    // The separator is added to "FLASH" but not to "\FLASH\", which already ends in one. A leading
    // backslash is kept.
    const JoinCase table[] = {
        {"", "A", "A"}, {"FLASH", "A.BIN", "FLASH\\A.BIN"}, {"\\FLASH\\", "A", "\\FLASH\\A"}, {"\\", "B", "\\B"}};
    for (const JoinCase &row : table) {
        char *joined = qxlink_join_path(row.folder, row.name);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, row.joined);
        // The joined path is allocated for the caller and must be released with free(), not
        // delete.
        std::free(joined);
    }
    EXPECT_EQ(qxlink_join_path(nullptr, "A"), nullptr);
    EXPECT_EQ(qxlink_join_path("A", nullptr), nullptr);
}

struct AddressModeCase
{
    Bytes stored;
    int mode;
};

// The casts make the bytes print as numbers; a uint8_t would go to the stream as a character.
// Needs both bytes to be present.
void PrintTo(const AddressModeCase &c, std::ostream *os) { *os << int(c.stored[0]) << "," << int(c.stored[1]); }

class ReadAddressMode : public testing::TestWithParam<AddressModeCase>
{};

TEST_P(ReadAddressMode, DecodesTheTwoConfigurationBytes)
{
    FakeChannel channel;
    // Set directly in the configuration memory, so combinations that kit_write_address_mode never
    // stores can be tried.
    channel.m_config[0] = GetParam().stored[0];
    channel.m_config[1] = GetParam().stored[1];
    EXPECT_EQ(kit_read_address_mode(), GetParam().mode);
}

// Byte 0 is an address from 0 to 3 and byte 1 a flag; 0xFF in either reads as 0, so {3, 0xFF}
// gives 3. Flag values 1 and 2 give mode 4, but only with address 0: {2, 1} is refused, as are
// address 4 and flag 3.
INSTANTIATE_TEST_SUITE_P(Table, ReadAddressMode,
                         testing::Values(AddressModeCase{{0xFF, 0xFF}, 0}, AddressModeCase{{0, 1}, 4},
                                         AddressModeCase{{2, 1}, -1}, AddressModeCase{{3, 0}, 3},
                                         AddressModeCase{{3, 0xFF}, 3}, AddressModeCase{{4, 0}, -1},
                                         AddressModeCase{{0, 2}, 4}, AddressModeCase{{0xFF, 1}, 4},
                                         AddressModeCase{{0, 3}, -1}));

TEST(AddressMode, WriteStoresAddressAndSerialFlag)
{
    FakeChannel channel;
    // The same memory is reused, so each mode has to overwrite both bytes. Going from 3 to 4 must
    // turn {3, 0} into {0, 1}; a leftover address beside the flag would be read back as invalid.
    for (int mode = 0; mode <= 4; ++mode) {
        ASSERT_EQ(kit_write_address_mode(mode), 0);
        EXPECT_EQ(channel.m_config[0], mode == 4 ? 0 : mode);
        EXPECT_EQ(channel.m_config[1], mode == 4 ? 1 : 0);
        EXPECT_EQ(kit_read_address_mode(), mode);
    }
    // Compared with a saved count, so the test does not depend on how many writes one mode takes.
    // Mode 5 must be refused before the memory is touched.
    const int writes = channel.m_configWrites;
    EXPECT_EQ(kit_write_address_mode(5), -1);
    EXPECT_EQ(channel.m_configWrites, writes);
    channel.m_configFails = true;
    EXPECT_EQ(kit_read_address_mode(), -1);
    // Only a nonzero result is required for a failed write, while a failed read is exactly -1.
    EXPECT_NE(kit_write_address_mode(1), 0);
}

} // namespace
