/*
 * Sends framed requests to a simulated kit over its probe channel and checks the answers of its
 * board controller. Most tests build a kit from the base scenario plus a few overriding lines with
 * open(), which has to come first because the kit does not exist before it. Requests then go out
 * through send() or as raw bytes, and the parsed reply is compared with the scenario, the kit's
 * file system or its counters. Restarts depend on a simulated clock that the test moves on by
 * hand. The table near the end damages one reply in different ways and looks at the raw bytes.
 */
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"
#include "tests/commander/simkit/kitframes.h"

#include <gtest/gtest.h>

namespace {

using kitframes::exchange;
using kitframes::Item;
using kitframes::readU16;
using kitframes::readU32;
using kitframes::Reply;
using kitframes::u16;
using kitframes::u32;

// Many expected values below come from here: the files hold 2048 + 10 bytes, "waiting bytes" is 13
// bytes long and a restart takes 1500 ms. Text added by open() may name a section or key again,
// and the later value wins. The line break before the closing delimiter keeps that added text on
// lines of its own.
const char *const BaseScenario = R"(
[probe]
serial = 158000123
attached = kit
[kit]
hardware_version = 0x0203
firmware_version = 0x2103
firmware_build = 17
fpga_version = 0x1204
item4 = 4
item5 = 5
max_message_size = 1024
board_id = 0x4121
debug_mode = 0
variant = none
board_revision = 0x21
board_serial = 4711
word = 0x12345678
restart_ms = 1500
aux = waiting bytes
[files]
\appl = dir
\appl\main.bin = size:2048
\FLASH = dir
\FLASH\demo.bin = text:demo image
\FLASH\empty = dir
)";

Item path(quint8 tag, const QByteArray &text) { return Item{tag, text}; }

class BoardControllerTest : public ::testing::Test
{
protected:
    // Builds a new kit and clock and opens the probe. A second call in the same test starts again
    // from the scenario, so files and modes changed before it are gone. The assertions in here
    // leave only this helper, not the test that called it. openEx() returns null for success and
    // an error text otherwise.
    void open(const QString &extra = QString())
    {
        simkit::Scenario scenario;
        QString error;
        ASSERT_TRUE(simkit::Scenario::fromText(QLatin1String(BaseScenario) + extra, &scenario, &error))
            << error.toStdString();
        m_clock = std::make_shared<commander::SimulatedClock>();
        m_kit = std::make_unique<simkit::SimKit>(scenario, m_clock);
        ASSERT_EQ(m_kit->selectUsb(0), 0);
        ASSERT_EQ(m_kit->openEx(nullptr, nullptr), nullptr);
    }

    Reply send(quint16 type, const QVector<Item> &items = {}) { return exchange(*m_kit, type, items); }

    // Sends one chunk of a file. Tag 0 marks the first chunk with 0xDE and later ones with 0, tag
    // 1 is the offset, tag 2 the path and tag 3 the data. The kit answers in tag 4 how many bytes
    // of this chunk it stored.
    Reply writeFile(const QByteArray &file, bool first, quint32 offset, const QByteArray &data)
    {
        return send(0x0100, {Item{0, QByteArray(1, first ? '\xde' : '\0')}, Item{1, u32(offset)}, path(2, file),
                             Item{3, data}});
    }

    // Asks for the entries by index, from 0 up, until an ack without items marks the end. An entry
    // becomes name, "/" for a folder, then ":" and the size, such as "demo.bin:10" or "empty/:0".
    // The refusal marker keeps a bad path apart from an empty folder, and the limit of 100 ends
    // the loop if the closing ack does not come.
    QStringList listing(const QByteArray &folder)
    {
        QStringList names;
        for (quint16 index = 0; index < 100; ++index) {
            const Reply reply = send(0x0103, {path(0, folder), Item{4, u16(index)}});
            if (!reply.isAck())
                return {QStringLiteral("<refused>")};
            if (reply.items.isEmpty())
                return names;
            // Items missing from the reply become empty or 0, so a faulty entry shows up as a
            // wrong string in the comparison.
            const QByteArray attribute = reply.item(1).value_or(QByteArray());
            names << QString::fromLatin1(reply.item(3).value_or(QByteArray())) +
                         (attribute == QByteArray(1, '\x10') ? QStringLiteral("/") : QString()) +
                         QStringLiteral(":%1").arg(readU32(reply.item(2).value_or(u32(0))));
        }
        return names;
    }

    // The reference belongs to the current kit, so ask again after another open().
    simkit::KitFileSystem &files() { return m_kit->boardController().files(); }

    std::shared_ptr<commander::SimulatedClock> m_clock;
    std::unique_ptr<simkit::SimKit> m_kit;
};

TEST_F(BoardControllerTest, ModeQueryAcksInTheBootMonitorOnly)
{
    open();
    Reply reply = send(0x0011);
    EXPECT_TRUE(reply.isNack());
    EXPECT_EQ(reply.acknowledged, 0x0011);
    // This replaces the kit, so the second query meets a controller that started in the boot
    // monitor.
    open(QStringLiteral("[kit]\nmode = bootmonitor\n"));
    reply = send(0x0011);
    EXPECT_TRUE(reply.isAck());
    EXPECT_EQ(reply.acknowledged, 0x0011);
}

TEST_F(BoardControllerTest, PingIsAcknowledged)
{
    open();
    const Reply reply = send(0x0012);
    EXPECT_TRUE(reply.isAck());
    EXPECT_EQ(reply.acknowledged, 0x0012);
    EXPECT_TRUE(reply.items.isEmpty());
}

TEST_F(BoardControllerTest, BoardInfoSendsTheConfiguredItems)
{
    open();
    const Reply reply = send(0x0107);
    ASSERT_TRUE(reply.isAck());
    // The index is the item's tag. The entry at 9 only holds the place of the variant, which the
    // scenario sets to none, and is not compared.
    const quint16 expected[] = {0x0203, 0x2103, 17, 0x1204, 4, 5, 1024, 0x4121, 0, 0xFFFF, 0x21};
    for (quint8 tag = 0; tag <= 10; ++tag) {
        const auto item = reply.item(tag);
        if (tag == 9) {
            EXPECT_FALSE(item) << "variant is not sent";
            continue;
        }
        ASSERT_TRUE(item) << int(tag);
        ASSERT_EQ(item->size(), 2) << int(tag);
        EXPECT_EQ(readU16(*item), expected[tag]) << int(tag);
    }
    // The serial number is the one item of four bytes; tags 0 to 10 carry two.
    ASSERT_TRUE(reply.item(11));
    ASSERT_EQ(reply.item(11)->size(), 4);
    EXPECT_EQ(readU32(*reply.item(11)), 4711u);
}

TEST_F(BoardControllerTest, BoardInfoLeavesOutItemsMarkedNone)
{
    open(QStringLiteral("[kit]\nmax_message_size = none\nboard_id = none\ndebug_mode = none\nboard_revision = "
                        "none\nboard_serial = none\nvariant = 2\n"));
    const Reply reply = send(0x0107);
    ASSERT_TRUE(reply.isAck());
    // Tags 0 to 11 make twelve items. Leaving out 6, 7, 8, 10 and 11 gives seven, and the variant,
    // now set, is among them.
    EXPECT_EQ(reply.items.size(), 7);
    EXPECT_EQ(readU16(reply.item(9).value()), 2);
}

TEST_F(BoardControllerTest, FileWriteCreatesAppendsAndAnswersTheCount)
{
    open();
    Reply reply = writeFile("\\FLASH\\new.bin", true, 0, "hello ");
    ASSERT_TRUE(reply.isAck());
    EXPECT_EQ(readU32(reply.item(4).value()), 6u);
    // The offset 6 is the length of "hello ", so the chunk goes right at the end. The answer
    // counts this chunk alone: 5, not 11.
    reply = writeFile("\\FLASH\\new.bin", false, 6, "world");
    EXPECT_EQ(readU32(reply.item(4).value()), 5u);
    EXPECT_EQ(files().find(QStringLiteral("\\FLASH\\new.bin"))->data, QByteArray("hello world"));

    // A first chunk starts the file again; an empty first chunk leaves an empty file.
    writeFile("\\FLASH\\new.bin", true, 0, "");
    EXPECT_TRUE(files().find(QStringLiteral("\\FLASH\\new.bin"))->data.isEmpty());
    // A path without a leading backslash starts at the root, so the file is found again as
    // "\boot.set".
    reply = writeFile("boot.set", true, 0, "");
    ASSERT_TRUE(reply.isAck());
    EXPECT_EQ(readU32(reply.item(4).value()), 0u);
    EXPECT_TRUE(files().exists(QStringLiteral("\\boot.set")));
}

TEST_F(BoardControllerTest, FileWriteRefusals)
{
    open();
    EXPECT_TRUE(writeFile("\\missing\\x.bin", true, 0, "x").isNack());
    EXPECT_TRUE(writeFile("\\FLASH\\absent.bin", false, 0, "x").isNack());         // not first chunk, no file
    EXPECT_TRUE(writeFile("\\FLASH", true, 0, "x").isNack());                      // a folder
    EXPECT_TRUE(writeFile("\\FLASH\\demo.bin", false, 100, "x").isNack());         // beyond the end
    EXPECT_TRUE(send(0x0100, {path(2, "\\FLASH\\a.bin"), Item{3, "x"}}).isNack()); // items missing
    // The message has 541 bytes, well below the maximum of 1024, and the root folder exists, so it
    // is the length of the path that is refused.
    EXPECT_TRUE(writeFile(QByteArray(513, 'a'), true, 0, "x").isNack());
}

TEST_F(BoardControllerTest, FileWriteStopsAtTheCapacity)
{
    open(QStringLiteral("[kit]\nfs_capacity = 2100\n")); // 2048 + 10 bytes already stored
    // Of the 100 bytes only 2100 - 2058 = 42 fit. The kit still sends an ack, so a sender learns
    // of the full file system only by comparing the count with what it sent.
    const Reply reply = writeFile("\\FLASH\\big.bin", true, 0, QByteArray(100, 'x'));
    ASSERT_TRUE(reply.isAck());
    EXPECT_EQ(readU32(reply.item(4).value()), 42u);
}

TEST_F(BoardControllerTest, ShortFileWriteFault)
{
    open(QStringLiteral("[faults]\nshort_file_write = 3\n"));
    // The fault takes 3 from the count: ten bytes are sent and 7 are reported.
    const Reply reply = writeFile("\\FLASH\\a.bin", true, 0, "0123456789");
    EXPECT_EQ(readU32(reply.item(4).value()), 7u);
}

TEST_F(BoardControllerTest, MessagesAboveTheMaximumSizeAreRefused)
{
    open(QStringLiteral("[kit]\nmax_message_size = 500\n"));
    // Header 10, first-chunk item 4, offset item 7, path item 3 + 12, data item 3 + data.
    EXPECT_TRUE(writeFile("\\FLASH\\a.bin", true, 0, QByteArray(461, 'x')).isAck());
    // With 461 data bytes the message has 10 + 4 + 7 + 15 + 464 = 500 bytes, exactly the limit.
    // One byte more makes 501.
    EXPECT_TRUE(writeFile("\\FLASH\\a.bin", true, 0, QByteArray(462, 'x')).isNack());
}

// The steps build on each other: "sub" has to exist for the attribute query and be empty for its
// removal, and demo.bin has to stay until the folder checks are done. 0x0102 creates a folder,
// 0x0105 reads attributes, 0x0104 removes a folder and 0x0101 deletes a file.
TEST_F(BoardControllerTest, FoldersAndFiles)
{
    open();
    EXPECT_TRUE(send(0x0102, {path(0, "\\FLASH\\sub")}).isAck());
    EXPECT_TRUE(send(0x0102, {path(0, "\\FLASH\\sub")}).isNack()); // exists
    EXPECT_TRUE(send(0x0102, {path(0, "\\no\\sub")}).isNack());    // parent missing
    EXPECT_TRUE(send(0x0102, {path(0, "top")}).isAck());           // first level without backslash

    Reply stat = send(0x0105, {path(0, "\\flash\\SUB")}); // names compare without case
    ASSERT_TRUE(stat.isAck());
    EXPECT_EQ(stat.item(1).value(), QByteArray(1, '\x10'));
    stat = send(0x0105, {path(0, "\\FLASH\\demo.bin")});
    ASSERT_TRUE(stat.isAck());
    // Only the folder bit matters here; a file may have other attribute bits set.
    EXPECT_FALSE(quint8(stat.item(1).value().at(0)) & 0x10);
    EXPECT_TRUE(send(0x0105, {path(0, "\\FLASH\\nothing")}).isNack());
    EXPECT_TRUE(send(0x0105, {path(0, "")}).isAck()); // the root

    EXPECT_TRUE(send(0x0104, {path(0, "\\FLASH")}).isNack());           // not empty
    EXPECT_TRUE(send(0x0104, {path(0, "\\FLASH\\demo.bin")}).isNack()); // a file
    EXPECT_TRUE(send(0x0104, {path(0, "\\FLASH\\sub")}).isAck());
    EXPECT_TRUE(send(0x0104, {path(0, "")}).isNack()); // never the root

    EXPECT_TRUE(send(0x0101, {path(0, "\\FLASH")}).isNack()); // a folder
    EXPECT_TRUE(send(0x0101, {path(0, "\\FLASH\\demo.bin")}).isAck());
    EXPECT_TRUE(send(0x0101, {path(0, "\\FLASH\\demo.bin")}).isNack());
    // The target of this path exists, so the refusal comes from the ".." in it and not from a
    // missing file.
    EXPECT_TRUE(send(0x0101, {path(0, "\\FLASH\\..\\appl\\main.bin")}).isNack());
}

TEST_F(BoardControllerTest, ListingGivesEntriesInOrderThenAnEmptyAck)
{
    open();
    // The entries come in the order of the scenario, not sorted, and folders report size 0.
    EXPECT_EQ(listing(""), QStringList({"appl/:0", "FLASH/:0"}));
    EXPECT_EQ(listing("FLASH"), QStringList({"demo.bin:10", "empty/:0"}));
    EXPECT_EQ(listing("\\FLASH\\empty"), QStringList());
    EXPECT_EQ(listing("\\nothing"), QStringList({"<refused>"}));
    EXPECT_EQ(listing("\\FLASH\\demo.bin"), QStringList({"<refused>"}));
}

TEST_F(BoardControllerTest, ListingWithDotEntries)
{
    open(QStringLiteral("[kit]\ndot_entries = yes\n"));
    // The root has no dot entries even with the setting on; folders below it get both, marked as
    // folders.
    EXPECT_EQ(listing(""), QStringList({"appl/:0", "FLASH/:0"}));
    EXPECT_EQ(listing("\\FLASH\\empty"), QStringList({"./:0", "../:0"}));
}

TEST_F(BoardControllerTest, BootAnswersWhetherTheImageExists)
{
    open();
    ASSERT_TRUE(writeFile("boot.bin", true, 0, "image").isAck());
    // Both requests are acknowledged. Whether the image was found is in tag 1, 0 for yes and
    // anything else for no, so the ack alone proves nothing.
    Reply reply = send(0x0013, {path(0, "boot.bin")});
    ASSERT_TRUE(reply.isAck());
    EXPECT_EQ(readU32(reply.item(1).value()), 0u);
    EXPECT_EQ(m_kit->boardController().lastBootImage(), QByteArray("image"));
    reply = send(0x0013, {path(0, "nothing.bin")});
    ASSERT_TRUE(reply.isAck());
    EXPECT_NE(readU32(reply.item(1).value()), 0u);
}

TEST_F(BoardControllerTest, DebugModesWordAndUnlock)
{
    open();
    // The modes 0 to 3 are accepted alone or together with bit 0x80. The new mode is read back as
    // tag 8 of the board info. 4 and 0x84 fall outside the range.
    for (quint16 mode : {0, 1, 2, 3, 0x80, 0x83}) {
        EXPECT_TRUE(send(0x0303, {Item{0, u16(mode)}}).isAck()) << mode;
        EXPECT_EQ(readU16(send(0x0107).item(8).value()), mode);
    }
    EXPECT_TRUE(send(0x0303, {Item{0, u16(4)}}).isNack());
    EXPECT_TRUE(send(0x0303, {Item{0, u16(0x84)}}).isNack());
    EXPECT_TRUE(send(0x0303).isNack());

    Reply word = send(0x0304);
    ASSERT_TRUE(word.isAck());
    EXPECT_EQ(readU32(word.item(0).value()), 0x12345678u);
    // Sixteen bits are written but 32 are read back. The write replaces the whole word: the upper
    // half of 0x12345678 does not survive.
    EXPECT_TRUE(send(0x0305, {Item{0, u16(0xBEEF)}}).isAck());
    EXPECT_EQ(readU32(send(0x0304).item(0).value()), 0xBEEFu);

    const Reply unlock = send(0x0301);
    EXPECT_TRUE(unlock.isAck());
    EXPECT_EQ(unlock.acknowledged, 0x0301);
    EXPECT_EQ(m_kit->boardController().debugUnlockCount(), 1);
}

TEST_F(BoardControllerTest, UnknownTypesAreRefused)
{
    open();
    // An unknown type still gets a reply that names it, so the sender need not wait for a timeout.
    const Reply reply = send(0x0777);
    EXPECT_TRUE(reply.isNack());
    EXPECT_EQ(reply.acknowledged, 0x0777);
}

TEST_F(BoardControllerTest, AMessageInSeveralWritesIsAnsweredWhenComplete)
{
    open();
    const QByteArray message = kitframes::request(0x0012);
    // Four bytes are less than the 10-byte header, so the controller has to keep them until the
    // rest arrives.
    m_kit->emuComWrite(jlink::KitChannel, 4, message.constData());
    EXPECT_TRUE(kitframes::readAll(*m_kit).isEmpty());
    m_kit->emuComWrite(jlink::KitChannel, quint32(message.size() - 4), message.constData() + 4);
    EXPECT_TRUE(kitframes::parse(kitframes::readAll(*m_kit)).isAck());
}

TEST_F(BoardControllerTest, ABadRequestHeaderIsDroppedAndTheNextMessageAnswered)
{
    open();
    QByteArray bad = kitframes::request(0x0012);
    // Byte 9 holds the sum of the nine bytes before it, so adding 1 makes the header invalid. The
    // controller must discard the whole header; bytes left over would shift the ping that follows.
    bad[9] = char(bad.at(9) + 1);
    m_kit->emuComWrite(jlink::KitChannel, quint32(bad.size()), bad.constData());
    EXPECT_TRUE(kitframes::readAll(*m_kit).isEmpty());
    EXPECT_TRUE(send(0x0012).isAck());
}

TEST_F(BoardControllerTest, AuxiliaryChannelIsReadOnce)
{
    open();
    char buffer[2048];
    EXPECT_EQ(m_kit->emuComRead(jlink::AuxiliaryChannel, sizeof buffer, buffer), 13);
    EXPECT_EQ(QByteArray(buffer, 13), QByteArray("waiting bytes"));
    // The first read took all 13 bytes. An empty channel gives 0, which is not an error.
    EXPECT_EQ(m_kit->emuComRead(jlink::AuxiliaryChannel, sizeof buffer, buffer), 0);
}

TEST_F(BoardControllerTest, KitResetRestartsTheControllerAndReEnumerates)
{
    open();
    // An empty file is enough, since its presence alone decides where the next restart goes.
    ASSERT_TRUE(writeFile("\\boot.set", true, 0, "").isAck());
    const QByteArray reset = kitframes::request(0x0010);
    // The reset message counts as fully written although the probe disappears while handling it.
    EXPECT_EQ(m_kit->emuComWrite(jlink::KitChannel, quint32(reset.size()), reset.constData()), reset.size());
    // No answer; the probe is gone and the connection with it.
    EXPECT_FALSE(m_kit->isOpen());
    jlink::EmuConnectInfo infos[4];
    EXPECT_EQ(m_kit->emuGetList(jlink::HostInterfaceUsb, infos, 4), 0);
    char byte;
    // With the connection gone the read gives a negative value, unlike the 0 of an open but empty
    // channel.
    EXPECT_LT(m_kit->emuComRead(jlink::KitChannel, 1, &byte), 0);
    EXPECT_NE(m_kit->openEx(nullptr, nullptr), nullptr);

    // The restart takes 1500 ms: the probe is still missing after 1499 and listed again 1 ms
    // later. It has to be opened again before the next request.
    m_clock->advance(1499);
    EXPECT_EQ(m_kit->emuGetList(jlink::HostInterfaceUsb, infos, 4), 0);
    m_clock->advance(1);
    EXPECT_EQ(m_kit->emuGetList(jlink::HostInterfaceUsb, infos, 4), 1);
    ASSERT_EQ(m_kit->openEx(nullptr, nullptr), nullptr);
    // "\boot.set" sent it into the boot monitor, which takes the file away.
    EXPECT_TRUE(send(0x0011).isAck());
    EXPECT_FALSE(files().exists(QStringLiteral("\\boot.set")));

    // The next reset goes back to the application.
    m_kit->emuComWrite(jlink::KitChannel, quint32(reset.size()), reset.constData());
    // "\boot.set" was removed by the first restart, so nothing holds the controller in the boot
    // monitor this time.
    m_clock->advance(1500);
    ASSERT_EQ(m_kit->openEx(nullptr, nullptr), nullptr);
    EXPECT_TRUE(send(0x0011).isNack());
}

TEST_F(BoardControllerTest, KitListedAgainAfterARestartCanFailToOpen)
{
    open(QStringLiteral("[faults]\nopen_fails_after_restart = yes\n"));
    const QByteArray reset = kitframes::request(0x0010);
    m_kit->emuComWrite(jlink::KitChannel, quint32(reset.size()), reset.constData());
    m_clock->advance(1500);
    jlink::EmuConnectInfo infos[4];
    // The probe is back in the list, so a caller waiting for the kit cannot take the listing as
    // proof that it will open.
    EXPECT_EQ(m_kit->emuGetList(jlink::HostInterfaceUsb, infos, 4), 1);
    EXPECT_NE(m_kit->openEx(nullptr, nullptr), nullptr);
    EXPECT_FALSE(m_kit->isOpen());
}

TEST_F(BoardControllerTest, KitChannelNeedsAKitBehindTheOpenProbe)
{
    simkit::Scenario scenario;
    QString error;
    ASSERT_TRUE(
        simkit::Scenario::fromText(QStringLiteral("[probe]\nserial = 1\nattached = target\n"), &scenario, &error));
    simkit::SimKit kit(scenario, std::make_shared<commander::SimulatedClock>());
    const QByteArray ping = kitframes::request(0x0012);
    // Two causes give the same negative result: first the probe is not open, then it is open but
    // has a target instead of a kit behind it.
    EXPECT_LT(kit.emuComWrite(jlink::KitChannel, quint32(ping.size()), ping.constData()), 0); // not open
    ASSERT_EQ(kit.openEx(nullptr, nullptr), nullptr);
    EXPECT_LT(kit.emuComWrite(jlink::KitChannel, quint32(ping.size()), ping.constData()), 0);
}

// --- injected faults ------------------------------------------------------------------------------

struct FaultCase
{
    // The key of the fault in the scenario's [faults] section.
    const char *key;
    // Gets the damaged reply. It works on the raw bytes where the damage keeps them from being
    // parsed as a message.
    std::function<void(const Reply &)> check;
};

// GoogleTest prints the parameter of a failed case with this, so the key appears instead of the
// bytes of the struct.
std::ostream &operator<<(std::ostream &out, const FaultCase &c) { return out << c.key; }

class ReplyFault : public BoardControllerTest, public ::testing::WithParamInterface<FaultCase>
{};

TEST_P(ReplyFault, ShapesTheReplyOnce)
{
    // "0x0107*1" limits the fault to one request of type 0x0107. The ping sent first neither
    // suffers from it nor uses it up.
    open(QStringLiteral("[faults]\n%1 = 0x0107*1\n").arg(QLatin1String(GetParam().key)));
    EXPECT_TRUE(send(0x0012).isAck()) << "other types are not touched";
    const QByteArray message = kitframes::request(0x0107);
    m_kit->emuComWrite(jlink::KitChannel, quint32(message.size()), message.constData());
    GetParam().check(kitframes::parse(kitframes::readAll(*m_kit)));
    // Only the first board-info request was hit.
    const Reply second = send(0x0107);
    EXPECT_TRUE(second.isAck());
    // Twelve tags less the variant, which the base scenario leaves out.
    EXPECT_EQ(second.items.size(), 11);
}

// A reply has a 10-byte header, with the length of what follows at byte 7 and the checksum at byte
// 9. Then come two bytes for the acknowledged type, and the items: a tag of one byte, a length of
// two and the data.
INSTANTIATE_TEST_SUITE_P(Faults, ReplyFault,
                         ::testing::Values(FaultCase{"nack",
                                                     [](const Reply &r) {
                                                         EXPECT_TRUE(r.isNack());
                                                         EXPECT_EQ(r.acknowledged, 0x0107);
                                                     }},
                                           FaultCase{"no_reply", [](const Reply &r) { EXPECT_TRUE(r.raw.isEmpty()); }},
                                           FaultCase{"bad_start",
                                                     [](const Reply &r) {
                                                         ASSERT_GE(r.raw.size(), 10);
                                                         // The start byte is wrong but the sum over the
                                                         // header matches it, so a receiver that checks only
                                                         // the sum would accept this reply.
                                                         EXPECT_EQ(r.raw.at(0), 0);
                                                         quint8 sum = 0;
                                                         for (int i = 0; i < 9; ++i)
                                                             sum = quint8(sum + quint8(r.raw.at(i)));
                                                         EXPECT_EQ(quint8(r.raw.at(9)), sum)
                                                             << "the checksum itself is right";
                                                     }},
                                           FaultCase{"bad_checksum",
                                                     [](const Reply &r) {
                                                         EXPECT_FALSE(r.complete);
                                                         ASSERT_GE(r.raw.size(), 10);
                                                         // The start byte is intact, which leaves the
                                                         // checksum as the only sign of damage in this check.
                                                         EXPECT_EQ(r.raw.at(0), 1);
                                                     }},
                                           FaultCase{"partial_header",
                                                     [](const Reply &r) { EXPECT_EQ(r.raw.size(), 5); }},
                                           FaultCase{"wrong_ack",
                                                     [](const Reply &r) {
                                                         EXPECT_TRUE(r.isAck());
                                                         // The reply is a proper ack, but for another
                                                         // request. A receiver notices only if it compares
                                                         // the acknowledged type.
                                                         EXPECT_NE(r.acknowledged, 0x0107);
                                                     }},
                                           FaultCase{"not_ack", [](const Reply &r) { EXPECT_EQ(r.type, 0x0099); }},
                                           FaultCase{"no_items",
                                                     [](const Reply &r) {
                                                         EXPECT_TRUE(r.isAck());
                                                         EXPECT_TRUE(r.items.isEmpty());
                                                     }},
                                           FaultCase{"duplicate_item",
                                                     [](const Reply &r) {
                                                         ASSERT_TRUE(r.isAck());
                                                         ASSERT_GE(r.items.size(), 2);
                                                         EXPECT_EQ(r.items.at(0).tag, r.items.at(1).tag);
                                                     }},
                                           FaultCase{"oversized_item",
                                                     [](const Reply &r) {
                                                         EXPECT_FALSE(r.complete);
                                                         ASSERT_GE(r.raw.size(), 15);
                                                         // The first item's length is at byte 13 and its data
                                                         // starts at 15. The length claims more bytes than
                                                         // the reply has left, so a reader must check it
                                                         // before copying.
                                                         EXPECT_GT(readU16(r.raw, 13), r.raw.size() - 15);
                                                     }},
                                           FaultCase{"truncate_reply", [](const Reply &r) {
                                                         ASSERT_GE(r.raw.size(), 10);
                                                         // The header still announces the full length while
                                                         // the last byte is missing: a length of 20 would
                                                         // come with 29 bytes instead of 30.
                                                         EXPECT_EQ(r.raw.size(), 10 + readU16(r.raw, 7) - 1);
                                                     }}));

TEST_F(BoardControllerTest, ShortChannelWriteFault)
{
    open(QStringLiteral("[faults]\ncom_write_short = yes\n"));
    const QByteArray ping = kitframes::request(0x0012);
    // The write reports 9 of 10 bytes, and since the message stays incomplete no answer follows.
    EXPECT_EQ(m_kit->emuComWrite(jlink::KitChannel, quint32(ping.size()), ping.constData()), ping.size() - 1);
    EXPECT_TRUE(kitframes::readAll(*m_kit).isEmpty());
}

TEST_F(BoardControllerTest, ReadsTakeAtMostWhatIsAsked)
{
    open();
    const QByteArray ping = kitframes::request(0x0012);
    m_kit->emuComWrite(jlink::KitChannel, quint32(ping.size()), ping.constData());
    char buffer[16];
    // The ack of a ping has 12 bytes, the header and the acknowledged type. What a short read
    // leaves behind stays for the next one: 10, then 2, then 0.
    EXPECT_EQ(m_kit->emuComRead(jlink::KitChannel, 10, buffer), 10);
    EXPECT_EQ(m_kit->emuComRead(jlink::KitChannel, 16, buffer), 2);
    EXPECT_EQ(m_kit->emuComRead(jlink::KitChannel, 16, buffer), 0);
}

} // namespace
