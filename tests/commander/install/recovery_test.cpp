// The recovery worker: split of a recovery package and rebuild of its firmware package.

#include "installtest.h"

#include "commander/identity/boardinfo.h"
#include "commander/install/recovereepromthread.h"
#include "commander/kitproto/qxlink_commands.h"

#include <QTemporaryFile>

#include <sys/stat.h>

namespace {

using namespace packagewriter;

// applicationPackage puts the manifest in front, so the result has files + 1 entries: three by
// default, and just the manifest for innerPackage(0).
QByteArray innerPackage(int files = 2)
{
    QVector<Entry> entries;
    for (int i = 0; i < files; ++i)
        entries << compressed("f" + QByteArray::number(i) + ".bin", "\\COMMON\\appl", "file " + QByteArray::number(i));
    return applicationPackage("5121B", entries);
}

Entry recoveryEntry() { return compressed("eeprom.bin", "\\COMMON\\appl", "board configuration"); }

struct RecoveryRecord
{
    QStringList errors;
    QList<int> serials;
};

class Recovery : public InstallFixture
{
protected:
    // Runs the worker in the calling thread with direct connections, so the record is complete on
    // return. The rebuilt package goes to m_output, where rebuilt reads it.
    RecoveryRecord recover(const QString &path)
    {
        RecoverEepromThread thread(path, &m_output, m_connection.get());
        RecoveryRecord record;
        QObject::connect(
            &thread, &RecoverEepromThread::errorEncountered, &thread,
            [&record](const QString &t) { record.errors << t; }, Qt::DirectConnection);
        QObject::connect(
            &thread, &RecoverEepromThread::recoverFileReady, &thread, [&record](int s) { record.serials << s; },
            Qt::DirectConnection);
        thread.run();
        return record;
    }

    QByteArray rebuilt()
    {
        // Reading starts at the current position, which is behind the data once the worker has
        // written it, so go back to the start first.
        m_output.seek(0);
        return m_output.readAll();
    }

    QTemporaryFile m_output;
};

TEST_F(Recovery, RebuildPlacesTheRecoveryEntryBeforeTheLastEntry)
{
    startKit(kit5121B());
    const QByteArray inner = innerPackage(2);
    const QString path =
        writePackage(recoveryPackage(identityRecord(5121, 1, 123456789), inner, recoveryEntry()), "kit.qxr");
    const RecoveryRecord r = recover(path);
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(r.serials, QList<int>{123456789});
    // The encoded form of the last entry tells where to cut the inner package. The check below
    // makes sure that the package really ends with these bytes, since otherwise left would cut at
    // a wrong place and the expected value would mean nothing.
    const QByteArray last = entryBytes(compressed("f1.bin", "\\COMMON\\appl", "file 1"));
    ASSERT_TRUE(inner.endsWith(last));
    EXPECT_EQ(rebuilt(), inner.left(inner.size() - last.size()) + entryBytes(recoveryEntry()) + last);
    // The identity record's board becomes the kit's.
    EXPECT_EQ(m_connection->getBoardInfo()->boardId(), 5121);
    EXPECT_EQ(m_connection->getBoardInfo()->variant(), 1);
}

// With a single entry, the last entry is also the first. The recovery entry then goes in front of
// the whole inner package, ahead of its manifest.
TEST_F(Recovery, InnerPackageOfOneEntryFollowsTheRecoveryEntry)
{
    startKit(kit5121B());
    const QByteArray inner = innerPackage(0);
    const RecoveryRecord r = recover(writePackage(recoveryPackage(identityRecord(4120, 0, 7), inner, recoveryEntry())));
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(rebuilt(), entryBytes(recoveryEntry()) + inner);
}

TEST_F(Recovery, StoredEntriesWork)
{
    startKit(kit5121B());
    const QByteArray inner = innerPackage(1);
    const RecoveryRecord r = recover(writePackage(
        recoveryPackage(identityRecord(5121, 1, 99), inner, stored("e.bin", "\\COMMON\\appl", "cfg"), false)));
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(r.serials, QList<int>{99});
    // The entry has to turn up byte for byte as it was stored; compressing it during the rebuild
    // would break this check.
    EXPECT_TRUE(rebuilt().contains(entryBytes(stored("e.bin", "\\COMMON\\appl", "cfg"))));
}

struct BadRecoveryCase
{
    const char *what;
    QByteArray package;
    QString error;
    // Whether the worker had already taken over the board from the identity record when it refused
    // the package.
    bool overridesSet;
};

void PrintTo(const BadRecoveryCase &c, std::ostream *os) { *os << c.what; }

// Entry 0 claims 100000 bytes of compressed data, far more than the whole package holds.
QByteArray pastTheFile()
{
    Entry id = compressed("identity.bin", "", identityRecord(5121, 1, 5));
    id.compressedLength = 100000;
    return package({id, compressed("package.qxz", "", innerPackage()), recoveryEntry()});
}

class BadRecovery : public Recovery, public testing::WithParamInterface<BadRecoveryCase>
{};

TEST_P(BadRecovery, IsRefusedWithItsText)
{
    const BadRecoveryCase &c = GetParam();
    startKit(kit5121B());
    const QMap<QString, QByteArray> before = tree();
    const RecoveryRecord r = recover(writePackage(c.package));
    EXPECT_EQ(r.errors, QStringList(c.error));
    EXPECT_TRUE(r.serials.isEmpty());
    // The kit is a 5121, so the number 4120 can only come from the identity record of the package.
    // The comparison therefore covers both outcomes of overridesSet.
    EXPECT_EQ(m_connection->getBoardInfo()->boardId() == 4120, c.overridesSet);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 0);
}

const QByteArray id4120 = identityRecord(4120, 0, 5);

// Flips the lowest bit of the middle byte and keeps the length, so a check of sizes cannot notice
// the change. The input must not be empty.
QByteArray flippedInTheMiddle(QByteArray bytes)
{
    bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
    return bytes;
}

// The recovery entry's payload damaged: it is copied into the rebuilt package as stored.
QByteArray damagedRecoveryEntry()
{
    Entry entry = recoveryEntry();
    entry.payload = flippedInTheMiddle(deflate(entry.data));
    return recoveryPackage(id4120, innerPackage(), entry);
}

// The inner package itself whole as entry 1, but one of its entries damaged.
QByteArray damagedInnerEntry()
{
    // The data is stored without compression, so a flipped bit causes no decoding error. Only a
    // check of the content can find it.
    Entry file = stored("f.bin", "\\COMMON\\appl", QByteArray(2000, 'f'));
    file.payload = flippedInTheMiddle(file.data);
    return recoveryPackage(id4120, applicationPackage("5121B", {file}), recoveryEntry());
}

// The recovery package is whole here; only the package inside its entry 1 ends 5 bytes early.
QByteArray innerPackageCutShort() { return recoveryPackage(id4120, innerPackage().chopped(5), recoveryEntry()); }

// The board is taken over only in the last two cases. There the recovery package itself is sound,
// so its identity record is applied before the rebuild meets the damage in the inner package. A
// short identity record, a wrong number of entries or damage to the outer entries is found earlier
// and leaves the board info alone.
INSTANTIATE_TEST_SUITE_P(
    Packages, BadRecovery,
    testing::Values(
        BadRecoveryCase{"short entry 0",
                        package({compressed("identity.bin", "", id4120.left(39)),
                                 compressed("package.qxz", "", innerPackage()), recoveryEntry()}),
                        "Inconsistent package", false},
        BadRecoveryCase{"entry 0 pointing past the file", pastTheFile(), "Inconsistent package", false},
        BadRecoveryCase{"2 entries", package({compressed("identity.bin", "", id4120), recoveryEntry()}),
                        "Invalid recovery package - wrong file count", false},
        BadRecoveryCase{"4 entries",
                        package({compressed("identity.bin", "", id4120), compressed("package.qxz", "", innerPackage()),
                                 recoveryEntry(), recoveryEntry()}),
                        "Invalid recovery package - wrong file count", false},
        BadRecoveryCase{"recovery entry cut short", recoveryPackage(id4120, innerPackage(), recoveryEntry()).chopped(5),
                        "Inconsistent package", false},
        BadRecoveryCase{"recovery entry's payload damaged", damagedRecoveryEntry(), "Inconsistent package", false},
        BadRecoveryCase{"inner package's entry damaged", damagedInnerEntry(), "Inconsistent package", true},
        BadRecoveryCase{"inner package cut short", innerPackageCutShort(), "Inconsistent package", true}));

TEST_F(Recovery, MissingFileFifoAndFolderAreNotOpened)
{
    startKit(kit5121B());
    const QString fifo = m_dir.filePath("pipe.qxr");
    // Opening a FIFO for reading normally blocks until a writer opens it too. No writer exists
    // here, so a worker that tried would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {m_dir.filePath("missing.qxr"), fifo, m_dir.path()}) {
        const RecoveryRecord r = recover(path);
        EXPECT_EQ(r.errors, QStringList("Failed to open file: " + path));
        EXPECT_TRUE(r.serials.isEmpty());
    }
}

} // namespace
