// "--install" as a user runs it: the built program against a simulated kit kept in a state folder.

#include "packagewriter.h"
#include "programrun.h"

#include "commander/clock/clock.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using namespace packagewriter;

// Runs the built program as a separate process and checks its exit code, its output and the files
// it leaves on a simulated kit. The environment names the scenario and a state folder; that folder
// is the link between runs, and kitFile() opens it afterwards with a kit of its own. Package
// helpers build one whole package and then cut or alter it. The damaged cases each start from a
// copy of a kit that was installed once for the suite.
const QString devKit = QStringLiteral(ZK_SCENARIO_DIR "/install-devkit.ini");
const QString plainProbe = QStringLiteral(ZK_SCENARIO_DIR "/plain-probe.ini");

// Holds one file for all boards, one for 5121B in a subfolder and one for 4120A, so a 5121B
// install must take the first two and skip the third.
QByteArray goodPackage()
{
    return applicationPackage("5121B 5121C\n", {compressed("x.bin", "\\COMMON\\appl", "common image"),
                                                compressed("y.bin", "\\5121B\\appl\\sub", "board image"),
                                                compressed("z.bin", "\\4120A\\appl", "other board")});
}

class InstallCommandLine : public testing::Test
{
protected:
    zktest::ProgramRun run(const QStringList &arguments, const QString &scenario = devKit)
    {
        zktest::RunOptions options;
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), scenario);
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), stateFolder(scenario));
        // One minute, after which a hanging program counts as not finished.
        options.timeoutMs = 60000;
        return zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), arguments, options);
    }

    // One state folder per scenario: a state holds one target.
    QString stateFolder(const QString &scenario)
    {
        // The scenario install-devkit.ini gives state-install-devkit. Two scenarios with the same
        // base name would share a folder, so tests that write their own use a new name.
        return m_dir.filePath(QStringLiteral("state-") + QFileInfo(scenario).completeBaseName());
    }

    // The default name is reused, so a second call without a name replaces the first package; a
    // test that needs two at once must name one.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("firmware.qxz"))
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The kit's files as the program left them.
    QByteArray kitFile(const QString &scenario, const QString &path)
    {
        simkit::Scenario s;
        QString error;
        EXPECT_TRUE(simkit::Scenario::fromFile(scenario, &s, &error)) << error.toStdString();
        // Opens the state folder the program used, so call this only after the run has ended.
        simkit::SimKit kit(s, std::make_shared<commander::SimulatedClock>(), stateFolder(scenario));
        const simkit::KitFileSystem::Node *node = kit.boardController().files().find(path);
        // A missing path and a folder both give the marker, which keeps them apart from a file
        // that exists but is empty.
        return node && !node->folder ? node->data : QByteArray("<none>");
    }

    QTemporaryDir m_dir;
};

TEST_F(InstallCommandLine, InstallsAndPrintsItsSteps)
{
    for (const char *option : {"--install", "-i"}) {
        // Removes the kit state of the previous round, so that -i also starts from the original
        // firmware; the path itself stays the same.
        m_dir.remove();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        const zktest::ProgramRun r = run({QString::fromLatin1(option), write(goodPackage())});
        EXPECT_EQ(r.exitCode, 0) << r;
        // The kit is off USB for 1.5 s after each reset: the fourth absent check of each wait prints its line.
        EXPECT_EQ(r.out, "Checking manifest...\n"
                         "Manifest ok, checking if target is running bootloader...\n"
                         "Entering boot monitor for application upgrade...\n"
                         "Resetting kit...\n"
                         "Waiting for kit to reset...\n"
                         "Package is usable.\n"
                         "Deleting previous firmware...\n"
                         "Installing files...\n"
                         "Restarting target...\n"
                         "Resetting kit...\n"
                         "Waiting for kit to reset...\n"
                         "Finished!\n")
            << r;
        EXPECT_EQ(r.err, QByteArray()) << r;
        EXPECT_EQ(kitFile(devKit, "\\appl\\x.bin"), "common image");
        EXPECT_EQ(kitFile(devKit, "\\appl\\sub\\y.bin"), "board image");
        // The file for 4120A must not be installed, and main.bin, the earlier firmware, must be
        // gone, while the user's file in \FLASH stays.
        EXPECT_EQ(kitFile(devKit, "\\appl\\z.bin"), "<none>");
        EXPECT_EQ(kitFile(devKit, "\\appl\\main.bin"), "<none>");
        EXPECT_EQ(kitFile(devKit, "\\FLASH\\keep.bin"), "user file");
    }
}

TEST_F(InstallCommandLine, BoardOverridesBeforeTheInstall)
{
    QFile scenario(m_dir.filePath(QStringLiteral("kit4120.ini")));
    QFile original(devKit);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && scenario.open(QIODevice::WriteOnly));
    // The copy reports board 0x4120 with variant 0, which the manifest, naming 5121B and 5121C,
    // does not cover without the overrides.
    scenario.write(
        original.readAll().replace("board_id = 0x5121", "board_id = 0x4120").replace("variant = 1", "variant = 0"));
    // Closing flushes the text to disk before the program reads it.
    scenario.close();
    const zktest::ProgramRun r =
        run({"--board", "5121", "--variant", "B", "--install", write(goodPackage())}, scenario.fileName());
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.endsWith("Finished!\n")) << r;
    EXPECT_EQ(kitFile(scenario.fileName(), "\\appl\\sub\\y.bin"), "board image");
}

TEST_F(InstallCommandLine, FailuresEndTheRunBeforeTheNextSwitch)
{
    const QString other = write(applicationPackage("4120A\n", {}), QStringLiteral("other.qxz"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.qxz"));
    // Where --kitinfo follows, it would print the board information if the program went on after
    // the failed install. The first case has nothing after --install, so that the operand is truly
    // missing.
    struct Case
    {
        QStringList arguments;
        QString scenario;
        QString error;
    } cases[] = {
        {{"--install"}, devKit, "Please supply a qxz package to install."},
        {{"--install", missing, "--kitinfo"}, devKit, "Could not open file: " + missing + "."},
        {{"-i", write(goodPackage()), "--kitinfo"}, plainProbe, "Vorsande Kit not detected."},
        {{"--install", other, "--kitinfo"}, devKit, "This package is not intended for a 5121B board"},
    };
    for (const Case &c : cases) {
        const zktest::ProgramRun r = run(c.arguments, c.scenario);
        EXPECT_EQ(r.exitCode, 1) << r;
        EXPECT_TRUE(r.errHasLine(c.error)) << r;
        EXPECT_FALSE(r.out.contains("Board information:")) << r;
    }
    // The old firmware still has its full 4096 bytes after the failed runs on this kit, so none of
    // them got as far as the deletion.
    EXPECT_EQ(kitFile(devKit, "\\appl\\main.bin").size(), 4096);
}

TEST_F(InstallCommandLine, FifoAndFolderAreRefusedAtOnce)
{
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.qxz"));
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does so here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_dir.filePath(QStringLiteral("folder.qxz"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &operand : {fifo, folder}) {
        zktest::ProgramRun r = run({"--install", operand, "--kitinfo"});
        // Tells a prompt refusal from a program that was still waiting at the timeout.
        EXPECT_TRUE(r.finished) << r;
        EXPECT_EQ(r.exitCode, 1) << r;
        EXPECT_TRUE(r.errHasLine("Could not open file: " + operand + ".")) << r;
    }
}

// Every file under `folder` by its relative path, with its bytes.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    // Works down through the subfolders, hidden entries included. An empty folder adds no key, so
    // its appearance or loss would not be noticed.
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    for (const QFileInfo &info : root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            const QMap<QString, QByteArray> inner = folderBytes(info.filePath());
            // Keys from a subfolder get its name in front: b inside a becomes a/b.
            for (auto it = inner.begin(); it != inner.end(); ++it)
                files.insert(info.fileName() + '/' + it.key(), it.value());
            continue;
        }
        QFile file(info.filePath());
        // An unreadable file gets a marker, so it cannot pass for an empty one.
        files.insert(info.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// Copies the files of one flat folder.
void copyFolder(const QString &from, const QString &to)
{
    // A failed assertion here leaves only this helper, not the test that called it; the caller
    // must check that the copy holds something.
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + '/' + name, to + '/' + name)) << name.toStdString();
}

// Makes repeatable test bytes that depend on the size and seed alone.
QByteArray image(int size, int seed)
{
    QByteArray data(size, '\0');
    // Without the shifted term the bytes would repeat every 256. With seed 7, byte 0 is 0 but byte
    // 256 is 1792 + 2, which keeps the low eight bits, 2.
    for (int i = 0; i < size; ++i)
        data[i] = char(i * seed + (i >> 7));
    return data;
}

// A manifest, a stored and a compressed file: the package every damaged one below is made from.
QVector<Entry> wholeEntries()
{
    // The order is relied on below: index 0 is the manifest, 1 the stored file and 2 the
    // compressed one. The seeds 7 and 13 keep the two files distinguishable.
    return {compressed("appl.typ", "", "5121B\n"), stored("x.bin", "\\COMMON\\appl", image(3000, 7)),
            compressed("y.bin", "\\5121B\\appl\\cfg", image(3000, 13))};
}

// Where each entry of the whole package starts, and the end of the file.
QVector<int> entryStarts()
{
    // Gives one value more than there are entries: for three entries, [0] to [2] are their starts
    // and [3] is the length of the file.
    QVector<int> starts{0};
    for (const Entry &e : wholeEntries())
        starts << starts.last() + entryBytes(e).size();
    return starts;
}

// A length at or past the end returns the whole package.
QByteArray cutAt(int length) { return package(wholeEntries()).left(length); }

// The whole package with one entry changed.
QByteArray withEntry(int index, const std::function<void(Entry *)> &change)
{
    // The change is made to a fresh copy before the bytes are laid out, so a wrong length or
    // checksum is written as given while the other entries stay whole.
    QVector<Entry> entries = wholeEntries();
    change(&entries[index]);
    return package(entries);
}

// The payload of an entry with one byte in its middle flipped.
void flipPayloadByte(Entry *e)
{
    // A compressed entry is deflated first, so that the flipped bit lies in the bytes as written
    // and not in the source data.
    QByteArray payload = e->compressed ? deflate(e->data) : e->data;
    // For the 3000 stored bytes this is byte 1500. The length stays the same, so only the content
    // can give the damage away.
    payload[payload.size() / 2] = char(payload.at(payload.size() / 2) ^ 0x01);
    e->payload = payload;
}

struct DamagedCase
{
    const char *what;
    QByteArray package;
};

// The test framework finds this function by the argument's type and prints the short label instead
// of the package bytes.
void PrintTo(const DamagedCase &c, std::ostream *os) { *os << c.what; }

QVector<DamagedCase> damagedPackages()
{
    // Cuts are given relative to these starts. Each entry has a 1024-byte header, so at[2] + 1023
    // loses the header's last byte and at[1] + 1024 + 1500 stops halfway through the stored file.
    const QVector<int> at = entryStarts();
    const int fileEnd = at.last();
    // The false lengths reach beyond the file in different ways: 100000 exceeds the whole package,
    // 9000 exceeds all that follows the stored entry's header, and the last entry's true length
    // plus one misses by a single byte.
    QVector<DamagedCase> cases{
        {"cut inside the manifest's header", cutAt(at[0] + 500)},
        {"cut inside the manifest's payload", cutAt(at[0] + 1024 + 3)},
        {"cut inside the stored entry's header", cutAt(at[1] + 1)},
        {"cut inside the stored entry's payload", cutAt(at[1] + 1024 + 1500)},
        {"cut inside the compressed entry's header", cutAt(at[2] + 1023)},
        {"cut inside the compressed entry's payload", cutAt(at[2] + 1024 + (fileEnd - at[2] - 1024) / 2)},
        {"cut one byte before the end", cutAt(fileEnd - 1)},
        {"manifest's compressed length past the end", withEntry(0, [](Entry *e) { e->compressedLength = 100000; })},
        {"stored entry's length past the end", withEntry(1, [](Entry *e) { e->imageLength = 9000; })},
        {"compressed entry's length one byte past the end",
         withEntry(2, [](Entry *e) { e->compressedLength = quint32(deflate(e->data).size() + 1); })},
        {"flipped byte in the stored entry's payload", withEntry(1, flipPayloadByte)},
        {"flipped byte in the compressed entry's payload", withEntry(2, flipPayloadByte)},
        {"wrong CRC of the stored entry", withEntry(1, [](Entry *e) { e->imageCrc32 = crc32Of(e->data) ^ 1; })},
        {"wrong CRC of the compressed entry", withEntry(2, [](Entry *e) { e->imageCrc32 = crc32Of(e->data) ^ 1; })},
    };
    return cases;
}

// Each damaged package goes over a kit that holds a good install; the kit's state folder must come out as
// it went in.
class DamagedPackage : public InstallCommandLine, public testing::WithParamInterface<DamagedCase>
{
protected:
    // Runs once before the first case and installs the whole package through the program itself.
    // It is static, so it has no m_dir or run() to use and sets the environment on its own.
    static void SetUpTestSuite()
    {
        installedKit = new QTemporaryDir;
        zktest::RunOptions options;
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), devKit);
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), installedKit->filePath("state"));
        const QString path = installedKit->filePath(QStringLiteral("whole.qxz"));
        ASSERT_TRUE(writeFile(path, package(wholeEntries())));
        const zktest::ProgramRun r = zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), {"--install", path}, options);
        ASSERT_EQ(r.exitCode, 0) << r;
    }

    // Deleting the object also removes the folder from disk.
    static void TearDownTestSuite()
    {
        delete installedKit;
        installedKit = nullptr;
    }

    // Shared by the cases, which only copy from it and must not change it.
    static QTemporaryDir *installedKit;
};

QTemporaryDir *DamagedPackage::installedKit = nullptr;

TEST_P(DamagedPackage, IsRefusedAndTheKitIsUntouched)
{
    const QString state = stateFolder(devKit);
    // Has to happen before the run, so that the program finds the installed kit instead of
    // creating a new one.
    copyFolder(installedKit->filePath("state"), state);
    // Taken after the copy and before the run. The package is written beside the state folder, not
    // in it, so it does not disturb the comparison.
    const QMap<QString, QByteArray> before = folderBytes(state);
    ASSERT_FALSE(before.isEmpty());
    const zktest::ProgramRun r = run({"--install", write(GetParam().package)});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.errHasLine("Inconsistent package.")) << r;
    // The damage must be found before the deletion starts, or the kit would be left without its
    // firmware.
    EXPECT_FALSE(r.out.contains("Deleting previous firmware...")) << r;
    EXPECT_FALSE(r.out.contains("Finished!")) << r;
    // Compared as a bool, because an equality assertion would print the contents of both folders
    // on a mismatch.
    EXPECT_TRUE(folderBytes(state) == before);
    EXPECT_EQ(kitFile(devKit, "\\appl\\cfg\\y.bin"), image(3000, 13));
}

INSTANTIATE_TEST_SUITE_P(Packages, DamagedPackage, testing::ValuesIn(damagedPackages()));

TEST_F(InstallCommandLine, CutAtAnEntryBoundaryInstallsTheShorterPackage)
{
    // The cut falls exactly where the third entry starts, so the manifest and the stored file are
    // both complete and nothing marks the package as shortened.
    const zktest::ProgramRun r = run({"--install", write(cutAt(entryStarts()[2]))});
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.endsWith("Finished!\n")) << r;
    EXPECT_EQ(kitFile(devKit, "\\appl\\x.bin"), image(3000, 7));
    // The cut-off file is absent, and the old main.bin is still deleted, as in a normal install.
    EXPECT_EQ(kitFile(devKit, "\\appl\\cfg\\y.bin"), "<none>");
    EXPECT_EQ(kitFile(devKit, "\\appl\\main.bin"), "<none>");
}

TEST_F(InstallCommandLine, WriteErrorAfterTheDeletionEndsWithItsTextNotFinished)
{
    QFile original(devKit);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The new name also gives this scenario a state folder of its own.
    const QString scenario = m_dir.filePath(QStringLiteral("refusing-writes.ini"));
    // The boot monitor runs, so the first file written is the package's first file, after the deletion.
    ASSERT_TRUE(writeFile(scenario, original.readAll().replace("mode = application", "mode = bootmonitor") +
                                        "\n[faults]\nnack = 0x0100\n"));
    const zktest::ProgramRun r = run({"--install", write(package(wholeEntries()))}, scenario);
    EXPECT_EQ(r.exitCode, 1) << r;
    // The two lines must stand next to each other, which shows that the failure came after the
    // deletion and during the file writes.
    EXPECT_TRUE(r.out.contains("Deleting previous firmware...\nInstalling files...\n")) << r;
    EXPECT_FALSE(r.out.contains("Finished!")) << r;
    EXPECT_TRUE(r.errHasLine("Failed to install file")) << r;
}

} // namespace
