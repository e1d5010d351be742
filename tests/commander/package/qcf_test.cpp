// The package container reader over packages from the test writer.

#include "commander/package/qcf.h"
#include "packagewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace packagewriter;

namespace {

// Builds packages in memory with the test writer, puts them into temporary files and runs the
// container reader over them. A package is a row of entries, each a 1024-byte header followed by
// its payload, and the reader finds an entry by walking from the start, so the stream is rewound
// between calls. Damaged packages are made by changing an Entry before it is written, which leaves
// header and payload in disagreement. The tests then pin the result code: 7 for an incomplete
// header, 8 for a payload that does not fit, 10 for a bad stream, 11 for a CRC mismatch.
struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A real file (seeks past its end behave as on disk) holding the bytes, rewound.
File fileWith(const QByteArray &bytes)
{
    // The system deletes a tmpfile when it is closed, so the File owner is all the cleanup needed.
    File f(std::tmpfile());
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f.get());
    std::rewind(f.get());
    return f;
}

// Gives the same bytes on every run, and a shorter pattern is the start of a longer one, so tests
// can call it again to get the expected data. The unsigned state wraps modulo 2^32 by design, and
// bits 16 to 23 are used because the lowest bits of such a generator repeat quickly.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 16);
    }
    return data;
}

// Rewinds first, so one stream can be counted again after other calls have moved it.
int count(std::FILE *f, uint16_t *n, int verbosity = 0)
{
    std::rewind(f);
    return qcf_count_files(n, f, verbosity);
}

// The vector's size is passed as the capacity, so a test sets the limit by sizing the buffer
// beforehand.
int extract(std::FILE *f, uint16_t index, std::vector<uint8_t> *buffer, uint32_t *produced)
{
    std::rewind(f);
    return qcf_extract_to_memory(f, index, buffer->data(), uint32_t(buffer->size()), produced, 0, false);
}

// Builds equal entries on every call, which lets the tests work out offsets from a second call.
QVector<Entry> threeEntries()
{
    return {compressed("a.bin", "\\COMMON\\appl", "first"), stored("b.bin", "\\COMMON\\appl", "second entry"),
            compressed("c.bin", "\\5121B\\appl", pattern(3000))};
}

// An empty file counts as a valid package with no entries, yet seeking entry 0 in it is an error,
// 7, since there is no header to read. The preset 99 shows that the count is really written.
TEST(QcfReader, EmptyFileHasNoEntriesAndNoEntryZero)
{
    File f = fileWith(QByteArray());
    uint16_t n = 99;
    EXPECT_EQ(count(f.get(), &n), 0);
    EXPECT_EQ(n, 0);
    QcfFileHeader h;
    std::rewind(f.get());
    EXPECT_EQ(qcf_seek_file(&h, 0, f.get(), 0), 7);
}

TEST(QcfReader, SeekFindsAnEntryAndStopsAtTheEnd)
{
    File f = fileWith(package(threeEntries()));
    uint16_t n = 0;
    EXPECT_EQ(count(f.get(), &n), 0);
    EXPECT_EQ(n, 3);

    QcfFileHeader h;
    std::rewind(f.get());
    // Past the last entry of a whole package the seek gives 8, unlike the 7 for an empty file.
    EXPECT_EQ(qcf_seek_file(&h, 5, f.get(), 0), 8);
    std::rewind(f.get());
    ASSERT_EQ(qcf_seek_file(&h, 2, f.get(), 0), 0);
    char name[QCF_NAME_SIZE + 1];
    char path[QCF_PATH_SIZE + 1];
    qcf_name(&h, name);
    qcf_path(&h, path);
    EXPECT_STREQ(name, "c.bin");
    EXPECT_STREQ(path, "\\5121B\\appl");
    // The unary plus hands over a value. EXPECT_EQ takes references, and the header has unaligned
    // fields such as the year at offset 0x25.
    EXPECT_EQ(+h.imageLength, 3000u);
    EXPECT_EQ(+h.compression, 1u);
    // The stream stands at entry 2's payload.
    const long at = std::ftell(f.get());
    // Two whole entries plus the 1024-byte header of the third.
    EXPECT_EQ(at, long(entryBytes(threeEntries()[0]).size() + entryBytes(threeEntries()[1]).size() + 1024));
}

TEST(QcfReader, HeaderFieldsSitAtTheirOffsets)
{
    Entry e = stored("n", "p", "xyz");
    e.headerVersion = 0x11223344;
    // The seek does not compare this value with the payload: the made-up CRC and header version
    // are returned as they stand.
    e.compressedCrc32 = 0xCAFEBABE;
    e.hour = 1, e.minute = 2, e.second = 3, e.day = 4, e.month = 5, e.year = -2;
    e.versionMajor = 6, e.versionMinor = 7, e.versionPatch = 8, e.build = 9;
    File f = fileWith(package({e}));
    QcfFileHeader h;
    ASSERT_EQ(qcf_seek_file(&h, 0, f.get(), 0), 0);
    // The id fills its 8 bytes without a terminator, so the length must be given.
    EXPECT_EQ(std::string(h.headerId, 8), "QCF_FILE");
    EXPECT_EQ(+h.headerVersion, 0x11223344u);
    EXPECT_EQ(+h.compressedCrc32, 0xCAFEBABEu);
    EXPECT_EQ(+h.compression, 0u);
    EXPECT_EQ(+h.imageLength, 3u);
    EXPECT_EQ(+h.imageCrc32, crc32Of("xyz"));
    EXPECT_EQ(+h.hour + h.minute + h.second + h.day + h.month, 15);
    EXPECT_EQ(+h.year, -2);
    // Each part lands in its own decimal place: 6000 + 700 + 80 + 9. Swapped fields would change
    // the number.
    EXPECT_EQ(+h.versionMajor * 1000 + h.versionMinor * 100 + h.versionPatch * 10 + h.build, 6789);
}

TEST(QcfReader, LastPayloadCutShortIsNoEntry)
{
    Entry last = stored("x.bin", "\\COMMON\\appl", pattern(5000));
    // The header goes on declaring the full 5000 bytes while the file ends 100 bytes early. The
    // seek checks that the payload fits, so the entry is refused before anything is extracted.
    last.cutPayload = 100;
    File f = fileWith(package({compressed("appl.typ", "", "m"), last}));
    uint16_t n = 0;
    EXPECT_EQ(count(f.get(), &n), 8);
    QcfFileHeader h;
    std::rewind(f.get());
    EXPECT_EQ(qcf_seek_file(&h, 1, f.get(), 0), 8);
    std::vector<uint8_t> buffer(5000);
    uint32_t produced = 99;
    EXPECT_EQ(extract(f.get(), 1, &buffer, &produced), 8);
    // A failed extract resets the count, here from 99, so a caller does not see an old value.
    EXPECT_EQ(produced, 0u);
    // The entry before it is whole.
    EXPECT_EQ(extract(f.get(), 0, &buffer, &produced), 0);
    EXPECT_EQ(produced, 1u);
}

// Each cut of a package: a whole, shorter package exactly at an entry boundary, else 7 inside a header and
// 8 inside a payload, when counting and when seeking the last entry.
TEST(QcfReader, EveryCutIsShorterAtABoundaryAndDamagedElsewhere)
{
    const QByteArray whole = package(threeEntries());
    // Collects the offset at which each entry begins, and last the end of the package; for three
    // entries that is four offsets.
    QVector<int> starts{0};
    for (const Entry &e : threeEntries())
        starts << starts.last() + entryBytes(e).size();
    ASSERT_EQ(starts.last(), whole.size());
    for (int length = 0; length <= whole.size(); ++length) {
        int entry = 0;
        // Ends with the number of whole entries within the cut, which is also the index of the
        // entry that the cut falls into.
        while (entry + 1 < starts.size() && starts[entry + 1] <= length)
            ++entry;
        const bool boundary = starts.contains(length);
        // The second entry is 1024 + 12 bytes long. Cut 1023 bytes after its start, its header is
        // incomplete and the result is 7. Cut at 1024, the header is whole but the payload is
        // missing, so it is 8.
        const int expected = boundary ? 0 : length - starts[entry] < 1024 ? 7 : 8;
        File f = fileWith(whole.left(length));
        uint16_t n = 99;
        ASSERT_EQ(count(f.get(), &n), expected) << length;
        if (boundary) {
            EXPECT_EQ(n, entry) << length;
        }
        QcfFileHeader h;
        std::rewind(f.get());
        // Entry 2 exists only in the whole package. A cut at an earlier boundary leaves a valid
        // package without it, hence 8, except for length 0, where not even a first header can be
        // read.
        const int last = qcf_seek_file(&h, 2, f.get(), 0);
        if (length == whole.size())
            EXPECT_EQ(last, 0);
        else if (length == 0)
            EXPECT_EQ(last, 7);
        else
            EXPECT_EQ(last, boundary ? 8 : expected) << length;
    }
}

TEST(QcfReader, LengthPastTheEndIsNoShorterPackage)
{
    Entry first = compressed("appl.typ", "", "manifest");
    // The declared length runs over the second entry and beyond the end of the file. Counting must
    // not report a package of one entry.
    first.compressedLength = 100000;
    File f = fileWith(package({first, stored("x.bin", "", "abc")}));
    uint16_t n = 99;
    EXPECT_EQ(count(f.get(), &n), 8);
    QcfFileHeader h;
    // Entry 1 fails as well, because the way to it leads over the length declared by entry 0.
    for (uint16_t index : {0, 1}) {
        std::rewind(f.get());
        EXPECT_EQ(qcf_seek_file(&h, index, f.get(), 0), 8) << index;
    }
}

TEST(QcfReader, TooSmallBufferIsRefusedBeforeReading)
{
    File f = fileWith(package({stored("x.bin", "", pattern(100))}));
    // The fill value shows that a refused call writes nothing into the buffer, although 99 of the
    // 100 bytes would fit.
    std::vector<uint8_t> buffer(99, 0xEE);
    uint32_t produced = 7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(f.get(), 0, &buffer, &produced), 13);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: User provided too small buffer (99, required 100)\n\r");
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(99, 0xEE));
}

// Extraction compares the image CRC for a compressed entry and returns 11, but by then the 2000
// bytes are already in the buffer and counted. A stored entry with the same wrong CRC extracts
// with 0; it takes qcf_verify_file to find that.
TEST(QcfReader, CompressedEntryChecksItsImageCrcStoredDoesNot)
{
    Entry bad = compressed("x.bin", "", pattern(2000));
    bad.imageCrc32 = 0x12345678;
    File f = fileWith(package({bad}));
    std::vector<uint8_t> buffer(2000);
    uint32_t produced = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(f.get(), 0, &buffer, &produced), 11);
    // The computed CRC is printed as eight uppercase hex digits with leading zeros, so the
    // expected text has to be padded the same way.
    const std::string expected =
        "ERROR: crc32 = " +
        QByteArray::number(crc32Of(pattern(2000)), 16).toUpper().rightJustified(8, '0').toStdString() +
        "h   ucCRC32 = 12345678h\n\r";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(produced, 2000u);

    Entry storedBad = stored("x.bin", "", pattern(2000));
    storedBad.imageCrc32 = 0x12345678;
    File g = fileWith(package({storedBad}));
    EXPECT_EQ(extract(g.get(), 0, &buffer, &produced), 0);
    EXPECT_EQ(produced, 2000u);
}

TEST(QcfReader, PayloadThatIsNoZlibStreamIsAStreamError)
{
    Entry e = compressed("x.bin", "", pattern(100));
    // A zlib stream opens with two bytes that form a multiple of 31. Here they are 0x7468 = 29800,
    // which leaves 9, so inflating fails at once with -3, zlib's Z_DATA_ERROR.
    e.payload = QByteArray("this is not a zlib stream at all");
    File f = fileWith(package({e}));
    std::vector<uint8_t> buffer(100);
    uint32_t produced = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(f.get(), 0, &buffer, &produced), 10);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Stream error: zret: -3"), std::string::npos);
}

// 300 bytes follow the last entry, too few for a 1024-byte header. Counting and seeking beyond the
// last entry both give 7, while the entries before the remainder can still be reached.
TEST(QcfReader, PartialTrailingHeaderIsNoCleanEnd)
{
    File f = fileWith(package({stored("a", "", "1"), compressed("b", "", "2")}, 300));
    uint16_t n = 0;
    EXPECT_EQ(count(f.get(), &n), 7);
    QcfFileHeader h;
    std::rewind(f.get());
    EXPECT_EQ(qcf_seek_file(&h, 2, f.get(), 0), 7);
    std::rewind(f.get());
    EXPECT_EQ(qcf_seek_file(&h, 1, f.get(), 0), 0);
}

// The count is 16 bits wide, so 65535 is the largest number of entries. One more gives error 6
// instead of wrapping to 0. Entries without payload are 1024 bytes each, which keeps the larger
// file at 64 MiB.
TEST(QcfReader, MoreEntriesThanTheCountHoldsFail)
{
    const QByteArray one = entryBytes(stored("e", "", QByteArray()));
    QByteArray bytes;
    bytes.reserve(one.size() * 65536);
    for (int i = 0; i < 65536; ++i)
        bytes += one;
    File f = fileWith(bytes);
    uint16_t n = 0;
    EXPECT_EQ(count(f.get(), &n), 6);

    File g = fileWith(bytes.left(one.size() * 65535));
    EXPECT_EQ(count(g.get(), &n), 0);
    EXPECT_EQ(n, 65535);
}

TEST(QcfReader, UnterminatedNameAndPathEndAtTheirFields)
{
    Entry e = stored(QByteArray(200, 'N'), QByteArray(300, 'P'), "data");
    // With these flags the 200 and 300 characters fill the 128-byte name and the 256-byte path to
    // the last byte, leaving no terminator. Printing has to stop at the field width or it would
    // run into the bytes behind.
    e.unterminatedName = e.unterminatedPath = true;
    File f = fileWith(package({e}));
    uint16_t n = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(count(f.get(), &n, 7), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 1);
    EXPECT_NE(out.find("File path               : " + std::string(256, 'P') + "\n"), std::string::npos);
    EXPECT_NE(out.find("File name               : " + std::string(128, 'N') + "\n"), std::string::npos);
}

TEST(QcfReader, HeaderPrintAndDump)
{
    Entry e = compressed("x.bin", "\\COMMON\\appl", "hello");
    // The length and CRC values need not match the payload, because only the header is built and
    // printed. Fixed numbers keep the expected text independent of what zlib produces.
    e.compressedLength = 0x10;
    e.compressedCrc32 = 0xABCDEF01;
    e.imageCrc32 = 0x0000BEEF;
    e.imageLength = 5;
    e.hour = 7, e.minute = 8, e.second = 9, e.day = 3, e.month = 4, e.year = 2011;
    e.versionMajor = 2, e.versionMinor = 10, e.versionPatch = 0, e.build = 321;
    QByteArray bytes = header(e);
    QcfFileHeader h;
    std::memcpy(&h, bytes.constData(), sizeof h);

    testing::internal::CaptureStdout();
    qcf_print_header(&h);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "---------------------- QCF file header ---------------------\n"
                                                      "Header ID               : QCF_FILE\n"
                                                      "Header Version          : 1\n"
                                                      "Image compressed length : 16\n"
                                                      "Image compressed CRC32  : abcdef01\n"
                                                      "Compression             : 1\n"
                                                      "Image length            : 5\n"
                                                      "Image CRC32             : 0000beef\n"
                                                      "File version            : 2.10.0\n"
                                                      "File build              : 321\n"
                                                      "File creation time      : 07:08:09\n"
                                                      "File creation date      : 03.04.2011\n"
                                                      "File path               : \\COMMON\\appl\n"
                                                      "File name               : x.bin\n"
                                                      "--------------------- /QCF file header ---------------------\n");

    testing::internal::CaptureStdout();
    qcf_dump_header_bytes(&h);
    const std::string dump = testing::internal::GetCapturedStdout();
    // The dump shows the layout. In the third row DB 07 is the year 2011 at the odd offset 0x25,
    // followed by three 16-bit version parts. The build 321 is 41 01 00 00 and runs over into the
    // fourth row, so the name starts at 0x31.
    std::string expected = "------------------ QCF header binary contents ------------------\n"
                           "0x0000 : 51 43 46 5F 46 49 4C 45 01 00 00 00 10 00 00 00           QCF_FILE........\n\r"
                           "0x0010 : 01 EF CD AB 01 00 00 00 EF BE 00 00 05 00 00 00           ................\n\r"
                           "0x0020 : 07 08 09 03 04 DB 07 02 00 0A 00 00 00 41 01 00           .............A..\n\r"
                           "0x0030 : 00 78 2E 62 69 6E 00 00 00 00 00 00 00 00 00 00           .x.bin..........\n\r";
    EXPECT_EQ(dump.substr(0, expected.size()), expected);
    const std::string zeroRow = "0x03F0 : " + [] {
        std::string s;
        for (int i = 0; i < 16; ++i)
            s += "00 ";
        return s;
    }() + "          ................\n\r";
    const std::string tail = zeroRow + "\n\r----------------- /QCF header binary contents ------------------\n";
    ASSERT_GE(dump.size(), tail.size());
    EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
    // 1024 bytes at 16 per row give 64 rows, each with one carriage return, and the empty line
    // before the footer adds the last.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\r'), 65);
}

class QcfSizes : public testing::TestWithParam<int>
{};

TEST_P(QcfSizes, StoredAndCompressedEntriesExtractToTheBytesWritten)
{
    const QByteArray data = pattern(GetParam());
    File f = fileWith(package({stored("s", "", data), compressed("c", "", data), stored("end", "", "z")}));
    for (uint16_t index : {0, 1}) {
        // One byte more than needed, so the produced count has to come from the entry and not from
        // the buffer size. It also keeps the buffer non-empty when the length is 0.
        std::vector<uint8_t> buffer(size_t(data.size()) + 1, 0xEE);
        uint32_t produced = 99;
        ASSERT_EQ(extract(f.get(), index, &buffer, &produced), 0) << index;
        ASSERT_EQ(produced, uint32_t(data.size())) << index;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer.data()), data.size()), data) << index;
    }
}

// Covers the empty image, a single byte, the lengths on either side of 16384 and a full mebibyte.
INSTANTIATE_TEST_SUITE_P(Lengths, QcfSizes, testing::Values(0, 1, 16383, 16384, 16385, 1024 * 1024));

TEST(QcfReader, ImageLengthPlausibility)
{
    Entry huge = stored("x", "", "abc");
    huge.imageLength = 0xFFFFFFFF;
    Entry tooMuch = stored("x", "", "abc");
    // A stored image is its payload, so 4 bytes cannot come out of 3.
    tooMuch.imageLength = 4;
    Entry claim = compressed("x", "", "abc");
    // The size of a compressed payload does not give the image length, so a claim as large as the
    // limit still passes.
    claim.imageLength = QCF_MAX_IMAGE_LENGTH;
    struct Case
    {
        Entry entry;
        bool plausible;
    } cases[] = {{stored("x", "", "abc"), true}, {huge, false}, {tooMuch, false}, {claim, true}};
    for (const Case &c : cases) {
        // Positioned by hand: the seek refuses an entry that does not fit its file.
        const QByteArray bytes = package({c.entry});
        File f = fileWith(bytes);
        QcfFileHeader h;
        std::memcpy(&h, bytes.constData(), sizeof h);
        // The check expects the stream at the payload, right behind the header, which is where a
        // successful seek leaves it.
        ASSERT_EQ(std::fseek(f.get(), long(sizeof h), SEEK_SET), 0);
        EXPECT_EQ(qcf_image_length_plausible(&h, f.get()), c.plausible) << h.imageLength;
    }
}

// Damage that a full read of the entry finds.
struct VerifyCase
{
    const char *what;
    Entry entry;
    // The expected code of qcf_verify_file: 0 for a sound entry, 10 when the stream or its length
    // is wrong, 11 when the image CRC does not match.
    int result;
};

void PrintTo(const VerifyCase &c, std::ostream *os) { *os << c.what; }

// The change is applied after the entry has been filled in, so fields it leaves alone still
// describe the undamaged 40000 bytes.
Entry storedWith(const std::function<void(Entry *)> &change)
{
    Entry e = stored("x.bin", "\\COMMON\\appl", pattern(40000));
    change(&e);
    return e;
}

Entry compressedWith(const std::function<void(Entry *)> &change)
{
    Entry e = compressed("x.bin", "\\COMMON\\appl", pattern(40000));
    change(&e);
    return e;
}

// Flips a single bit. The array is taken by value, so the caller's data stays as it was.
QByteArray flippedAt(QByteArray bytes, int at)
{
    bytes[at] = char(bytes.at(at) ^ 0x40);
    return bytes;
}

class QcfVerify : public testing::TestWithParam<VerifyCase>
{};

TEST_P(QcfVerify, ReadsTheEntryWhole)
{
    const VerifyCase &c = GetParam();
    // The damaged entry between two good ones: its neighbours stay readable.
    File f = fileWith(package({stored("a", "", "first"), c.entry, compressed("c", "", "last")}));
    std::vector<int> results;
    testing::internal::CaptureStdout();
    for (uint16_t index : {0, 1, 2}) {
        // Every round starts from the beginning, as the previous verify has moved the stream.
        std::rewind(f.get());
        results.push_back(qcf_verify_file(f.get(), index, 0));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(results, (std::vector<int>{0, c.result, 0}));
}

// A flipped stored byte shows only through the image CRC, 11. The lengths 39999 and 40001 are each
// one off from the 40000 bytes the stream yields, and that is reported as a stream error, 10, as
// is a stream that lacks its last byte.
INSTANTIATE_TEST_SUITE_P(
    Entries, QcfVerify,
    testing::Values(
        VerifyCase{"whole stored entry", storedWith([](Entry *) {}), 0},
        VerifyCase{"whole compressed entry", compressedWith([](Entry *) {}), 0},
        VerifyCase{"empty stored entry", stored("e", "", QByteArray()), 0},
        VerifyCase{"empty compressed entry", compressed("e", "", QByteArray()), 0},
        VerifyCase{"stored byte flipped", storedWith([](Entry *e) { e->payload = flippedAt(e->data, 20000); }), 11},
        VerifyCase{"stored CRC wrong", storedWith([](Entry *e) { e->imageCrc32 = crc32Of(e->data) + 1; }), 11},
        VerifyCase{"compressed CRC wrong", compressedWith([](Entry *e) { e->imageCrc32 = crc32Of(e->data) + 1; }), 11},
        VerifyCase{"compressed stream's last byte flipped", compressedWith([](Entry *e) {
                       // A zlib stream ends with a four-byte Adler-32 checksum of the data.
                       // Flipping its last byte leaves the image itself intact, yet inflating
                       // fails, hence 10 and not 11.
                       const QByteArray z = deflate(e->data);
                       e->payload = flippedAt(z, z.size() - 1);
                   }),
                   10},
        VerifyCase{"compressed image one byte longer than its header says",
                   compressedWith([](Entry *e) { e->imageLength = 39999; }), 10},
        VerifyCase{"compressed image one byte shorter than its header says",
                   compressedWith([](Entry *e) { e->imageLength = 40001; }), 10},
        VerifyCase{"stream that does not end within its payload",
                   compressedWith([](Entry *e) { e->payload = deflate(e->data).chopped(1); }), 10},
        VerifyCase{"payload that is no zlib stream",
                   compressedWith([](Entry *e) { e->payload = QByteArray(100, 'x'); }), 10},
        VerifyCase{"no payload at all", compressedWith([](Entry *e) { e->payload = QByteArray(); }), 10}));

TEST(QcfReader, VerifyRefusesAnEntryCutShort)
{
    Entry last = compressed("x.bin", "", pattern(40000));
    // One missing byte is enough: the entry is refused with 8, as by the seek, and the entry
    // before it still verifies after a rewind.
    last.cutPayload = 1;
    File f = fileWith(package({stored("a", "", "first"), last}));
    EXPECT_EQ(qcf_verify_file(f.get(), 1, 0), 8);
    std::rewind(f.get());
    EXPECT_EQ(qcf_verify_file(f.get(), 0, 0), 0);
}

} // namespace
