// The firmware install against the simulated kit on simulated time.

#include "installtest.h"

#include "commander/identity/boardinfo.h"
#include "commander/kitproto/qxlink_commands.h"
#include "programrun.h"

#include <QProcessEnvironment>

namespace {

using namespace packagewriter;

// Fills the bytes with (i * 13 + 5) modulo 256: 5, 18, 31 and so on. As 13 is odd, the sequence
// repeats only after 256 bytes, so a block that is lost or shifted changes the content unless the
// shift is a multiple of 256.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 13 + 5);
    return data;
}

const QByteArray commonImage = "common image";
const QByteArray boardImage = pattern(3000);

// Holds one entry for any board, one for the 5121B and one for another board, with compressed and
// stored entries mixed. On a 5121B only the first two are installed, and the first part of the
// path is dropped: \5121B\appl\sub with y.bin becomes \appl\sub\y.bin.
QByteArray mainPackage()
{
    return applicationPackage("Boards: 4120A 5121B\n", {compressed("x.bin", "\\COMMON\\appl", commonImage),
                                                        stored("y.bin", "\\5121B\\appl\\sub", boardImage),
                                                        compressed("z.bin", "\\4120A\\appl", "other board")});
}

// What kit5121B puts on the kit, in the form that tree returns: folders are keys of their own with
// empty content.
const QMap<QString, QByteArray> untouched{
    {"\\appl", QByteArray()}, {"\\appl\\old.bin", "old"}, {"\\FLASH", QByteArray()}, {"\\FLASH\\keep.bin", "keep"}};

// old.bin is absent because the install deletes the previous firmware under \appl, while \FLASH
// stays as it was. The map copies commonImage and boardImage, so it has to stay below them:
// objects in one source file are initialised from top to bottom.
const QMap<QString, QByteArray> installed{{"\\appl", QByteArray()},      {"\\appl\\x.bin", commonImage},
                                          {"\\appl\\sub", QByteArray()}, {"\\appl\\sub\\y.bin", boardImage},
                                          {"\\FLASH", QByteArray()},     {"\\FLASH\\keep.bin", "keep"}};

class Install : public InstallFixture
{};

TEST_F(Install, ApplicationPackageGoesThroughTheBootMonitor)
{
    startKit(kit5121B());
    const InstallRecord r = install(mainPackage());
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(r.completions, 1);
    EXPECT_EQ(r.labels, (QStringList{"Checking manifest...", "Manifest ok, checking if target is running bootloader...",
                                     "Entering boot monitor for application upgrade...", "Resetting kit...",
                                     "Package is usable.", "Deleting previous firmware...", "Installing files...",
                                     "Restarting target...", "Resetting kit...", "Finished!"}));
    EXPECT_EQ(r.progress.last(), 100);
    // Progress may repeat a value but must not step back.
    for (int i = 1; i < r.progress.size(); ++i)
        EXPECT_GE(r.progress[i], r.progress[i - 1]) << i;
    EXPECT_EQ(tree(), installed);
    // One reset enters the boot monitor and the other restarts the kit into the new application.
    // They match the two "Resetting kit..." labels above.
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_KIT_RESET), 2);
    // The application runs again and the connection is back.
    EXPECT_FALSE(m_kit->boardController().bootMonitorRunning());
    EXPECT_TRUE(m_connection->isOpen());
}

TEST_F(Install, BootMonitorRunningInstallsWithoutBootSet)
{
    startKit(kit5121B(QStringLiteral("mode = bootmonitor")));
    const InstallRecord r = install(mainPackage());
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(r.completions, 1);
    EXPECT_FALSE(r.labels.contains("Entering boot monitor for application upgrade..."));
    EXPECT_EQ(tree(), installed);
    // The boot monitor is already running, so only the final restart resets the kit.
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_KIT_RESET), 1);
}

// A package without files still deletes the previous firmware: \appl goes together with old.bin,
// and no entry brings the folder back.
TEST_F(Install, OnlyTheManifestGoesStraightToTheRestart)
{
    startKit(kit5121B(QStringLiteral("mode = bootmonitor")));
    const InstallRecord r = install(applicationPackage("5121B", {}));
    EXPECT_EQ(r.errors, QStringList());
    const int at = r.labels.indexOf("Installing files...");
    // Without this stop a missing label would give -1, and the next check would look at the first
    // label instead.
    ASSERT_GE(at, 0);
    // value returns an empty string past the end of the list, so a missing label fails the
    // comparison and does not run out of range.
    EXPECT_EQ(r.labels.value(at + 1), "Restarting target...");
    QMap<QString, QByteArray> expected = untouched;
    expected.remove("\\appl");
    expected.remove("\\appl\\old.bin");
    EXPECT_EQ(tree(), expected);
}

TEST_F(Install, BootPackageWhileTheApplicationRuns)
{
    startKit(kit5121B());
    const QByteArray image = pattern(5000);
    const qint64 before = m_clock->elapsedMs();
    const InstallRecord r = install(bootPackage("5121B", image));
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(r.completions, 1);
    EXPECT_EQ(r.labels, (QStringList{"Checking manifest...", "Manifest ok, checking if target is running bootloader...",
                                     "Package is usable.", "Checking package...", "Uncompressing bootloader...",
                                     "Copying bootloader to flash...", "Starting installation. DO NOT ABORT!",
                                     "Removing temporary files...", "Finished!"}));
    EXPECT_EQ(m_kit->boardController().lastBootImage(), image);
    // At least 20 s have to pass on the simulated clock during the installation; the test itself
    // does not wait that long.
    EXPECT_GE(m_clock->elapsedMs() - before, 20000);
    // An unchanged tree also shows that the temporary files of the upgrade are gone from the kit.
    EXPECT_EQ(tree(), untouched);
}

TEST_F(Install, BootPackageWhileTheBootMonitorRunsIsRefused)
{
    startKit(kit5121B(QStringLiteral("mode = bootmonitor")));
    const InstallRecord r = install(bootPackage("5121B", "image"));
    EXPECT_EQ(r.errors, QStringList("\nUnable to upgrade boot from boot monitor.\nEither restart target in order to "
                                    "start application,\nor install application first if not installed.\n"));
    EXPECT_EQ(r.completions, 0);
    EXPECT_EQ(tree(), untouched);
    // The refusal has to come before the boot image is sent, so no file write may have reached the
    // kit.
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 0);
}

// One package or kit state that the worker has to refuse. kit and faults are extra scenario lines
// handed to kit5121B, and error is the whole text of the single error expected.
struct RefusedCase
{
    const char *what;
    QString kit;
    QString faults;
    QByteArray package;
    QString error;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the type. Without it a failing case would be shown as a dump of its bytes.
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.what; }

// Claims 4294967295 bytes for a manifest of five characters. The second entry is good, so the
// refusal can only come from the claimed length.
QByteArray hugeManifest()
{
    Entry manifest = compressed("appl.typ", "", "5121B");
    manifest.imageLength = 0xFFFFFFFF;
    return package({manifest, compressed("x.bin", "\\COMMON\\appl", "x")});
}

// The same claim in an entry after a good manifest. It gets past the manifest check and is refused
// by the check of the entries, which has a different error text.
QByteArray hugeStoredEntry()
{
    Entry entry = stored("x.bin", "\\COMMON\\appl", "x");
    entry.imageLength = 0xFFFFFFFF;
    return applicationPackage("5121B", {entry});
}

class Refused : public InstallFixture, public testing::WithParamInterface<RefusedCase>
{};

TEST_P(Refused, WithItsTextAndTheKitUntouched)
{
    const RefusedCase &c = GetParam();
    startKit(kit5121B(c.kit, c.faults));
    const InstallRecord r = install(c.package);
    EXPECT_EQ(r.errors, QStringList(c.error));
    EXPECT_EQ(r.completions, 0);
    // These three checks together require that a refusal happens before the worker deletes, writes
    // or resets anything.
    EXPECT_EQ(tree(), untouched);
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 0);
    EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_KIT_RESET), 0);
}

// Passed as the faults text of a case. It opens a section of its own, so its lines describe a
// second probe and not a fault.
const QString secondProbe = QStringLiteral("[probe]\nserial = 158000999\nserial_addressing = yes\n"
                                           "invalid_serial = yes\nattached = kit\n");

// The first manifest does name board 5121, but with the letter A. The kit has variant 1, which is
// B, so number and letter have to match together. The last three cases use a good package and fail
// because of the kit or the probes.
INSTANTIATE_TEST_SUITE_P(
    Packages, Refused,
    testing::Values(
        RefusedCase{"manifest without the pattern", "", "", applicationPackage("4120A 5121A", {}),
                    "This package is not intended for a 5121B board"},
        RefusedCase{"entry 0 of another name", "", "", package({compressed("readme.txt", "", "5121B")}),
                    "Invalid package!"},
        RefusedCase{"empty file", "", "", QByteArray(), "Package does not contain any files!"},
        RefusedCase{"manifest of 0xFFFFFFFF bytes", "", "", hugeManifest(), "Inconsistent metadata in package"},
        RefusedCase{"stored entry of 0xFFFFFFFF bytes", "", "", hugeStoredEntry(), "Inconsistent package."},
        RefusedCase{"board number 0", "board_id = 0", "", mainPackage(),
                    "Unknown kit, cannot install firmware.\n\nContact Vorsande support if this problem persists."},
        RefusedCase{"mode query unanswered", "", "no_reply = 0x0011", mainPackage(),
                    "Unable to determine if target runs boot or appl\n"},
        RefusedCase{"conflicting probe", "", secondProbe, mainPackage(),
                    "Possible jlink conflict detected. Please disconnect all other kits and try again"}));

// boardImage alone has 3000 bytes, three times the capacity set here, so the package does not fit
// even after the old firmware is deleted.
TEST_F(Install, FullKitReportsTheFullFlash)
{
    startKit(kit5121B(QStringLiteral("mode = bootmonitor\nfs_capacity = 1000")));
    const InstallRecord r = install(mainPackage());
    EXPECT_EQ(r.errors, QStringList("The flash is full.\n\nDelete some files on the kit under the \"Files\" tab before "
                                    "retrying the firmware installation."));
    EXPECT_EQ(r.completions, 0);
}

// One way for the kit to behave after the final reset; restarted tells whether the worker should
// accept it as back.
struct RestartCase
{
    const char *what;
    QString kit;
    QString faults;
    bool restarted;
};

void PrintTo(const RestartCase &c, std::ostream *os) { *os << c.what; }

class Restart : public InstallFixture, public testing::WithParamInterface<RestartCase>
{};

// With the boot monitor running only the final reset happens: 40 steps, presence checks 500 ms after the
// reset message and then every 250 ms, 161 of them: the last at 40500 ms.
TEST_P(Restart, CountsPresenceChecks)
{
    const RestartCase &c = GetParam();
    startKit(kit5121B(QStringLiteral("mode = bootmonitor\n") + c.kit, c.faults));
    const InstallRecord r = install(mainPackage());
    EXPECT_EQ(r.completions, c.restarted ? 1 : 0);
    EXPECT_EQ(r.errors, c.restarted ? QStringList() : QStringList("Kit did not restart correctly."));
    // The restart comes after the files are written, so the new firmware is on the kit even when
    // the restart is reported as failed.
    EXPECT_EQ(tree(), installed);
}

// The first two cases fix the limit to the millisecond: the last check comes at 500 + 160 * 250 =
// 40500 ms, so a kit back at 40500 is still seen and one back at 40501 is not. The third case
// shows that presence is not enough, as the connection also has to open.
INSTANTIATE_TEST_SUITE_P(Kits, Restart,
                         testing::Values(RestartCase{"back on the last check", "restart_ms = 40500", "", true},
                                         RestartCase{"never back", "restart_ms = 40501", "", false},
                                         RestartCase{"back but failing to open", "", "open_fails_after_restart = yes",
                                                     false}));

// The kit itself is a 4120A and the overrides turn it into a 5121B. mainPackage has entries for
// both boards, so a worker that ignored the overrides would install z.bin and leave out y.bin.
TEST_F(Install, BoardOverridesChooseThePattern)
{
    ScenarioParts parts = kit5121B();
    parts.kit = QStringLiteral("board_id = 0x4120\nvariant = 0\nrestart_ms = 100\n");
    startKit(parts);
    // The overrides belong to the connection's board info, so they can only be set after startKit.
    // The scenario writes the board number in hexadecimal digits, 0x4120, while the override takes
    // the same digits as a decimal number.
    m_connection->getBoardInfo()->setBoardOverride(5121);
    m_connection->getBoardInfo()->setVariantOverride(1);
    const InstallRecord r = install(mainPackage());
    EXPECT_EQ(r.errors, QStringList());
    EXPECT_EQ(r.completions, 1);
    EXPECT_EQ(tree(), installed);
}

// Entry paths, each in an otherwise good package.
struct PathCase
{
    QByteArray path;
    QByteArray name;
    QString destination; // empty: refused
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.path.toStdString() << " + " << c.name.toStdString(); }

class EntryPath : public InstallFixture, public testing::WithParamInterface<PathCase>
{};

TEST_P(EntryPath, IsInstalledAtItsDestinationOrRefused)
{
    const PathCase &c = GetParam();
    startKit(kit5121B(QStringLiteral("mode = bootmonitor")));
    const InstallRecord r = install(applicationPackage("5121B", {compressed(c.name, c.path, "image")}));
    if (c.destination.isEmpty()) {
        EXPECT_EQ(r.errors, QStringList("Invalid package!"));
        // old.bin has to be there still: a bad path must be found before the previous firmware is
        // deleted.
        EXPECT_EQ(tree(), untouched);
        EXPECT_EQ(m_kit->boardController().requestCount(QXLINK_FILE_WRITE), 0);
    } else {
        EXPECT_EQ(r.errors, QStringList());
        EXPECT_EQ(tree().value(c.destination), QByteArray("image"));
    }
}

// The backslash before COMMON may be left out, as the second case shows. Refused are a path with
// no folder after COMMON, a path part that is empty, "." or "..", and a name that is empty, is
// ".." or contains a backslash.
INSTANTIATE_TEST_SUITE_P(Paths, EntryPath,
                         testing::Values(PathCase{"\\COMMON\\appl", "x.bin", "\\appl\\x.bin"},
                                         PathCase{"COMMON\\appl\\sub", "y.bin", "\\appl\\sub\\y.bin"},
                                         PathCase{"\\COMMON", "x.bin", ""}, PathCase{"\\COMMON\\..\\x", "x.bin", ""},
                                         PathCase{"\\COMMON\\\\appl", "x.bin", ""},
                                         PathCase{"\\COMMON\\appl\\.", "x.bin", ""},
                                         PathCase{"\\COMMON\\appl", "..\\boot.set", ""},
                                         PathCase{"\\COMMON\\appl", "a\\b", ""}, PathCase{"\\COMMON\\appl", "..", ""},
                                         PathCase{"\\COMMON\\appl", "", ""}));

// Run in a child under an address-space limit: a claimed size is refused before any buffer is asked for.
class InstallChild : public InstallFixture
{};

// The DISABLED_ prefix keeps this out of a normal run.
// ClaimedSizesAreRefusedUnderAnAddressSpaceLimit starts it in a child process, chooses the package
// through ZK_HUGE and searches the printed error text, so the case has no check of its own for the
// refusal.
TEST_F(InstallChild, DISABLED_HugeEntry)
{
    startKit(kit5121B(QStringLiteral("mode = bootmonitor")));
    const InstallRecord r =
        install(qEnvironmentVariable("ZK_HUGE") == QLatin1String("manifest") ? hugeManifest() : hugeStoredEntry());
    std::printf("%s\n", r.errors.join('|').toUtf8().constData());
}

TEST(InstallLimits, ClaimedSizesAreRefusedUnderAnAddressSpaceLimit)
{
    if (!zktest::addressSpaceLimitWorks())
        GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    for (const char *which : {"manifest", "entry"}) {
        zktest::RunOptions options;
        options.environment.insert(QStringLiteral("ZK_HUGE"), QString::fromLatin1(which));
        // 3 GiB is less than the almost 4 GiB that the packages claim. A worker that asked for a
        // buffer of the claimed size would therefore fail here, even on a machine with plenty of
        // memory.
        options.addressSpaceLimit = 3LL * 1024 * 1024 * 1024;
        const zktest::ProgramRun run =
            zktest::runChildCase(QStringLiteral("InstallChild.DISABLED_HugeEntry"), -1, options);
        EXPECT_EQ(run.exitCode, 0) << run;
        // The std::string makes this a comparison of the text; two plain char pointers would be
        // compared by address.
        EXPECT_TRUE(run.out.contains(which == std::string("manifest") ? "Inconsistent metadata in package"
                                                                      : "Inconsistent package."))
            << run;
        EXPECT_FALSE(run.err.contains("bad_alloc")) << run;
    }
}

} // namespace
