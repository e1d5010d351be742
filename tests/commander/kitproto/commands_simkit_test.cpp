// Each kit command against the simulated kit's board controller, with its failure answers.

#include "simkitfixture.h"

#include "boardinfobuffers.h"
#include "commander/kitproto/qxlink_commands.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Takes over the list and frees it, so the names are copied out first and the caller must not use
// the pointer again. An entry without a name, as an empty folder gives, is skipped.
std::vector<std::string> names(QxlinkDirEntry *list)
{
    std::vector<std::string> result;
    for (QxlinkDirEntry *entry = list; entry; entry = entry->next) {
        if (entry->name)
            result.push_back(entry->name);
    }
    qxlink_free_dir(list);
    return result;
}

// The bytes run 7, 38, 69 and so on, and repeat only after 256. Pieces cut at 400 and 800
// therefore begin with different bytes, and a swapped or repeated piece shows up in the
// comparison.
QByteArray pattern(int size)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 + 7);
    return data;
}

class KitCommands : public SimKitTest
{};

TEST_F(KitCommands, FoldersAreCreatedWrittenListedAndRemoved)
{
    start();
    ASSERT_EQ(qxlink_mkdir_path(0, 0, "\\A\\B\\C"), 0);
    uint8_t attribute = 0;
    ASSERT_EQ(qxlink_stat(0, 0, "\\A\\B", &attribute), 0);
    EXPECT_TRUE(attribute & QXLINK_ATTR_FOLDER);
    // Creating it again finds every level in place.
    EXPECT_EQ(qxlink_mkdir_path(0, 0, "\\A\\B\\C"), 0);

    const QByteArray data = pattern(1000);
    EXPECT_EQ(qxlink_write_buffer(0, 0, data.constData(), 1000, "\\A\\B\\C\\IMG.BIN", 500), 1000);
    // The 1000 bytes travel in three write requests and have to form one file again on the kit.
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 3);
    ASSERT_NE(files().find(QStringLiteral("\\A\\B\\C\\IMG.BIN")), nullptr);
    EXPECT_EQ(files().find(QStringLiteral("\\A\\B\\C\\IMG.BIN"))->data, data);
    ASSERT_EQ(qxlink_write_file(0, 0, "\\A\\NOTE.TXT", true, 0, "note", 4), 4);

    QxlinkDirEntry *list = qxlink_list_dir(0, 0, "\\A\\B\\C");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->name, "IMG.BIN");
    EXPECT_EQ(list->size, 1000u);
    EXPECT_FALSE(list->attribute & QXLINK_ATTR_FOLDER);
    qxlink_free_dir(list);
    // The folder is named without its leading backslash here and is still looked up from the root.
    EXPECT_EQ(names(qxlink_list_dir(0, 0, "A")), (std::vector<std::string>{"B", "NOTE.TXT"}));

    EXPECT_EQ(qxlink_remove_tree(0, 0, "\\A"), 0);
    EXPECT_EQ(files().find(QStringLiteral("\\A")), nullptr);
    EXPECT_EQ(qxlink_stat(0, 0, "\\A", &attribute), -1);
}

TEST_F(KitCommands, RemovingTheRootEmptiesItAndLeavesItInPlace)
{
    // The fourth argument of start() describes the kit's files, one to a line; the folders on
    // their paths exist as well.
    start({QString(), QString(), QString(),
           QStringLiteral("\\appl\\main.bin = size:100\n\\appl\\sub\\x.bin = text:x\n\\top.bin = text:t\n")});
    EXPECT_EQ(qxlink_remove_tree(0, 0, "\\"), 0);
    QxlinkDirEntry *list = qxlink_list_dir(0, 0, "");
    ASSERT_NE(list, nullptr);
    // An empty folder is listed as one entry without a name, not as a null list.
    EXPECT_EQ(list->name, nullptr);
    EXPECT_EQ(list->next, nullptr);
    qxlink_free_dir(list);
    // Two folders are removed, \appl\sub and \appl. No request is spent on the root itself.
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_RMDIR), 2);
}

TEST_F(KitCommands, RemovingATreeSkipsDotEntries)
{
    start({QStringLiteral("dot_entries = yes"), QString(), QString(),
           QStringLiteral("\\d\\e\\f.bin = text:f\n\\d\\g.bin = text:g\n")});
    // The listing really contains the dot entries. Following "." would enter the same folder again
    // without end, and ".." would lead out of the tree that is to be removed.
    EXPECT_EQ(names(qxlink_list_dir(0, 0, "\\d")), (std::vector<std::string>{".", "..", "e", "g.bin"}));
    EXPECT_EQ(qxlink_remove_tree(0, 0, "\\d"), 0);
    EXPECT_EQ(files().find(QStringLiteral("\\d")), nullptr);
}

TEST_F(KitCommands, FolderPathThroughAFileAndTreeOfAFileFail)
{
    start({QString(), QString(), QString(), QStringLiteral("\\f.bin = text:x\n")});
    // A file stands where the path needs a folder, so the path cannot be completed.
    EXPECT_EQ(qxlink_mkdir_path(0, 0, "\\f.bin\\sub"), -1);
    EXPECT_EQ(qxlink_remove_tree(0, 0, "\\f.bin"), -1);
    EXPECT_EQ(qxlink_remove_tree(0, 0, "\\missing"), -1);
    EXPECT_EQ(qxlink_mkdir_path(0, 0, ""), -1);
    EXPECT_EQ(qxlink_mkdir_path(0, 0, nullptr), -1);
}

TEST_F(KitCommands, DeleteMkdirRmdirAnswerMinusOneForARefusal)
{
    start({QString(), QString(), QString(), QStringLiteral("\\full\\x.bin = text:x\n")});
    EXPECT_EQ(qxlink_delete_file(0, 0, "\\nothing.bin"), -1);
    EXPECT_EQ(qxlink_rmdir(0, 0, "\\full"), -1);
    // The plain mkdir refuses a folder that exists, whereas qxlink_mkdir_path accepts the levels
    // it finds in place.
    EXPECT_EQ(qxlink_mkdir(0, 0, "\\full"), -1);
    // The folder was refused above because of this file; once the file is deleted, the same rmdir
    // succeeds.
    EXPECT_EQ(qxlink_delete_file(0, 0, "\\full\\x.bin"), 0);
    EXPECT_EQ(qxlink_rmdir(0, 0, "\\full"), 0);
}

TEST_F(KitCommands, HostFileIsSentInPiecesAndEndsWithAnEmptyOne)
{
    start();
    QTemporaryDir dir;
    const QByteArray data = pattern(1000);
    QFile file(dir.filePath(QStringLiteral("host.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing flushes the data to disk; the command opens the file again by its name.
    file.close();
    EXPECT_EQ(qxlink_write_host_file(0, 0, QFile::encodeName(file.fileName()).constData(), "\\H.BIN"), 0);
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 4); // 400, 400, 200, 0
    EXPECT_EQ(files().find(QStringLiteral("\\H.BIN"))->data, data);

    // The reason for the failure goes to standard output, so it is captured and compared along
    // with the return value.
    CaptureStdout();
    EXPECT_EQ(qxlink_write_host_file(0, 0, "/nonexistent/file.bin", "\\X.BIN"), -1);
    EXPECT_EQ(GetCapturedStdout(), "Unable to open '/nonexistent/file.bin'\n");
}

TEST_F(KitCommands, ModeAnswersFollowWhatRunsOnTheBoardController)
{
    start();
    EXPECT_EQ(qxlink_get_mode(0, 0), QXLINK_MODE_APPLICATION);
    m_kit->boardController().setBootMonitorRunning(true);
    EXPECT_EQ(qxlink_get_mode(0, 0), QXLINK_MODE_BOOT_MONITOR);
    // The ping is answered by the boot monitor as well, so a successful ping does not tell which
    // of the two is running.
    EXPECT_EQ(qxlink_ping(0, 0), 0);
}

TEST_F(KitCommands, DebugModeWordAndUnlock)
{
    start({QStringLiteral("word = 0x12345678")});
    EXPECT_EQ(qxlink_set_debug_mode(0, 0, 2), 0);
    // The setting is optional; 0xFFFF stands in when it was not set, so that the comparison fails
    // instead of reading an empty optional.
    EXPECT_EQ(m_kit->boardController().settings().debugMode.value_or(0xFFFF), 2);
    uint32_t word = 0;
    EXPECT_EQ(qxlink_query_word(0, 0, &word), 0);
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_EQ(qxlink_set_word(0, 0, 0x55), 0);
    EXPECT_EQ(qxlink_debug_unlock(0, 0), 0);
    EXPECT_EQ(m_kit->boardController().debugUnlockCount(), 1);
    // The unlock's answer did not stay in the channel: the next request is answered in step.
    EXPECT_EQ(qxlink_ping(0, 0), 0);
}

TEST_F(KitCommands, BootSendsThePathAndReadsItsResult)
{
    start({QString(), QString(), QString(), QStringLiteral("\\fw\\app.bin = size:64\n")});
    ASSERT_EQ(qxlink_boot(0, 0, "\\fw\\app.bin"), 0);
    EXPECT_EQ(m_kit->boardController().lastBootPath(), QStringLiteral("\\fw\\app.bin"));
    EXPECT_GE(qxlink_boot_result(0, 0), 0);
}

TEST_F(KitCommands, KitResetTakesTheKitAwayAndTheWaitIsBounded)
{
    start();
    EXPECT_EQ(qxlink_wait_for_kit(0, 0), 0);
    // With the kit present the wait still takes 100 ms, all of it on the simulated clock.
    EXPECT_EQ(m_clock->elapsedMs(), 100);
    EXPECT_EQ(qxlink_kit_reset(0, 0), 0);
    // The probe went off USB with the kit: nothing answers the pings until it is opened again.
    EXPECT_EQ(qxlink_wait_for_kit(0, 0), 6);
    // The second wait gives up with 6 after another 30000 simulated milliseconds, which brings the
    // clock to 30100 without the test itself waiting that long.
    EXPECT_EQ(m_clock->elapsedMs(), 100 + 300 * 100);
}

TEST_F(KitCommands, BoardInfoOfTheKit)
{
    start({QStringLiteral("max_message_size = none\ndebug_mode = 0x81\nvariant = none\nboard_revision = 0x21")});
    // The fill 0x1111 marks words that were not stored.
    BoardInfoBuffers buffers(0x1111, 0);
    uint16_t *const words = buffers.words;
    const uint32_t &serial = buffers.serial;
    const QxlinkBoardInfoDestinations *const items = &buffers.destinations;
    ASSERT_EQ(qxlink_board_info(0, 0, items), 0);
    EXPECT_EQ(words[0], 0x0203);
    EXPECT_EQ(words[1], 0x2103);
    EXPECT_EQ(words[2], 17);
    EXPECT_EQ(words[3], 0x1204);
    // Still the fill: nothing was stored here, and the command leaves such a destination as it was
    // instead of clearing it.
    EXPECT_EQ(words[6], 0x1111);
    EXPECT_EQ(words[7], 0x4121);
    EXPECT_EQ(words[8], 0x81);
    // This is not the fill, so 0xFFFF was stored here.
    EXPECT_EQ(words[9], 0xFFFF);
    EXPECT_EQ(words[10], 0x21);
    EXPECT_EQ(serial, 4711u);
}

TEST_F(KitCommands, AddressModeInTheProbesConfigurationMemory)
{
    start();
    EXPECT_EQ(kit_read_address_mode(), 0);
    EXPECT_EQ(kit_write_address_mode(4), 0);
    // Mode 4 is not kept as the number 4: the first two bytes become 00 01, while mode 3 below
    // becomes 03 00. Going from 4 to 3 must therefore clear the second byte as well as set the
    // first.
    EXPECT_EQ(m_kit->probeConfigMemory(0).left(2), QByteArray::fromHex("0001"));
    EXPECT_EQ(kit_read_address_mode(), 4);
    EXPECT_EQ(kit_write_address_mode(3), 0);
    EXPECT_EQ(m_kit->probeConfigMemory(0).left(2), QByteArray::fromHex("0300"));
    EXPECT_EQ(kit_read_address_mode(), 3);
}

TEST_F(KitCommands, AddressModeFailures)
{
    // The second argument of start() holds the faults of the probe, the first the settings of the
    // board controller.
    start({QString(), QStringLiteral("config_read_fails = yes\nconfig_write_fails = yes")});
    EXPECT_EQ(kit_read_address_mode(), -1);
    EXPECT_NE(kit_write_address_mode(1), 0);
}

TEST_F(KitCommands, ShortFileWriteStopsTheBuffer)
{
    start({QString(), QStringLiteral("short_file_write = 10")});
    const QByteArray data = pattern(1000);
    // The first request stores fewer bytes than it was sent. The command stops there and answers
    // with the 440 bytes that arrived, not with -1, and the rest of the 1000 is not sent.
    EXPECT_EQ(qxlink_write_buffer(0, 0, data.constData(), 1000, "\\S.BIN", 500), 440);
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 1);
}

// One injected fault on one message type, the command's answer, and whether the channel is
// still in step afterwards (the same command, asked again, succeeds).
struct FaultCase
{
    const char *name;
    const char *fault;
    int statResult;
    bool inStepAfterwards;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class KitFaults : public SimKitTest, public testing::WithParamInterface<FaultCase>
{};

TEST_P(KitFaults, StatFailsAndTheChannelStaysInStep)
{
    start({QString(), QString::fromLatin1(GetParam().fault), QString(), QStringLiteral("\\d = dir\n")});
    uint8_t attribute = 0;
    // The commands may print when they fail; the text is thrown away. Only EXPECTs stand before
    // the matching GetCapturedStdout(), because an ASSERT would leave early with the capture still
    // active, and googletest allows just one at a time.
    CaptureStdout();
    EXPECT_EQ(qxlink_stat(0, 0, "\\d", &attribute), GetParam().statResult);
    // A fault marked *1 is used up by the first stat, so this one meets a healthy kit and can fail
    // only over what the first left in the channel. The short write has no such count and is still
    // in force, which is why its row expects false.
    const bool inStep = qxlink_stat(0, 0, "\\d", &attribute) == 0;
    GetCapturedStdout();
    EXPECT_EQ(inStep, GetParam().inStepAfterwards);
}

INSTANTIATE_TEST_SUITE_P(Table, KitFaults,
                         testing::Values(FaultCase{"nack", "nack = 0x0105*1", -1, true},
                                         FaultCase{"noReply", "no_reply = 0x0105*1", -1, true},
                                         FaultCase{"wrongAck", "wrong_ack = 0x0105*1", -1, true},
                                         FaultCase{"notAck", "not_ack = 0x0105*1", -1, true},
                                         FaultCase{"noItems", "no_items = 0x0105*1", -1, true},
                                         FaultCase{"duplicateItem", "duplicate_item = 0x0105*1", -1, true},
                                         FaultCase{"oversizedItem", "oversized_item = 0x0105*1", -1, true},
                                         FaultCase{"truncatedReply", "truncate_reply = 0x0105*1", -1, true},
                                         FaultCase{"shortWrite", "com_write_short = yes", -1, false},
                                         // A bad header cannot be told from its payload: the channel stays out of step.
                                         FaultCase{"badChecksum", "bad_checksum = 0x0105*1", -1, false},
                                         FaultCase{"badStart", "bad_start = 0x0105*1", -1, false}),
                         [](const testing::TestParamInfo<FaultCase> &paramInfo) {
                             // The name becomes part of the test name, where googletest accepts
                             // only letters, digits and underscores, and it must be unique in the
                             // table.
                             return std::string(paramInfo.param.name);
                         });

// The four numbers are the expected answers in the order the test calls the commands. The commands
// do not share one failure code, so each has a column of its own.
struct CommandFault
{
    const char *name;
    const char *fault;
    int boardInfo;
    int debugMode;
    int mode;
    // The number of bytes written, 3 for "abc", or -1 on failure.
    int writeFile;
};

void PrintTo(const CommandFault &c, std::ostream *os) { *os << c.name; }

class CommandFaults : public SimKitTest, public testing::WithParamInterface<CommandFault>
{};

// The faults here carry no count and last for the whole test. The four commands share one channel,
// so a later answer also depends on the earlier failures having left nothing behind: in the nack
// row the mode is still 4 after two refused requests.
TEST_P(CommandFaults, EachCommandAnswersWithItsCode)
{
    start({QString(), QString::fromLatin1(GetParam().fault)});
    BoardInfoBuffers buffers;
    const QxlinkBoardInfoDestinations *const items = &buffers.destinations;
    CaptureStdout();
    EXPECT_EQ(qxlink_board_info(0, 0, items), GetParam().boardInfo);
    EXPECT_EQ(qxlink_set_debug_mode(0, 0, 1), GetParam().debugMode);
    EXPECT_EQ(qxlink_get_mode(0, 0), GetParam().mode);
    EXPECT_EQ(qxlink_write_file(0, 0, "\\W.BIN", true, 0, "abc", 3), GetParam().writeFile);
    GetCapturedStdout();
}

// The nack and noItems rows leave 0x0011 alone, and the mode is 4 there as on a healthy kit. Where
// 0x0011 is hit the mode answer is 1, and a request that could not be sent whole gives 5. Setting
// the debug mode likewise tells a bad or absent answer, 1, from a failed send, -1.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandFaults,
    testing::Values(CommandFault{"none", "", 0, 0, 4, 3},
                    CommandFault{"nack", "nack = 0x0107, 0x0303, 0x0100", -1, 1, 4, -1},
                    CommandFault{"silent", "no_reply = 0x0107, 0x0303, 0x0011, 0x0100", -1, 1, 1, -1},
                    CommandFault{"noItems", "no_items = 0x0107, 0x0100", -1, 0, 4, -1},
                    CommandFault{"notAck", "not_ack = 0x0107, 0x0303, 0x0011, 0x0100", -1, 1, 1, -1},
                    CommandFault{"shortWrite", "com_write_short = yes", -1, -1, 5, -1}),
    [](const testing::TestParamInfo<CommandFault> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
