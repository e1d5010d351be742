// Flashing, protecting and locking from zKCommander's command line: the built program against the
// simulated kit, with its state kept in a folder between runs.

#include "programrun.h"
#include "tests/commander/targetsim/loaderhost.h"
#include "tests/support/qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

using zktest::byteDifference;
using zktest::ProgramRun;

// A Qt resource path, handed over as an argument: the program under test opens it from its own
// resources, not this test.
const QString norLoader = QStringLiteral(":/mod/k512_pc_common/code/flashloader/flashnor.bin");

QString scenario(const char *name)
{
    return QStringLiteral(ZK_SCENARIO_DIR "/") + QLatin1String(name) + QStringLiteral(".ini");
}

// A working folder with the simulated kit's state folder in it.
struct Workspace
{
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QString state() const { return path("state"); }
    QString statePath(const char *name) const { return QDir(state()).filePath(QLatin1String(name)); }

    // Returns the full path, ready to use as an argument. The file is closed on return, so the
    // program finds all the bytes, and a second call with the same name replaces the contents.
    QString image(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A memory's file ("flash.bin", ...) as the state folder's last save named it: flash-<N>.bin.
    QString memoryPath(const char *name) const
    {
        // Cuts off ".bin", so "flash.bin" becomes "flash" and the pattern "flash-*.bin" matches a
        // saved flash-1.bin.
        const QString memory = QString::fromLatin1(name).chopped(4);
        const QStringList saved = QDir(state()).entryList({memory + QStringLiteral("-*.bin")}, QDir::Files);
        // Just one match counts as the saved memory. With none or several the plain name is used,
        // and where no such file exists stateFile() gives an empty array, which fails the
        // comparisons with expected bytes.
        return saved.size() == 1 ? QDir(state()).filePath(saved.first()) : statePath(name);
    }

    QByteArray stateFile(const char *name) const
    {
        QFile file(memoryPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The lock words lie one after another in little-endian order, so word 1 is bytes 4 to 7. The
    // file must reach as far as the word asked for; 128 words take 512 bytes.
    quint32 lockWord(int n) const { return qFromLittleEndian<quint32>(stateFile("lockbits.bin").constData() + 4 * n); }

    // A null scenario name empties both variables, so the program runs without a simulated kit.
    // `options` is a copy: the time limit and the two variables are overwritten here, while the
    // caller's other settings stay.
    ProgramRun run(const QStringList &arguments, const char *scenarioName = "flash-kit",
                   zktest::RunOptions options = {}) const
    {
        options.timeoutMs = 60000;
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"),
                                   scenarioName ? scenario(scenarioName) : QString());
        options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), scenarioName ? state() : QString());
        return zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), arguments, options);
    }

    // Flashes an earlier image at 0 and gives back the whole flash as the state folder then holds it.
    QByteArray earlierImage(const char *scenarioName = "flash-kit") const
    {
        // Runs the whole program once, so the state folder exists and its flash holds 0x2000 known
        // bytes. A test can then tell flash that was left alone from flash that was erased.
        const ProgramRun r =
            run({QStringLiteral("--flash"), image("earlier.bin", patternImage(0x2000, 0xE1))}, scenarioName);
        EXPECT_EQ(r.exitCode, 0) << r;
        return stateFile("flash.bin");
    }
};

// Runs within one test share the workspace, so a later run finds the flash, the lock bits and the
// debug lock as the earlier one saved them. Each test starts with a fresh kit.
class FlashCommandLine : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_ws.dir.isValid()); }

    Workspace m_ws;
};

TEST_F(FlashCommandLine, VerifiedFlashAtAnAddressEndsWithFinished)
{
    const QByteArray bytes = patternImage(5000, 1);
    const QString app = m_ws.image("app.bin", bytes);
    // "--verify" and "--address" stand before the "--flash" they apply to; the "Verifying
    // flash..." line below comes from the first.
    const ProgramRun r = m_ws.run({QStringLiteral("--verify"), QStringLiteral("--address"), QStringLiteral("0x1000"),
                                   QStringLiteral("--flash"), app, QStringLiteral("--reset")});
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.out, QByteArray("Start address set to 0x00001000.\n"
                                "Flashing \"") +
                         app.toUtf8() +
                         "\"\n"
                         "Uploading flashloader...\n"
                         "Waiting for flashloader to become ready...\n"
                         "Erasing Flash...\n"
                         "Flashing UVK32...\n"
                         "Verifying flash...\n"
                         "Finished!\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(byteDifference(m_ws.stateFile("flash.bin").mid(0x1000, bytes.size()), bytes), "");
    // Nothing below the start address was written, so the fresh kit's flash still reads as erased
    // there.
    EXPECT_EQ(m_ws.stateFile("flash.bin").left(0x1000), QByteArray(0x1000, '\xff'));
}

TEST_F(FlashCommandLine, ProtectedRangeRefusesALaterFlash)
{
    ProgramRun r = m_ws.run({QStringLiteral("--protect"), QStringLiteral("4096"), QStringLiteral("8192")});
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.out, "Flash successfully write protected.\n");
    // Pages 8 to 16 of 512 bytes: the page holding the stop address is protected too.
    EXPECT_EQ(m_ws.lockWord(0), 0xFFFE00FFu);

    const QString app = m_ws.image("app.bin", patternImage(600, 2));
    // A separate process, so the protection can only have come from the saved state. Address
    // 0x1000 is the start of page 8, the first protected one.
    r = m_ws.run({QStringLiteral("--address"), QStringLiteral("0x1000"), QStringLiteral("--flash"), app,
                  QStringLiteral("--reset")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot write to flash: Flash is locked.\n");
    EXPECT_FALSE(r.out.contains("Finished!"));
    // The refusal must come before anything is erased or written.
    EXPECT_EQ(m_ws.stateFile("flash.bin").mid(0x1000, 600), QByteArray(600, '\xff'));

    // "--unprotect" has to come before "--flash", as the switches take effect in the order given.
    r = m_ws.run({QStringLiteral("--unprotect"), QStringLiteral("--address"), QStringLiteral("0x1000"),
                  QStringLiteral("--flash"), app});
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.startsWith("Disabling write protection on flash...\nFlash is now writeable.\n")) << r;
    EXPECT_EQ(byteDifference(m_ws.stateFile("flash.bin").mid(0x1000, 600), patternImage(600, 2)), "");
}

TEST_F(FlashCommandLine, TwoImagesAtTwoAddresses)
{
    const QString a = m_ws.image("a.bin", patternImage(3000, 3));
    const QString b = m_ws.image("b.bin", patternImage(2000, 4));
    // Each "--address" holds for the "--flash" after it. The second image goes below the first: it
    // fills bytes 0 to 1999, the first one 4096 to 7095, so the check of the first also shows that
    // the second flash did not erase it.
    const ProgramRun r = m_ws.run({QStringLiteral("--address"), QStringLiteral("0x1000"), QStringLiteral("--flash"), a,
                                   QStringLiteral("--address"), QStringLiteral("0"), QStringLiteral("--flash"), b});
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(byteDifference(m_ws.stateFile("flash.bin").mid(0x1000, 3000), patternImage(3000, 3)), "");
    EXPECT_EQ(byteDifference(m_ws.stateFile("flash.bin").left(2000), patternImage(2000, 4)), "");
}

TEST_F(FlashCommandLine, LockedChipIsUnlockedThroughTheKit)
{
    const QString app = m_ws.image("app.bin", patternImage(100, 5));
    // The lock comes last because the chip cannot be reached through the debug interface
    // afterwards, as the next two runs show.
    ProgramRun r = m_ws.run({QStringLiteral("--flash"), app, QStringLiteral("--lock")});
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.contains("Locking debug interface...\nLock successful.\n")) << r;

    // New processes find the chip still locked: the lock is part of the saved state. Neither
    // reading the chip nor locking it again works.
    r = m_ws.run({QStringLiteral("--mcuinfo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error reading MCU information.\n");
    r = m_ws.run({QStringLiteral("--lock")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "An error occured while trying to lock the UVK32.\n");

    // Both switches in one run: the chip must be readable as soon as the unlock is done, without a
    // new connection by another process.
    r = m_ws.run({QStringLiteral("--unlock"), QStringLiteral("--mcuinfo")});
    EXPECT_EQ(r.exitCode, 0) << r;
    // The unlock erases the chip.
    EXPECT_EQ(m_ws.stateFile("flash.bin").left(100), QByteArray(100, '\xff'));
}

TEST_F(FlashCommandLine, NorFlashThroughTheNorLoader)
{
    const QByteArray bytes = patternImage(10000, 6);
    const QString nor = m_ws.image("nor.bin", bytes);
    // "--flashloader" must stand before "--flash" to replace the default loader. The NOR flash
    // begins at 0x8C000000, so this address is offset 0x100 in nor.bin, where the check below
    // looks.
    const ProgramRun r =
        m_ws.run({QStringLiteral("--flashloader"), norLoader, QStringLiteral("--verify"), QStringLiteral("--address"),
                  QStringLiteral("0x8C000100"), QStringLiteral("--flash"), nor},
                 "flash-devkit-nor");
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.startsWith("Using file: " + norLoader.toUtf8() + " as flashloader.\n")) << r;
    EXPECT_TRUE(r.out.contains("Finished!\n")) << r;
    EXPECT_EQ(byteDifference(m_ws.stateFile("nor.bin").mid(0x100, bytes.size()), bytes), "");
}

TEST_F(FlashCommandLine, FailedFlashEndsTheRun)
{
    const QString app = m_ws.image("app.bin", patternImage(16, 7));
    // The address lies outside the flash. "--mcuinfo" follows so that its "Chip Type" line would
    // give away a run that went on after the failure.
    const ProgramRun r = m_ws.run({QStringLiteral("--address"), QStringLiteral("0x0FE08000"), QStringLiteral("--flash"),
                                   app, QStringLiteral("--mcuinfo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Invalid flash address.\n");
    EXPECT_FALSE(r.out.contains("Chip Type"));
}

TEST_F(FlashCommandLine, FlashWithoutAProbe)
{
    const QString app = m_ws.image("app.bin", patternImage(16, 8));
    // The null scenario leaves the program without a kit; it then ends before it prints anything
    // on standard output.
    const ProgramRun r = m_ws.run({QStringLiteral("--flash"), app}, nullptr);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Could not open J-Link connection.\n"
                     "No J-Link library on this platform: no probe can be opened; ZKCOMMANDER_SIM=<scenario file> "
                     "runs against the simulated kit.\n");
}

TEST_F(FlashCommandLine, ProtectRefusesAnUnreadableTarget)
{
    const ProgramRun r =
        m_ws.run({QStringLiteral("--protect"), QStringLiteral("0"), QStringLiteral("512")}, "unreadable-target");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Error reading MCU information.\n");
}

// A name that is not valid UTF-8 is opened with the bytes it was given.
TEST_F(FlashCommandLine, ImageNameThatIsNotUtf8)
{
    const QByteArray bytes = patternImage(700, 9);
    // 0xE9 announces a three-byte UTF-8 character, but a plain '.' follows, so the name cannot be
    // decoded. It is put together as bytes and opened with fopen for that reason.
    const QByteArray name = QFile::encodeName(m_ws.dir.path()) + "/caf\xe9.bin";
    FILE *raw = std::fopen(name.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), raw), size_t(bytes.size()));
    std::fclose(raw);
    // The shell hands the program the raw bytes; a QString argument could not carry them.
    zktest::RunOptions options;
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), scenario("flash-kit"));
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), m_ws.state());
    // The folder travels in the environment, so the script can put it in quotes and its characters
    // need no escaping.
    options.environment.insert(QStringLiteral("ZK_IMAGE_FOLDER"), m_ws.dir.path());
    // The argument after the script becomes `$0`, the program's path. The shell's printf turns the
    // octal \351 into 3*64 + 5*8 + 1 = 233, the byte 0xE9. Through `exec` the program takes the
    // shell's place, so the exit status and the output are its own.
    const ProgramRun r = zktest::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" --verify --flash \"$ZK_IMAGE_FOLDER/$(printf 'caf\\351.bin')\""),
         QStringLiteral(ZKCOMMANDER_PATH)},
        options);
    // The temporary folder's clean-up cannot name the file either.
    std::remove(name.constData());
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_TRUE(r.out.contains("Finished!\n")) << r;
    EXPECT_EQ(byteDifference(m_ws.stateFile("flash.bin").left(bytes.size()), bytes), "");
}

// One run of bad input or of a fault that must not pass for success: what the program says, and what the
// state folder holds afterwards.
struct RunCase
{
    // Used as the test's name, so it must be unique in the table and consist of letters and
    // digits.
    const char *name;
    const char *scenario;
    // Prepares the workspace and gives back the arguments.
    std::function<QStringList(const Workspace &)> setUp;
    int exitCode;
    // The whole standard error, %1 standing for the workspace folder; null: checked by `check` alone.
    const char *err;
    // Runs after the comparisons of status and error text, for what they do not cover: standard
    // output and the state folder.
    std::function<void(const Workspace &, const ProgramRun &)> check = nullptr;
    // Set by the cases that take the write permission from the state folder and need the program
    // to be bound by it.
    bool honourPermissions = false;
};

void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class BadRuns : public testing::TestWithParam<RunCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_ws.dir.isValid()); }

    Workspace m_ws;
};

// setUp prepares the folder and gives the arguments, the program runs once on the case's scenario,
// then status, error text and the case's own check follow. The checks that are not fatal let
// `check` run even after a mismatch, which matters where it restores the folder's permissions.
TEST_P(BadRuns, SayWhatWentWrongAndKeepTheState)
{
    const RunCase &c = GetParam();
    // Must come before the run below, as setUp may itself run the program to give the kit an
    // earlier state.
    const QStringList arguments = c.setUp(m_ws);
    zktest::RunOptions options;
    options.honourPermissions = c.honourPermissions;
    const ProgramRun r = m_ws.run(arguments, c.scenario, options);
    // A program that hangs, for example on a FIFO, fails here.
    ASSERT_TRUE(r.finished) << r;
    EXPECT_EQ(r.exitCode, c.exitCode) << r;
    if (c.err) {
        EXPECT_EQ(r.err, QString::fromUtf8(c.err).replace(QLatin1String("%1"), m_ws.dir.path()).toUtf8());
    }
    if (c.check)
        c.check(m_ws, r);
}

// The flash as it was before the run, byte for byte.
std::function<QStringList(const Workspace &)> withEarlierImage(std::function<QStringList(const Workspace &)> then)
{
    // Captures `then` by value, because the returned function is kept in the table long after this
    // call has ended.
    return [then](const Workspace &ws) {
        const QByteArray before = ws.earlierImage();
        // The copy lies beside the state folder, not in it, so it does not show up in listings of
        // that folder. It is taken before `then` runs, which may damage the state or make it
        // read-only.
        ws.image("before.flash", before);
        return then(ws);
    };
}

// Needs the copy that withEarlierImage() made. A flash file that has vanished reads as empty and
// so counts as a difference.
void flashUnchanged(const Workspace &ws, const ProgramRun &)
{
    QFile before(ws.path("before.flash"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(byteDifference(ws.stateFile("flash.bin"), before.readAll()), "");
}

// A fresh kit that the run did not change: its folder holds the lock alone, nothing was saved.
void nothingSaved(const Workspace &ws, const ProgramRun &)
{
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // fail the check.
    EXPECT_EQ(QDir(ws.state()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("state.lock")});
}

// Opening a FIFO for reading blocks until someone writes to it, and nobody does here; the program
// has to notice what it is before it opens it that way.
QString fifo(const Workspace &ws, const char *name)
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(ws.path(name)).constData(), 0600), 0);
    return ws.path(name);
}

void lockWords(const Workspace &ws, std::vector<quint32> words)
{
    // Words that the case does not list must be all ones, so a page protected by mistake anywhere
    // in the 128 words is found.
    words.resize(128, 0xFFFFFFFF);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(ws.lockWord(n), words[size_t(n)]) << "lock word " << n;
}

// Takes the lock file away, lists the folder's files in list.txt beside it and makes the folder read-only.
std::function<QStringList(const Workspace &)> readOnlyWithoutLock(const QStringList &arguments)
{
    return [arguments](const Workspace &ws) {
        // The order counts: removing the lock needs a writable folder, the list must show the
        // folder without it, and the permissions go last.
        EXPECT_TRUE(QFile::remove(ws.statePath("state.lock")));
        ws.image("list.txt", QDir(ws.state()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toUtf8());
        // The owner can still list the folder and open its files but can no longer create, rename
        // or remove any in it.
        EXPECT_TRUE(QFile::setPermissions(ws.state(), QFile::ReadOwner | QFile::ExeOwner));
        return arguments;
    };
}

// Differs from the notice in readOnlyStateFolder, where the lock file is still there: without it
// the program also says that it does not lock the folder.
QByteArray readOnlyNotice(const Workspace &ws)
{
    return "zKCommander: ZKCOMMANDER_SIM_STATE: the folder " + ws.state().toUtf8() +
           " is read-only (Permission denied): this run does not lock it and cannot save the simulated kit's "
           "state there\n";
}

// The read-only folder holds the files it held, the flash as before the run.
void leftAsItWas(const Workspace &ws)
{
    // Comes first because the assertion below may return early, and the temporary folder cannot be
    // removed while its files are in a read-only one.
    QFile::setPermissions(ws.state(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile list(ws.path("list.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(ws.state()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toUtf8(), list.readAll());
    // flashUnchanged() ignores the run, so an empty one will do.
    flashUnchanged(ws, ProgramRun());
}

QStringList protect(const char *start, const char *stop)
{
    return {QStringLiteral("--protect"), QLatin1String(start), QLatin1String(stop)};
}

// Cases that start from a fresh kit check that nothing was saved; those wrapped in
// withEarlierImage() check that the earlier flash survived. A null error text marks cases whose
// message is compared in `check`, because it is long or holds text the table does not fix.
INSTANTIATE_TEST_SUITE_P(
    Table, BadRuns,
    testing::Values(
        RunCase{"fifoAsImage", "flash-kit",
                [](const Workspace &ws) {
                    return QStringList{QStringLiteral("--flash"), fifo(ws, "pipe.bin")};
                },
                1, "Could not open file: %1/pipe.bin.\n", nothingSaved},
        RunCase{"folderAsImage", "flash-kit",
                [](const Workspace &ws) {
                    EXPECT_TRUE(QDir().mkdir(ws.path("folder.bin")));
                    return QStringList{QStringLiteral("--flash"), ws.path("folder.bin")};
                },
                1, "Could not open file: %1/folder.bin.\n", nothingSaved},
        RunCase{"fifoAsLoader", "flash-kit",
                [](const Workspace &ws) {
                    // The image is a good one, so only the loader can be the reason for the
                    // failure. The empty output shows that it is refused before any flashing step
                    // is announced.
                    return QStringList{QStringLiteral("--flashloader"), fifo(ws, "loader.bin"),
                                       QStringLiteral("--flash"), ws.image("app.bin", patternImage(64, 1))};
                },
                1, "Could not find flashloader.\n",
                [](const Workspace &ws, const ProgramRun &r) {
                    EXPECT_EQ(r.out, "");
                    nothingSaved(ws, r);
                }},
        RunCase{"imageOneBytePastTheEnd", "flash-kit", withEarlierImage([](const Workspace &ws) {
                    // 128 * 1024 is the size of the flash, so the image is one byte too long. The
                    // size must be checked before the erase, or the earlier image would be gone.
                    return QStringList{QStringLiteral("--flash"), ws.image("big.bin", patternImage(128 * 1024 + 1, 2))};
                }),
                1, "The image (131073 bytes from 0x00000000) does not fit in the flash of 131072 bytes.\n",
                flashUnchanged},
        RunCase{"unalignedStart", "flash-kit", withEarlierImage([](const Workspace &ws) {
                    return QStringList{QStringLiteral("--address"), QStringLiteral("0x1001"), QStringLiteral("--flash"),
                                       ws.image("app.bin", patternImage(100, 3))};
                }),
                1, "Non-alligned flash access.\n", flashUnchanged},
        RunCase{"norImagePastTheEnd", "flash-devkit-nor",
                [](const Workspace &ws) {
                    // From 0x8C3FFFF0 there are 16 bytes left before the end at 0x8C400000, so an
                    // image of 17 bytes is the shortest that does not fit.
                    return QStringList{QStringLiteral("--flashloader"), norLoader,
                                       QStringLiteral("--address"),     QStringLiteral("0x8C3FFFF0"),
                                       QStringLiteral("--flash"),       ws.image("nor.bin", patternImage(17, 4))};
                },
                1,
                "The image (17 bytes from 0x8c3ffff0) does not fit in the NOR flash of 4194304 bytes at "
                "0x8c000000.\n",
                nothingSaved},
        // "--protect" takes decimal addresses; 508 is the last word of page 0.
        RunCase{"protectFirstPage", "flash-kit", [](const Workspace &) { return protect("0", "508"); }, 0, "",
                [](const Workspace &ws, const ProgramRun &) { lockWords(ws, {0xFFFFFFFE}); }},
        RunCase{"protectStopOnTheNextPage", "flash-kit", [](const Workspace &) { return protect("0", "512"); }, 0, "",
                [](const Workspace &ws, const ProgramRun &) { lockWords(ws, {0xFFFFFFFC}); }},
        RunCase{"protectWholeFlash", "flash-kit", [](const Workspace &) { return protect("0", "131072"); }, 0, "",
                [](const Workspace &ws, const ProgramRun &) {
                    // 131072 bytes are 256 pages of 512, which is eight words of 32 bits. The stop
                    // address is the first one after the flash and would be page 256; the ninth
                    // word must stay all ones all the same.
                    lockWords(ws, {0, 0, 0, 0, 0, 0, 0, 0});
                }},
        RunCase{"unlockNeverAnswered", "unlock-unanswered",
                [](const Workspace &) {
                    // "--version" would add to the output; the comparison with the single started
                    // line shows that the failed unlock ended the run.
                    return QStringList{QStringLiteral("--unlock"), QStringLiteral("--version")};
                },
                1, "An error occured while trying to unlock the chip.\n",
                [](const Workspace &, const ProgramRun &r) { EXPECT_EQ(r.out, "Unlock sequence started.\n"); }},
        RunCase{"negativeSpeed", "flash-kit",
                [](const Workspace &) {
                    return QStringList{QStringLiteral("--speed"), QStringLiteral("-5")};
                },
                1, "Invalid speed setting.\n", [](const Workspace &, const ProgramRun &r) { EXPECT_EQ(r.out, ""); }},
        RunCase{"zeroSpeed", "flash-kit",
                [](const Workspace &) {
                    // The short form of the switch with the other bad value: zero is refused like
                    // a negative speed.
                    return QStringList{QStringLiteral("-s"), QStringLiteral("0")};
                },
                1, "Invalid speed setting.\n", [](const Workspace &, const ProgramRun &r) { EXPECT_EQ(r.out, ""); }},
        RunCase{"readOnlyStateFolder", "flash-kit", withEarlierImage([](const Workspace &ws) {
                    // The earlier run has already left its lock file in the folder, so this run
                    // can still lock it but cannot save.
                    EXPECT_TRUE(QFile::setPermissions(ws.state(), QFile::ReadOwner | QFile::ExeOwner));
                    return QStringList{QStringLiteral("--flash"), ws.image("app.bin", patternImage(300, 5))};
                }),
                1, nullptr,
                [](const Workspace &ws, const ProgramRun &r) {
                    // Restored before the checks so that the workspace can be cleaned up whatever
                    // they find.
                    QFile::setPermissions(ws.state(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                    // The flashing itself works on the kit in memory and reports success; the save
                    // fails only afterwards, and that is what turns the exit status into 1.
                    EXPECT_TRUE(r.out.contains("Finished!\n")) << r;
                    EXPECT_TRUE(r.err.startsWith("zKCommander: ZKCOMMANDER_SIM_STATE: the folder " +
                                                 ws.state().toUtf8() +
                                                 " is read-only (Permission denied): this run cannot save the "
                                                 "simulated kit's state there\n"
                                                 "zKCommander: ZKCOMMANDER_SIM_STATE: cannot save the simulated "
                                                 "kit's state in " +
                                                 ws.state().toUtf8() + ": "))
                        << r;
                    flashUnchanged(ws, r);
                },
                true},
        // A folder from before the lock file, read-only: a run that changes nothing goes on without the lock;
        // one that would save fails with the system's reason and leaves the folder as it was.
        RunCase{"readOnlyFolderWithoutLockReads", "flash-kit", withEarlierImage(readOnlyWithoutLock({QStringLiteral("--kitinfo")})),
                0, nullptr,
                [](const Workspace &ws, const ProgramRun &r) {
                    EXPECT_EQ(r.err, readOnlyNotice(ws)) << r;
                    EXPECT_TRUE(r.out.startsWith("Board information:\n")) << r;
                    leftAsItWas(ws);
                },
                true},
        RunCase{"readOnlyFolderWithoutLockCannotFlash", "flash-kit",
                withEarlierImage([](const Workspace &ws) {
                    // The image is written first and its path handed on; readOnlyWithoutLock()
                    // gives back a function, which is called at once to prepare the folder.
                    const QString image = ws.image("app.bin", patternImage(300, 5));
                    return readOnlyWithoutLock({QStringLiteral("--flash"), image})(ws);
                }),
                1, nullptr,
                [](const Workspace &ws, const ProgramRun &r) {
                    // As with the lock file in place, the kit in memory is flashed before the save
                    // fails.
                    EXPECT_TRUE(r.out.contains("Finished!\n")) << r;
                    EXPECT_TRUE(r.err.startsWith(readOnlyNotice(ws) +
                                                 "zKCommander: ZKCOMMANDER_SIM_STATE: cannot save the simulated "
                                                 "kit's state in " +
                                                 ws.state().toUtf8() + ": IOException: Could not open file: "))
                        << r;
                    // Only the start and the end are compared; the file name between them is left
                    // open.
                    EXPECT_TRUE(r.err.endsWith(" due to Permission denied\n")) << r;
                    leftAsItWas(ws);
                },
                true},
        RunCase{"anotherTargetsState", "flash-kit",
                [](const Workspace &ws) {
                    // Saves the state of a target with 1 MiB of flash. The run under test then
                    // uses flash-kit, whose flash has 128 KiB, on the same folder.
                    EXPECT_EQ(ws.earlierImage("flash-devkit-nor").size(), 1024 * 1024);
                    return QStringList{QStringLiteral("--mcuinfo")};
                },
                1, nullptr,
                [](const Workspace &ws, const ProgramRun &r) {
                    EXPECT_TRUE(r.err.startsWith("zKCommander: ZKCOMMANDER_SIM_STATE: " +
                                                 ws.statePath("state.dat").toUtf8() + " holds the state of another "))
                        << r;
                    EXPECT_EQ(r.out, "");
                    // The refused state must be neither cut to the new target's size nor replaced
                    // by a fresh one.
                    EXPECT_EQ(ws.stateFile("flash.bin").size(), 1024 * 1024) << "left as it was";
                    EXPECT_EQ(byteDifference(ws.stateFile("flash.bin").left(0x2000), patternImage(0x2000, 0xE1)), "");
                }},
        RunCase{"truncatedStateFile", "flash-kit", withEarlierImage([](const Workspace &ws) {
                    // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file
                    // on opening. Three bytes less leave a file that begins correctly and breaks
                    // off at its end.
                    QFile state(ws.statePath("state.dat"));
                    EXPECT_TRUE(state.open(QIODevice::ReadWrite));
                    state.resize(state.size() - 3);
                    return QStringList{QStringLiteral("--mcuinfo")};
                }),
                1, nullptr,
                [](const Workspace &ws, const ProgramRun &r) {
                    // The damage is reported instead of starting over with a fresh kit, and the
                    // flash file beside it stays untouched.
                    EXPECT_TRUE(r.err.startsWith(
                        "zKCommander: ZKCOMMANDER_SIM_STATE: " + ws.statePath("state.dat").toUtf8() + " is damaged"))
                        << r;
                    flashUnchanged(ws, r);
                }},
        RunCase{"flashFileOfTheWrongSize", "flash-kit", withEarlierImage([](const Workspace &ws) {
                    // The memory is looked up by its saved name, flash-1.bin after the single
                    // earlier save, which is also the name in the expected message.
                    QFile flash(ws.memoryPath("flash.bin"));
                    // Append adds the byte behind the existing ones: 131072 + 1 gives the 131073
                    // in the message.
                    EXPECT_TRUE(flash.open(QIODevice::Append));
                    flash.write("x");
                    return QStringList{QStringLiteral("--mcuinfo")};
                }),
                1,
                "zKCommander: ZKCOMMANDER_SIM_STATE: %1/state/flash-1.bin holds 131073 bytes, the simulated "
                "target has 131072\n",
                [](const Workspace &ws, const ProgramRun &) { EXPECT_EQ(ws.stateFile("flash.bin").size(), 131073); }}),
    [](const testing::TestParamInfo<RunCase> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
