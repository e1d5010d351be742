/*
 * Checks that scenario text turns into the right settings, or is refused with exactly the expected
 * message. Input given as bytes passes through decodeText() and then fromText(); input given as a
 * QString enters at fromText(). Two tables, BadScenario and FilesBound, each feed one test body,
 * so a further case is usually just a further row. The file system tests hold the limits of the
 * [files] section against what KitFileSystem really stores, and the last tests read the scenario
 * files that come with the program.
 */
#include "commander/clock/clock.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/kitfilesystem.h"
#include "commander/simkit/scenario.h"
#include "commander/simkit/simkit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::string_literals;

TEST(Scenario, ReadsTheBasicScenarioFile)
{
    simkit::Scenario s;
    QString error;
    // ZK_SCENARIO_DIR has to be a string literal supplied by the build, because it is joined to
    // the file name at compile time.
    ASSERT_TRUE(simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/basic.ini"), &s, &error))
        << error.toStdString();
    EXPECT_EQ(s.libraryVersion, 46200);
    ASSERT_EQ(s.probes.size(), 1);
    EXPECT_EQ(s.probes.at(0).serialNumber, 158000123u);
    EXPECT_EQ(s.probes.at(0).attached, simkit::ProbeSetup::Attached::Kit);
    EXPECT_TRUE(s.probes.at(0).firmware.startsWith(QLatin1String("Vorsande UVK32")));
    EXPECT_EQ(s.kit.boardId.value(), 0x4121);
    // An optional setting that is absent stays without a value, which keeps it apart from one that
    // is zero.
    EXPECT_FALSE(s.kit.variant.has_value());
    EXPECT_EQ(s.target.family, 71);
    EXPECT_EQ(s.target.partNumber, 890);
    EXPECT_EQ(s.kit.files.size(), 4);
}

TEST(Scenario, ProbeDefaultsAndRepeats)
{
    simkit::Scenario s;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(QStringLiteral(R"(
# comment
[probe]
serial = 7
; another comment
[probe]
serial = 0x100
usb_address = 2
count = 3
[probe]
serial = 9
serial_addressing = yes
attached = target
[probe]
serial = 10
config = 03 02
)"),
                                           &s, &error))
        << error.toStdString();
    // A count of 3 makes three probes out of one section, so the four sections give 1 + 3 + 1 + 1
    // = 6. Indexes 1 to 3 belong to the second section, and the third section starts at index 4.
    ASSERT_EQ(s.probes.size(), 6);
    EXPECT_EQ(s.probes.at(0).attached, simkit::ProbeSetup::Attached::Kit); // the first probe
    // Only the first probe gets a kit without being told to; a later one has nothing attached
    // unless its section says so.
    EXPECT_EQ(s.probes.at(1).attached, simkit::ProbeSetup::Attached::None);
    EXPECT_EQ(s.probes.at(1).serialNumber, 0x100u);
    // Repeated probes count their serial numbers upwards: 0x100, 0x101, 0x102.
    EXPECT_EQ(s.probes.at(3).serialNumber, 0x102u);
    // usb_address = 2 fills the first byte and leaves the second at its unset value 0xFF.
    EXPECT_EQ(s.probes.at(3).configMemory.left(2), QByteArray("\x02\xff"));
    // The length is given because the literal begins with a NUL, at which the constructor would
    // otherwise stop and compare with nothing.
    EXPECT_EQ(s.probes.at(4).configMemory.left(2), QByteArray("\x00\x01", 2));
    EXPECT_EQ(s.probes.at(4).attached, simkit::ProbeSetup::Attached::Target);
    // The config key sets the bytes directly, in the order in which they are written.
    EXPECT_EQ(s.probes.at(5).configMemory.left(2), QByteArray("\x03\x02"));
    EXPECT_FALSE(s.probes.at(1).firmware.startsWith(QLatin1String("Vorsande UVK32")));
}

TEST(Scenario, FaultListsWithCounts)
{
    simkit::Scenario s;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(
        QStringLiteral("[faults]\nnack = 0x0107*2, 0x0012\nread_mem_fails = 0x0FE081FA\nopen_error = busy\n"), &s,
        &error))
        << error.toStdString();
    // take() uses up one occurrence per call, so the order of these lines matters: *2 allows two
    // hits and the third call must find nothing left.
    EXPECT_TRUE(s.faults.nack.take(0x0107));
    EXPECT_TRUE(s.faults.nack.take(0x0107));
    EXPECT_FALSE(s.faults.nack.take(0x0107));
    // A type without a count does not run out; five calls in a row stand for that.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(s.faults.nack.take(0x0012));
    EXPECT_FALSE(s.faults.nack.take(0x0011));
    // The address in the text, 0x0FE081FA, lies inside a word and is rounded down to that word's
    // start.
    EXPECT_EQ(s.faults.readMemFailWords, QVector<quint32>({0x0FE081F8}));
    EXPECT_EQ(s.faults.openError, QStringLiteral("busy"));
}

TEST(Scenario, TargetRevisionGoesIntoThePeripheralIds)
{
    simkit::Scenario s;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromText(QStringLiteral("[target]\nrevision_major = 3\nrevision_minor = 0x25\n"), &s,
                                           &error));
    // The major revision sits in the low six bits of the first ID, so the mask drops the two bits
    // above them.
    EXPECT_EQ(s.target.pid[0] & 0x3F, 3u);
    // The minor revision is split over two IDs, each time in the upper four bits. For 0x25, pid[3]
    // carries the 5, which is shifted down, and pid[2] carries the 2, which is already in place:
    // 0x05 | 0x20.
    EXPECT_EQ(((s.target.pid[3] >> 4) & 0x0F) | (s.target.pid[2] & 0xF0), 0x25u);
}

TEST(Scenario, DisplayControllerRegistersOfTheDisplayKit)
{
    simkit::Scenario s;
    QString error;
    ASSERT_TRUE(simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/display-kit.ini"), &s, &error))
        << error.toStdString();
    // The registers are checked after the conversion to the target's own configuration, so a value
    // lost between the scenario and the simulated target shows up here as well.
    const SimTargetConfig config = simkit::simTargetConfig(s.target);
    EXPECT_TRUE(config.hasDisplayController());
    EXPECT_EQ(config.tftControl, 0x00200002u);
    EXPECT_EQ(config.tftFrameBase, 0x1000u);
    EXPECT_EQ(config.tftStride, 32u);
    // Each half holds a dimension less one: 0xEF is 239 for 240 lines and 0x13F is 319 for 320
    // pixels.
    EXPECT_EQ(config.tftSize, 0x00EF013Fu);
    EXPECT_EQ(s.clock, simkit::Scenario::Clock::Real);
    EXPECT_EQ(s.swo.chunks.size(), 4);
}

// The scenario file's bytes (NUL bytes included) and the one line that refuses them.
struct BadCase
{
    // A std::string keeps its length, so a row may contain NUL bytes. Such a row needs the s
    // suffix on its literal; without it the text would end at the first NUL and the row would test
    // something else.
    std::string text;
    // The whole message is compared, not a part of it, so a change to the reader's wording has to
    // be made in the table too.
    std::string message;
};

// GoogleTest prints a parameter through this operator. Showing the message alone identifies the
// row and keeps control characters and a key of five million letters out of the output.
std::ostream &operator<<(std::ostream &out, const BadCase &c) { return out << c.message; }

class BadScenario : public ::testing::TestWithParam<BadCase>
{};

TEST_P(BadScenario, IsRefusedWithAMessage)
{
    simkit::Scenario s;
    QString text;
    QString error;
    // fromStdString() goes by the length of the string, so bytes after a NUL reach the decoder.
    const QByteArray bytes = QByteArray::fromStdString(GetParam().text);
    // The && stops at the first step that refuses, so the error comes from that step. A row
    // therefore need not say whether its bytes fail in decoding or in reading.
    EXPECT_FALSE(simkit::Scenario::decodeText(bytes, &text, &error) && simkit::Scenario::fromText(text, &s, &error));
    EXPECT_EQ(error, QString::fromStdString(GetParam().message));
}

// A key of `length` characters, and how a message quotes it: its first 200, then its length.
std::string longKey(int length) { return std::string(size_t(length), 'k'); }
// The length is passed as finished text because the message groups its digits, as in 5,000,000.
std::string longKeyQuoted(const char *length) { return std::string(200, 'k') + "... (" + length + " characters)"; }

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenario,
    ::testing::Values(BadCase{"serial = 1\n", "line 1: key outside a section"},
                      BadCase{"[probe\n", "line 1: bad section header"},
                      BadCase{"[probe]\nserial\n", "line 2: expected key = value"},
                      BadCase{"\n[other]\n", "line 2: unknown section [other]"},
                      // Bytes that cannot be text: the reader used to stop at a NUL without a word.
                      BadCase{"[probe]\nserial = 1\n\0[target]\nflash_kb = 64\nbogus_key = 1\n[nonsense\n"s,
                              "line 3: a NUL byte, which a scenario's text cannot hold"},
                      BadCase{"[probe]\nfirmware = J-Link \xff\n", "line 2: bytes that are not UTF-8 text"},
                      // Values of the wrong form or out of range, with their line.
                      BadCase{"[probe]\nserial = x1\n", "line 2: [probe] serial: expected a number up to 4294967295"},
                      BadCase{"[probe]\n\nserial = twelve\n",
                              "line 3: [probe] serial: expected a number up to 4294967295"},
                      BadCase{"[probe]\nserial = 1\nusb_address = 4\n",
                              "line 3: [probe] usb_address: expected a number up to 3"},
                      BadCase{"[probe]\ncount = 1001\n", "line 2: [probe] count: expected a number up to 1000"},
                      BadCase{"[probe]\nattached = maybe\n", "line 2: [probe] attached: expected kit, target or none"},
                      BadCase{"[probe]\nconfig = 0g\n", "line 2: [probe] config: expected hexadecimal bytes"},
                      BadCase{"[kit]\nmode = sleeping\n", "line 2: [kit] mode: expected application or bootmonitor"},
                      BadCase{"[kit]\nboard_id = 0x10000\n", "line 2: [kit] board_id: expected a number up to 65535"},
                      BadCase{"[kit]\ndebug_mode = mcu\n", "line 2: [kit] debug_mode: expected a number up to 65535"},
                      BadCase{"[kit]\nrestart_ms = 3600001\n",
                              "line 2: [kit] restart_ms: expected a number up to 3600000"},
                      BadCase{"[kit]\nfs_capacity = 268435457\n",
                              "line 2: [kit] fs_capacity: expected a number up to 268435456"},
                      BadCase{"[target]\nfamily = 256\n", "line 2: [target] family: expected a number up to 255"},
                      // The first of a key named twice counts, and names its line.
                      BadCase{"[target]\nflash_kb = big\nflash_kb = 64\n",
                              "line 2: [target] flash_kb: expected a number up to 65535"},
                      BadCase{"[swo]\nchunk = 5 text:a\nchunk = soon text:b\n",
                              "line 3: [swo] chunk: expected milliseconds, then text:... or hex:..."},
                      BadCase{"[faults]\nnack = 0x107*0\n",
                              "line 2: [faults] nack: expected message types, each optionally *count"},
                      BadCase{"[faults]\nhalt_fails = sometimes\n", "line 2: [faults] halt_fails: expected yes or no"},
                      // Scenario text in a message cannot act on the terminal.
                      BadCase{"[probe]\n\x1b[2J\a = 1\n", "line 2: [probe] \\x1b[2J\\x07: unknown key"},
                      BadCase{"[probe]\nse\trial = 1\n", "line 2: [probe] se\\trial: unknown key"},
                      // Direction controls would turn the rest of the line around on the terminal.
                      BadCase{"[probe]\nse\u202Erial = 1\n", "line 2: [probe] se\\u202erial: unknown key"},
                      BadCase{"[\u2066probe]\n", "line 1: unknown section [\\u2066probe]"},
                      BadCase{"[probe]\n" + longKey(5000000) + " = 1\n",
                              "line 2: [probe] " + longKeyQuoted("5,000,000") + ": unknown key"},
                      // Line ends of any kind count lines; a byte order mark is no part of line 1.
                      BadCase{"[probe]\r\rserial = x\r",
                              "line 3: [probe] serial: expected a number up to 4294967295"},
                      BadCase{"\xEF\xBB\xBF[probe]\r\nserial = x\r\n",
                              "line 2: [probe] serial: expected a number up to 4294967295"},
                      BadCase{"\xEF\xBB\xBF\xEF\xBB\xBF[probe]\n", "line 1: expected key = value"},
                      // The probes of all sections are bounded, at the line that passes the bound.
                      BadCase{"[probe]\ncount = 600\n[probe]\nserial = 1000\ncount = 401\n",
                              "line 5: [probe] more than 1000 probes in all"},
                      BadCase{"[probe]\ncount = 1000\n[probe]\nserial = 5\n",
                              "line 3: [probe] more than 1000 probes in all"},
                      BadCase{"[probe]\nserial = 4294967295\ncount = 2\n",
                              "line 3: [probe] count: expected serial numbers up to 4294967295"},
                      BadCase{"[files]\n\\a = blob\n", "line 2: [files] \\a: expected dir, text:, hex: or size:"},
                      // Unknown keys: of another section, in another case, mistyped.
                      BadCase{"[target]\nflash_kb = 4\nsram-kb = 4\n", "line 3: [target] sram-kb: unknown key"},
                      BadCase{"[probe]\nSerial = 5\n", "line 2: [probe] Serial: unknown key"},
                      BadCase{"[probe]\n\nseriel = 5\n", "line 3: [probe] seriel: unknown key"},
                      BadCase{"[kit]\nflash_kb = 4\n", "line 2: [kit] flash_kb: unknown key"},
                      BadCase{"[swo]\ntext = a\nchunks = 5 text:b\n", "line 3: [swo] chunks: unknown key"},
                      BadCase{"[faults]\nhalt_fail = yes\n", "line 2: [faults] halt_fail: unknown key"},
                      // Paths the kit's file system cannot take.
                      BadCase{"[files]\n\\FLASH\\..\\a.bin = text:x\n",
                              "line 2: [files] \\FLASH\\..\\a.bin: expected a path of names, without empty names, . or .."},
                      BadCase{"[files]\n\\FLASH\\\\a.bin = text:x\n",
                              "line 2: [files] \\FLASH\\\\a.bin: expected a path of names, without empty names, . or .."},
                      BadCase{"[files]\n\n\\ = dir\n", "line 3: [files] \\: expected a path of names, without empty names, . or .."},
                      BadCase{"[files]\n\\big = size:16777217\n",
                              "line 2: [files] \\big: size: is at most 16777216 bytes (16 MiB)"},
                      // 17 files of 16 MiB: more than the 256 MiB a kit can hold.
                      BadCase{"[files]\n"
                              "\\f0 = size:16777216\n"
                              "\\f1 = size:16777216\n"
                              "\\f2 = size:16777216\n"
                              "\\f3 = size:16777216\n"
                              "\\f4 = size:16777216\n"
                              "\\f5 = size:16777216\n"
                              "\\f6 = size:16777216\n"
                              "\\f7 = size:16777216\n"
                              "\\f8 = size:16777216\n"
                              "\\f9 = size:16777216\n"
                              "\\f10 = size:16777216\n"
                              "\\f11 = size:16777216\n"
                              "\\f12 = size:16777216\n"
                              "\\f13 = size:16777216\n"
                              "\\f14 = size:16777216\n"
                              "\\f15 = size:16777216\n"
                              "\\f%3%4 = size:16777216\n",
                              "line 18: [files] \\f%3%4: more than 268435456 bytes of files in all"},
                      // [files] lines that cannot be stored whole: a name both a file and a folder, data beyond
                      // the kit's capacity (which a later [kit] may set).
                      BadCase{"[files]\n\\a = text:x\n\\a\\b = text:y\n",
                              "line 3: [files] \\a\\b: \\a is a file of an earlier line, not a folder"},
                      BadCase{"[files]\n\\a = text:x\n\\A = dir\n",
                              "line 3: [files] \\A: \\A is a file of an earlier line, not a folder"},
                      BadCase{"[files]\n\\a\\b = dir\n\\A = text:x\n",
                              "line 3: [files] \\A: \\A is a folder of an earlier line, not a file"},
                      BadCase{"[files]\n\\FLASH\\big.bin = size:5000000\n\\FLASH\\after.bin = text:hello\n",
                              "line 2: [files] \\FLASH\\big.bin: the files need 5000000 bytes, more than the kit's "
                              "file system holds (fs_capacity 4194304)"},
                      // A path's %3 is no place for the numbers after it.
                      BadCase{"[kit]\nfs_capacity = 10\n[files]\n\\x%3%4 = size:11\n",
                              "line 4: [files] \\x%3%4: the files need 11 bytes, more than the kit's file system holds "
                              "(fs_capacity 10)"},
                      BadCase{"[files]\n\\a = size:8\n\\b = text:xyz\n[kit]\nfs_capacity = 10\n",
                              "line 3: [files] \\b: the files need 11 bytes, more than the kit's file system holds "
                              "(fs_capacity 10)"},
                      BadCase{"[library]\nclock = fast\n", "line 2: [library] clock: expected simulated or real"},
                      BadCase{"[target]\nfamily = 71\ntft_control = 2\n",
                              "line 1: [target] family 71 has no display controller (families 72, 74 and 75 have one)"},
                      // 320 x 240 pixels of RGB565 need 0x25800 bytes: over the board controller's registers, past
                      // the end of bank 1, over the NOR flash, beyond the end of RAM.
                      BadCase{"[target]\nfamily = 74\ntft_control = 2\ntft_size = 0x00EF013F\n",
                              "line 1: [target] the frame buffer at 0x80000000 (153600 bytes) lies neither in RAM nor in a "
                              "free part of one external bank"},
                      BadCase{"[target]\nfamily = 74\ntft_control = 0x100002\ntft_frame_base = 0x03FFF000\n"
                              "tft_size = 0x00EF013F\n",
                              "line 1: [target] the frame buffer at 0x87fff000 (153600 bytes) lies neither in RAM nor in a "
                              "free part of one external bank"},
                      BadCase{"[target]\nfamily = 75\nnor_flash = yes\ntft_control = 0x300002\n"
                              "tft_frame_base = 0x3FF000\ntft_size = 0x00EF013F\n",
                              "line 1: [target] the frame buffer at 0x8c3ff000 (153600 bytes) lies neither in RAM nor in a "
                              "free part of one external bank"},
                      BadCase{"[target]\nfamily = 72\nsram_kb = 64\ntft_control = 1\n"
                              "tft_frame_base = 0x20000000\ntft_size = 0x00EF013F\n",
                              "line 1: [target] the frame buffer at 0x20000000 (153600 bytes) lies neither in RAM nor in a "
                              "free part of one external bank"}));

// [files] is bounded by what the kit's file system holds, with the line named; at the bounds it is read,
// and the kit holds every entry.
struct FilesBoundCase
{
    // This becomes part of the test's name, so it may hold only letters and digits and must differ
    // from row to row.
    const char *name;
    QString text;
    QString message; // empty: read
    // Folders that a path merely passes through count too: \a\b\c and \a\b\d together make four
    // entries. In rows that expect a refusal the number is not looked at.
    int entries;     // the kit's files and folders when read
};

// Without this a failure would print the whole parameter, and the largest text here runs to more
// than two million characters.
void PrintTo(const FilesBoundCase &c, std::ostream *os) { *os << c.name; }

QString manyFiles(int count)
{
    QString text = QStringLiteral("[files]\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("\\FLASH\\f%1 = text:x\n").arg(i);
    return text;
}

QString deepPath(int depth, const QString &name = QStringLiteral("d"))
{
    // arg() puts the name in before repeated() copies it, so a depth of 3 gives \d\d\d. Each level
    // is a folder inside the one before, and the number of entries equals the depth.
    return QStringLiteral("[files]\n") + QStringLiteral("\\%1").arg(name).repeated(depth) + QStringLiteral(" = dir\n");
}

class FilesBound : public testing::TestWithParam<FilesBoundCase>
{};

TEST_P(FilesBound, IsReadOrRefusedNamingTheLine)
{
    simkit::Scenario s;
    QString error;
    const bool read = simkit::Scenario::fromText(GetParam().text, &s, &error);
    // The message is compared before the assertion below can end the test, so a row that goes
    // wrong still shows what the reader said.
    EXPECT_EQ(error, GetParam().message);
    // Stops here on a mismatch, so that a scenario refused by surprise is not used to build a kit.
    ASSERT_EQ(read, GetParam().message.isEmpty());
    if (read) {
        simkit::SimKit kit(s, std::make_shared<commander::SimulatedClock>(), QString());
        simkit::KitFileSystem &files = kit.boardController().files();
        // The reader and the file system count entries separately; this holds the two against each
        // other.
        EXPECT_EQ(files.entryCount(), GetParam().entries);
        // Full: nothing more is created, by any path.
        if (files.entryCount() == simkit::KitFileSystem::maxEntries) {
            EXPECT_FALSE(files.mkdir(QStringLiteral("\\one")));
            // The write would have to create its file, and a full file system answers -1 instead
            // of a byte count.
            EXPECT_EQ(files.write(QStringLiteral("\\one.bin"), true, 0, "x"), -1);
            // Removing one file makes room for exactly one entry, which shows that the limit alone
            // caused the refusals above. A further row that fills the system needs a \FLASH\f0 as
            // well.
            EXPECT_TRUE(files.remove(QStringLiteral("\\FLASH\\f0")));
            EXPECT_TRUE(files.mkdir(QStringLiteral("\\one")));
        }
    }
}

// Limits on entries, depth and length are tried at the last accepted value and one beyond it. The
// leading backslash is not counted in a path's length, so a single name of 512 characters still
// fits. The path of 256 one-letter names has 511 characters by that count and passes both limits.
// With 257 names it has 513 and breaks both, and the message about depth is the one expected.
INSTANTIATE_TEST_SUITE_P(
    Table, FilesBound,
    testing::Values(
        // "\FLASH" and 16,383 files in it.
        FilesBoundCase{"AsManyEntriesAsTheKitHolds", manyFiles(16383), QString(), 16384},
        FilesBoundCase{"OneEntryMore", manyFiles(16384), "line 16385: [files] more than 16384 files and folders", 0},
        // Took minutes when every file was looked up among all before it.
        FilesBoundCase{"HundredThousandFiles", manyFiles(100000),
                       "line 16385: [files] more than 16384 files and folders", 0},
        FilesBoundCase{"DeepestPath", deepPath(256), QString(), 256},
        FilesBoundCase{"OneLevelDeeper", deepPath(257), "line 2: [files] path more than 256 names deep", 0},
        // Wrote a state file of hundreds of megabytes that the next run refused.
        FilesBoundCase{"TwentyThousandLevels", deepPath(20000), "line 2: [files] path more than 256 names deep", 0},
        FilesBoundCase{"LongestPath", deepPath(1, QString(512, QLatin1Char('n'))), QString(), 1},
        FilesBoundCase{"LongerPath", deepPath(1, QString(513, QLatin1Char('n'))),
                       "line 2: [files] path longer than 512 characters", 0},
        // Each name counts once, whatever its case.
        FilesBoundCase{"FoldersSharedByLines",
                       QStringLiteral("[files]\n\\a\\b\\c = dir\n\\A\\B\\d = text:x\n\\a = dir\n"), QString(), 4},
        // A file named again is one file: its last data counts against the capacity.
        FilesBoundCase{"FileNamedTwiceFillsTheCapacityOnce",
                       QStringLiteral("[kit]\nfs_capacity = 10\n[files]\n\\a = size:10\n\\A = size:10\n"), QString(),
                       1}),
    [](const testing::TestParamInfo<FilesBoundCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST(KitFileSystem, UsedBytesFollowEveryChange)
{
    simkit::KitFileSystem files;
    files.setCapacity(10);
    // The folder \a comes into being along with the file, so this one call makes two entries and
    // uses four bytes.
    EXPECT_TRUE(files.writeWhole(QStringLiteral("\\a\\x"), "1234"));
    // With the truncate flag off, four bytes at offset 2 overwrite the last two and add two more,
    // for a size of 6. The result is the number of bytes written, not the growth.
    EXPECT_EQ(files.write(QStringLiteral("\\a\\x"), false, 2, "abcd"), 4); // grows by 2
    EXPECT_EQ(files.usedBytes(), 6);
    // Six of the ten bytes are taken, so only four of the six offered are stored. A write that
    // reaches the capacity is cut short and not refused.
    EXPECT_EQ(files.write(QStringLiteral("\\a\\y"), true, 0, "123456"), 4); // what is left of the capacity
    EXPECT_EQ(files.usedBytes(), 10);
    // Truncating first gives back the file's four bytes, so the total is 6 + 2 = 8 and not 12.
    EXPECT_EQ(files.write(QStringLiteral("\\a\\y"), true, 0, "12"), 2); // truncated, then written
    EXPECT_EQ(files.usedBytes(), 8);
    // Names are found whatever their case. The six bytes of \a\x are released, and the folder with
    // \a\y remains: two bytes, two entries.
    EXPECT_TRUE(files.remove(QStringLiteral("\\A\\X")));
    EXPECT_EQ(files.usedBytes(), 2);
    EXPECT_EQ(files.entryCount(), 2);
    EXPECT_FALSE(files.exists(QStringLiteral("\\a\\x")));
    // Clearing has to reset the byte total along with the entries, or later writes would find too
    // little room.
    files.clear();
    EXPECT_EQ(files.usedBytes(), 0);
    EXPECT_EQ(files.entryCount(), 0);
}

TEST(Scenario, MissingFileIsReported)
{
    simkit::Scenario s;
    QString error;
    EXPECT_FALSE(simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/no-such.ini"), &s, &error));
    // The file's name has to appear in the message; the wording around it is left open.
    EXPECT_TRUE(error.contains(QLatin1String("no-such.ini")));
    EXPECT_FALSE(simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO_DIR), &s, &error)); // a folder
}

// The scenarios that come with the program use only keys the reader knows.
TEST(Scenario, EveryScenarioOfTheProgramReads)
{
    const QStringList names = QDir(QStringLiteral(ZK_SCENARIO_DIR)).entryList({QStringLiteral("*.ini")}, QDir::Files);
    // A lower bound, so scenarios can be added without touching the test. It also catches a wrong
    // folder, where the loop below would run zero times and pass.
    EXPECT_GE(names.size(), 17);
    for (const QString &name : names) {
        simkit::Scenario s;
        QString error;
        EXPECT_TRUE(simkit::Scenario::fromFile(QStringLiteral(ZK_SCENARIO_DIR "/") + name, &s, &error))
            << error.toStdString();
    }
}

// What tells two readings of a scenario apart.
QString summary(const simkit::Scenario &s)
{
    // Two readings count as equal when these texts match, so a difference in a field that is left
    // out goes unnoticed. A new setting that line ends could disturb should be added here.
    QString text;
    // This form of arg() fills all places in one pass, so a % sign inside a firmware name or a
    // path is not taken for a place. Chained calls would not give that.
    for (const simkit::ProbeSetup &probe : s.probes)
        text += QStringLiteral("probe %1 %2 %3\n")
                    .arg(QString::number(probe.serialNumber), probe.firmware,
                         QString::fromLatin1(probe.configMemory.toHex()));
    // File contents are written in hexadecimal, so a stray CR or NUL byte becomes visible in the
    // comparison.
    for (const auto &file : s.kit.files)
        text += QStringLiteral("file %1 %2\n").arg(file.first, QString::fromLatin1(file.second.toHex()));
    for (const auto &chunk : s.swo.chunks)
        text += QStringLiteral("swo %1 %2\n")
                    .arg(QString::number(chunk.atMs), QString::fromLatin1(chunk.bytes.toHex()));
    // value_or(0) makes a missing board ID look the same as an ID of 0, a difference this text
    // cannot show.
    text += QStringLiteral("kit %1 %2 target %3 %4 %5 faults %6\n")
                .arg(QString::number(s.kit.items[1]), QString::number(s.kit.boardId.value_or(0)),
                     QString::number(s.target.family), QString::number(s.target.flashKb),
                     QString::number(s.target.tftControl), s.faults.openError);
    return text;
}

// Editors write a byte order mark and line ends of three kinds: each scenario that comes with the program
// reads the same, whichever it was saved with (a file of CR line ends was one comment line).
TEST(Scenario, ReadsAByteOrderMarkAndEveryKindOfLineEnd)
{
    const QStringList names = QDir(QStringLiteral(ZK_SCENARIO_DIR)).entryList({QStringLiteral("*.ini")}, QDir::Files);
    // An empty list would let the test pass without having read anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        QFile file(QStringLiteral(ZK_SCENARIO_DIR "/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The files must use plain LF. With CR LF the replacement below would produce CR CR LF,
        // which counts as two line ends and no longer stands for what an editor saves.
        ASSERT_FALSE(bytes.contains('\r'));
        simkit::Scenario plain;
        QString text;
        QString error;
        // The unchanged file is read first and serves as the reference for its six variants, two
        // beginnings times three line ends.
        ASSERT_TRUE(simkit::Scenario::decodeText(bytes, &text, &error) &&
                    simkit::Scenario::fromText(text, &plain, &error))
            << error.toStdString();
        for (const char *bom : {"", "\xEF\xBB\xBF"}) {
            for (const char *end : {"\n", "\r\n", "\r"}) {
                // replace() changes the array it is called on, so it works on a copy and the bytes
                // stay intact for the next variant.
                const QByteArray saved = QByteArray(bom) + QByteArray(bytes).replace("\n", end);
                simkit::Scenario s;
                EXPECT_TRUE(simkit::Scenario::decodeText(saved, &text, &error) &&
                            simkit::Scenario::fromText(text, &s, &error))
                    << name.toStdString() << ": " << error.toStdString();
                // Being read without an error is not enough: with lines run together, settings
                // could vanish into a comment and the text would still be accepted.
                EXPECT_EQ(summary(s), summary(plain))
                    << name.toStdString() << " with " << QByteArray(end).toHex().constData();
            }
        }
    }
}

} // namespace
