// zKCommander's command line as a user runs it: the built program, against the simulated kit
// chosen with ZKCOMMANDER_SIM or with no probe library at all.

#include "programrun.h"
#include "util/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

// Runs the built program as a child process and compares its exit code, standard output and
// standard error with expected texts. run() prepares the simulator's variables, starts the program
// and reduces the result to a ProgramRun. Three tables feed the parameterised suites Runs,
// SwitchErrors and WithoutArguments; the single tests look at state folders and at unusable
// scenarios. Kit changes pass from one run to the next through a state folder, so tests of kept
// state give the same folder to two runs. RelativeStateFolderIsBelowTheStartFolder calls
// zktest::runProgram() itself because it needs its own working directory.
struct ProgramRun
{
    int exitCode = -1; // -1: did not end in time, or crashed
    std::string out;
    std::string err;
};

const QString scenarios = QStringLiteral(ZK_SCENARIO_DIR);

// Turns a bare scenario name into its path: "cli-old-kit" becomes the scenario folder plus
// "/cli-old-kit.ini".
QString scenario(const char *name)
{
    return scenarios + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".ini");
}

// Runs the program with the arguments; simulatedKit names a scenario file or is empty for none. extra sets
// further variables (a null value removes one).
ProgramRun run(const QStringList &arguments, const QString &simulatedKit = QString(),
               const QMap<QString, QString> &extra = {})
{
    zktest::RunOptions options;
    // One minute per run, in milliseconds. A program that hangs is reported as not finished and
    // does not stall the whole test run.
    options.timeoutMs = 60000;
    // An empty name becomes a null value, which removes the variable. A ZKCOMMANDER_SIM set in the
    // tester's own shell therefore cannot reach the program.
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), simulatedKit.isEmpty() ? QString() : simulatedKit);
    // Removed by default, so that a run keeps no kit state unless the caller asks for it.
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), QString());
    // Comes after the defaults because insert() replaces an existing key: a state folder in extra
    // has to win over the removal above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        options.environment.insert(it.key(), it.value());
    const zktest::ProgramRun r = zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), arguments, options);
    ProgramRun result;
    // After a timeout or a crash the code stays -1, which matches neither the 0 nor the 1 that the
    // tests expect.
    if (r.finished && !r.crashed)
        result.exitCode = r.exitCode;
    result.out = r.out.toStdString();
    result.err = r.err.toStdString();
    return result;
}

// The blank line belongs to the version output; whatever follows, such as the library version, is
// appended directly.
const std::string versionLines = "quillon Zirodiriz 2.81\n"
                                 "\n";

// Compared as a whole and byte for byte, tabs and column padding included. A switch added to the
// program's help, or a changed description, needs the same change here.
const std::string helpText =
    "Available command line switches:\n"
    "\t--version                         : Prints version and exits\n"
    "\t--help                     (-h)   : Prints this help information\n"
    "\t--flash   <image.bin>      (-f)   : Flash binary file to UVK32\n"
    "\t--install <package.qxz>    (-i)   : Install kit firmware\n"
    "\t--mcuinfo                         : Print MCU information\n"
    "\t--kitinfo                         : Print Kit information\n"
    "\t--usb     <0-3>            (-u)   : Specify USB address\n"
    "\t--serialno <serial number>        : Specify kit JLink serial number\n"
    "\t--speed    <wanted speed>  (-s)   : Set SWD speed (in kHz)\n"
    "\t--swospeed <wanted speed>         : Set SWO speed (in Hz)\n"
    "\t--verify                   (-v)   : Verify flash after upload\n"
    "\t--mode    <in|out|mcu|off> (-m)   : Set debug mode\n"
    "\t--unlock                          : Unlock a locked chip\n"
    "\t--lock                     (-l)   : Lock a chip\n"
    "\t--reset                    (-r)   : Reset the UVK32\n"
    "\t--resettype <0-2>                 : Set reset type (0 - Normal, 1 - Core, 2 - Pin)\n"
    "\t--unprotect                       : Unprotect pages\n"
    "\t--protect <start> <stop>          : Protect pages\n"
    "\t--upload <file>                   : Upload files to DVK\n"
    "\t--address <address>               : Specify flash start address\n"
    "\t--readswo                         : Read SWO output (until ENDSWO is encountered in SWO stream)\n"
    "\t--flashloader <file>              : Use a non-standard flashloader\n"
    "\t--resetkit                        : Reset kit\n"
    "\n"
    "Note: Commands are executed in the order they are specified\n"
    "      on the command line.\n"
    "\n"
    "Examples:\n"
    "* To connect to a kit and flash a binary:\n"
    "zKCommander --serialno 123456 --verify --flash test.bin --reset\n"
    "* To flash two binaries to different addresses:\n"
    "zKCommander --serialno 123456 --verify --address 0 --flash boot.bin --address 0x1000 --flash app.bin --reset\n";

// The kit information of the "cli-ferrow-kit" scenario. Spelling and padding are part of the
// comparison, so the text has to follow the program's output exactly.
const std::string ferrowKitInfo = "Board information:\n"
                                  "\n"
                                  "Board            : BRD4320B rev. B2\n"
                                  "Harware version  : 1v2\n"
                                  "Firmware version : 2v1p3b17\n"
                                  "FPGA version     : 1v2p4\n"
                                  "Debug Mode       : MCU\n";

// The unique number is printed with 16 hexadecimal digits, so the short value cafe1234 gets eight
// leading zeros.
const std::string ferrowMcuInfo = "Chip Type       : UVK32BP230F512\n"
                                  "Chip Revision   : 2B\n"
                                  "Chip Production : 13\n"
                                  "Chip Flash Size : 512 KB\n"
                                  "Chip SRAM Size  : 64 KB\n"
                                  "Chip Unique     : 0x00000000cafe1234\n";

// The line a run without a probe library adds after the text of the switch that needed the probe.
const std::string noProbeLibrary = "No J-Link library on this platform: no probe can be opened; "
                                   "ZKCOMMANDER_SIM=<scenario file> runs against the simulated kit.\n";

// The text for "--speed" as the last argument: without an operand it is reported as an unknown
// switch, not as a missing value.
const std::string unknownSpeed = "Unknown switch \"--speed\".\n"
                                 "Use --help for command-line options.\n";

// Builds the version text for 22 connected probes, of which the program lists 20. The loop yields
// the serial numbers 440000001 to 440000020, in the order expected from the program.
std::string manyProbesVersion()
{
    std::string text = versionLines + "JLink DLL version: 4.62a\n"
                                      "There are 22 JLink emulators connected, only listing the first 20\n";
    for (int i = 1; i <= 20; ++i)
        text += "Emulator found with SN=" + std::to_string(440000000 + i) + " USBAddr=0\n";
    return text;
}

// One run of the program: its arguments, the kit it finds and everything it prints.
struct RunCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    QStringList arguments;
    const char *kit; // a scenario's name; null: no probe library
    // 0 for a run in which the switches succeeded, 1 for a run stopped by an error.
    int exitCode;
    // Standard output and standard error are compared separately and in full, so a message that
    // moves from one to the other fails the case.
    std::string out;
    std::string err;
    // A scenario written for the case, in place of a named one.
    const char *kitText = nullptr;
    // The scenario is read from, and the kit's state kept in, places whose names are not valid UTF-8.
    bool namesNotUtf8 = false;
};

// Makes GoogleTest print the case's name in place of the bytes of the whole structure.
void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class Runs : public testing::TestWithParam<RunCase>
{};

// Works out the scenario file in up to three steps: a named scenario, replaced by the case's own
// text if it has one, then replaced by a copy under a name that is not valid UTF-8. The temporary
// folder lives until the end of the test, as the program reads from it and may keep its state
// there.
TEST_P(Runs, PrintAndEndAsDocumented)
{
    const RunCase &c = GetParam();
    QTemporaryDir dir;
    // A null kit leaves the string null, and run() then removes ZKCOMMANDER_SIM.
    QString kit = c.kit ? scenario(c.kit) : QString();
    if (c.kitText) {
        // The file object is local to this block, so it is flushed and closed before the program
        // starts and reads the scenario.
        QFile file(dir.filePath(QStringLiteral("kit.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.kitText);
        kit = file.fileName();
    }
    QMap<QString, QString> extra;
    // Kept as bytes because stat() takes bytes; the name must not pass through a text conversion
    // again before the check.
    QByteArray stateFile;
    if (c.namesNotUtf8) {
        // The environment passes to the program as the bytes these names stand for.
        util::useFileNamesAsGiven();
        // The names are put together as bytes and turned into a QString afterwards, so that the
        // odd bytes survive as they are.
        const QByteArray folder = util::fileNameBytes(dir.path());
        // A lone byte 0xE9 followed by "." is not valid UTF-8, and 0xFF, used for the state
        // folder, occurs in no valid UTF-8 text.
        const QString copy = util::fileNameFromBytes(folder + "/kit \xe9.ini");
        // The same scenario under another name, so the output expected of the original applies
        // unchanged.
        ASSERT_TRUE(QFile::copy(kit, copy));
        kit = copy;
        extra.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), util::fileNameFromBytes(folder + "/state \xff"));
        stateFile = folder + "/state \xff/state.lock";
    }
    const ProgramRun r = run(c.arguments, kit, extra);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Matching output does not show where the state went. A program that converted the folder's
    // name would create a different folder, and this file would be missing.
    if (!stateFile.isEmpty()) {
        struct stat status;
        EXPECT_EQ(::stat(stateFile.constData(), &status), 0) << "the state is kept where the variable names";
    }
}

const QString versionSwitch = QStringLiteral("--version");
const QString kitInfoSwitch = QStringLiteral("--kitinfo");
const QString mcuInfoSwitch = QStringLiteral("--mcuinfo");
// Built from versionLines during static initialisation. Variables of one source file are
// initialised from top to bottom, so this definition has to stay below that one.
const std::string oldKitVersion = versionLines + "JLink DLL version: 4.62a\nEmulator found with SN=123456 USBAddr=0\n";
// The kit information of "cli-old-kit": no FPGA line, and a debug mode reported as unknown. The
// override case for board 5121 expects an FPGA line from the same kit.
const std::string oldKitInfo = "Board information:\n"
                               "\n"
                               "Board            : BRD3921A rev. A0\n"
                               "Harware version  : 0v1\n"
                               "Firmware version : 1v5p1b3\n"
                               "Debug Mode       : Unknown\n";

// Arguments are processed in order and the first error ends the run. In
// "settingsThenKitInfoWithoutAProbeLibrary" the address is confirmed on standard output,
// "--kitinfo" fails, and the "--version" behind it prints nothing. Numbers follow C notation:
// "0x1000" is shown as 0x00001000, and "010" is octal and shown as 0x00000008. A null kit means no
// probe library unless the row brings its own scenario text; errors of switches that needed the
// probe then end with noProbeLibrary, while a malformed operand such as "-u two" gets its own
// message alone.
INSTANTIATE_TEST_SUITE_P(
    Table, Runs,
    testing::Values(
        // 45601: the command line's letter rule adds the whole remainder to 'a'.
        RunCase{"versionListsLibraryAndProbes",
                {versionSwitch},
                "cli-ferrow-kit",
                0,
                versionLines + "JLink DLL version: 4.56b\n"
                               "Emulator found with SN=123456 USBAddr=0\n"
                               "Emulator found with SN=158000124 USBAddr=0\n",
                ""},
        RunCase{"shortVersionSwitchIsVersionNotVerify", {QStringLiteral("-v")}, "cli-old-kit", 0, oldKitVersion, ""},
        RunCase{"versionWithMoreThanTwentyProbes", {versionSwitch}, "cli-many-probes", 0, manyProbesVersion(), ""},
        // The help shows "(-v)" beside "--verify", although "-v" is the short form of "--version".
        RunCase{"help", {QStringLiteral("--help")}, "cli-old-kit", 0, oldKitVersion + helpText, ""},
        RunCase{"shortHelpWithoutAProbeLibrary",
                {QStringLiteral("-h")},
                nullptr,
                0,
                versionLines + "JLink DLL version: 0.00a\n" + helpText,
                ""},
        RunCase{
            "kitAndMcuInfo", {kitInfoSwitch, mcuInfoSwitch}, "cli-ferrow-kit", 0, ferrowKitInfo + ferrowMcuInfo, ""},
        RunCase{"kitInfoOfAnEarlyKitHasNoFpgaLine", {kitInfoSwitch}, "cli-old-kit", 0, oldKitInfo, ""},
        RunCase{"kitAndStateNamedNotInUtf8", {mcuInfoSwitch}, "cli-ferrow-kit", 0, ferrowMcuInfo, "", nullptr, true},
        RunCase{"boardAndVariantOverridesShowInTheKitInfo",
                {QStringLiteral("--board"), QStringLiteral("5121"), QStringLiteral("--variant"), QStringLiteral("C"),
                 kitInfoSwitch},
                "cli-old-kit",
                0,
                "Board type override set to :5121\n\n"
                "Board variant override set to: C\n\n"
                "Board information:\n"
                "\n"
                "Board            : BRD5121C rev. A0\n"
                "Harware version  : 0v1\n"
                "Firmware version : 1v5p1b3\n"
                "FPGA version     : 0v0p0\n"
                "Debug Mode       : Unknown\n",
                ""},
        RunCase{"kitInfoOfAPlainProbe", {kitInfoSwitch}, "cli-plain-probe", 1, "", "Not an Vorsande board.\n"},
        RunCase{"mcuInfoOfAPlainProbe",
                {mcuInfoSwitch},
                "cli-plain-probe",
                0,
                "Chip Type       : UVK32CP32F32\n"
                "Chip Revision   : 3A\n"
                "Chip Production : 5\n"
                "Chip Flash Size : 32 KB\n"
                "Chip SRAM Size  : 4 KB\n"
                "Chip Unique     : 0xffffffffffffffff\n",
                ""},
        // The board controller's refusal is reported, never its stale or initial numbers.
        RunCase{"kitInfoOfAKitThatDoesNotAnswer",
                {kitInfoSwitch},
                nullptr,
                1,
                "No reply.\nNo reply.\n",
                "Could not read the kit information.\n",
                "[probe]\nserial = 1\nusb_address = 0\nattached = kit\n[faults]\nnack = 0x0107\n"},
        RunCase{"mcuInfoWithoutAProbeLibrary",
                {mcuInfoSwitch},
                nullptr,
                1,
                "",
                "Could not connect to J-Link.\n" + noProbeLibrary},
        RunCase{"kitInfoWithoutAProbeLibrary",
                {kitInfoSwitch},
                nullptr,
                1,
                "",
                "Not an Vorsande board.\n" + noProbeLibrary},
        // The library's absence is told once, by the switch that needed the probe.
        RunCase{"settingsThenKitInfoWithoutAProbeLibrary",
                {QStringLiteral("--address"), QStringLiteral("0x10"), kitInfoSwitch, versionSwitch},
                nullptr,
                1,
                "Start address set to 0x00000010.\n",
                "Not an Vorsande board.\n" + noProbeLibrary},
        RunCase{"mcuInfoOfATargetThatCannotBeRead",
                {mcuInfoSwitch},
                nullptr,
                1,
                "",
                "Error reading MCU information.\n",
                "[probe]\nserial = 1\nusb_address = 0\nattached = kit\n[faults]\nread_mem_fails = all\n"},
        RunCase{"modeMissing",
                {QStringLiteral("--mode")},
                nullptr,
                1,
                "",
                "You must specify which mode you want to use.\nValid options are: in, out, mcu or off.\n"},
        RunCase{"modeWithoutAKit",
                {QStringLiteral("--mode"), QStringLiteral("in")},
                nullptr,
                1,
                "",
                "Could not set debug mode.\n" + noProbeLibrary},
        RunCase{"unknownSwitchStopsTheRun",
                {QStringLiteral("--frobnicate"), versionSwitch},
                "cli-old-kit",
                1,
                "",
                "Unknown switch \"--frobnicate\".\nUse --help for command-line options.\n"},
        RunCase{
            "speedWithoutOperandIsAnUnknownSwitch", {QStringLiteral("--speed")}, "cli-ferrow-kit", 1, "", unknownSpeed},
        RunCase{"speedIsSet",
                {QStringLiteral("-s"), QStringLiteral("1000")},
                "cli-ferrow-kit",
                0,
                "SWD speed set to: 1000 kHz.\n",
                ""},
        RunCase{"speedNotANumber",
                {QStringLiteral("--speed"), QStringLiteral("fast")},
                "cli-ferrow-kit",
                1,
                "",
                "Invalid speed setting.\n"},
        RunCase{"speedWithoutAProbeLibrary",
                {QStringLiteral("--speed"), QStringLiteral("1000")},
                nullptr,
                1,
                "",
                "Could not open J-Link connection.\n" + noProbeLibrary},
        RunCase{"usbAddressOutOfRangeWithAKit",
                {QStringLiteral("--usb"), QStringLiteral("4")},
                "cli-ferrow-kit",
                1,
                "",
                "Invalid USB address.\n"},
        // The operand is consumed, and the run stops there.
        RunCase{"usbAddressNotANumber",
                {QStringLiteral("-u"), QStringLiteral("two"), versionSwitch},
                nullptr,
                1,
                "",
                "Invalid USB address.\n"},
        RunCase{"usbAddressMissing",
                {QStringLiteral("--usb")},
                nullptr,
                1,
                "",
                "You must specify which USB address you wish to use. Default is 0.\n"},
        RunCase{"usbAddressSelectsTheKit",
                {QStringLiteral("--usb"), QStringLiteral("0"), kitInfoSwitch},
                "cli-ferrow-kit",
                0,
                ferrowKitInfo,
                ""},
        RunCase{"serialNumberSelectsTheProbe",
                {QStringLiteral("--serialno"), QStringLiteral("158000124"), kitInfoSwitch},
                "cli-ferrow-kit",
                0,
                ferrowKitInfo,
                ""},
        RunCase{"serialNumberOfNoProbe",
                {QStringLiteral("--serialno"), QStringLiteral("999"), kitInfoSwitch},
                "cli-ferrow-kit",
                1,
                "",
                "Not an Vorsande board.\n"},
        RunCase{"settingsSwitches",
                {QStringLiteral("--verify"), QStringLiteral("--address"), QStringLiteral("0x1000"),
                 QStringLiteral("--address"), QStringLiteral("010"), QStringLiteral("--resettype"), QStringLiteral("1"),
                 QStringLiteral("--swospeed"), QStringLiteral("2000000")},
                nullptr,
                0,
                "Start address set to 0x00001000.\nStart address set to 0x00000008.\n",
                "Reset type set to 1\n"},
        RunCase{"verifyAlonePrintsNothing", {QStringLiteral("--verify")}, nullptr, 0, "", ""},
        RunCase{"unlockSendsTheKitsUnlockMessage",
                {QStringLiteral("--unlock")},
                "cli-ferrow-kit",
                0,
                "Unlock sequence started.\nChip unlock successful.\n",
                ""},
        RunCase{"unlockRefusedStopsTheRun",
                {QStringLiteral("--unlock"), versionSwitch},
                "cli-old-kit",
                1,
                "Unlock sequence started.\n",
                "An error occured while trying to unlock the chip.\n"}),
    [](const testing::TestParamInfo<RunCase> &paramInfo) { return std::string(paramInfo.param.name); });

// Two programs run one after the other on the same state folder, so the second starts from the kit
// as the first left it. Turning the mode off is checked by asking the kit in the same run.
TEST(CommandLine, ModeMcuSetsTheKitAndResetsTheTarget)
{
    QTemporaryDir state;
    // Passed to both runs. With separate folders each run would start from the scenario's initial
    // kit.
    const QMap<QString, QString> keep = {{QStringLiteral("ZKCOMMANDER_SIM_STATE"), state.path()}};
    const ProgramRun r = run({QStringLiteral("--mode"), QStringLiteral("mcu")}, scenario("cli-old-kit"), keep);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Debug mode set to: mcu\n\n");
    // Switching to "mcu" also resets the target, and the note about it goes to standard error.
    EXPECT_EQ(r.err, "Resetting target...\n");
    // "--kitinfo" stands after "-m off" because switches act in the order given; in front of it,
    // it would show the earlier mode.
    const ProgramRun off =
        run({QStringLiteral("-m"), QStringLiteral("off"), QStringLiteral("--kitinfo")}, scenario("cli-old-kit"), keep);
    EXPECT_EQ(off.exitCode, 0);
    // No reset note here: "off" changes the mode without announcing a reset of the target.
    EXPECT_EQ(off.err, "");
    // A search and not a full comparison, since the kit information follows in the same output.
    EXPECT_NE(off.out.find("Debug mode set to: off\n\n"), std::string::npos);
    EXPECT_NE(off.out.find("Debug Mode       : Off\n"), std::string::npos);
}

// A relative state folder is the one below the folder the run started in; the next run there finds the kit
// as the last one left it.
TEST(CommandLine, RelativeStateFolderIsBelowTheStartFolder)
{
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    zktest::RunOptions options;
    options.timeoutMs = 60000;
    // Both runs start in this folder, which is what the relative state path is resolved against.
    // The helper run() has no parameter for it.
    options.workingDirectory = start.path();
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), scenario("cli-old-kit"));
    // Neither "kits" nor "old" exists yet, so the program has to create both levels.
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), QStringLiteral("kits/old"));
    // Changing the mode gives the kit something to save; a run that changes nothing would leave no
    // state file.
    const zktest::ProgramRun mode = zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH),
                                                       {QStringLiteral("--mode"), QStringLiteral("mcu")}, options);
    EXPECT_EQ(mode.exitCode, 0) << mode;
    // The memories of the last save's generation beside the state file that names them.
    const QDir folder(QDir(start.path()).filePath(QStringLiteral("kits/old")));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("state.dat"))).isFile());
    // The part after the dash differs from save to save, hence the pattern. Exactly one match for
    // each memory also shows that no file of another generation was left behind.
    for (const char *memory : {"flash", "userpage", "lockbits"})
        EXPECT_EQ(folder.entryList({QLatin1String(memory) + QStringLiteral("-*.bin")}, QDir::Files).size(), 1)
            << memory;
    // The same options without "--mode": the MCU mode in the answer can then come from the saved
    // state alone.
    const zktest::ProgramRun info = zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), {kitInfoSwitch}, options);
    EXPECT_EQ(info.exitCode, 0) << info;
    EXPECT_TRUE(info.out.contains("Debug Mode       : MCU\n")) << info;
}

// The target's memories are saved together: a folder that lost one of them is refused, naming it, and
// left as it is.
TEST(CommandLine, StateFolderWithoutItsLockBitsIsRefused)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const QMap<QString, QString> keep = {{QStringLiteral("ZKCOMMANDER_SIM_STATE"), state.path()}};
    // The first run has to succeed and save, or there would be no complete folder from which to
    // take a file.
    ASSERT_EQ(run({QStringLiteral("--mode"), QStringLiteral("mcu")}, scenario("cli-old-kit"), keep).exitCode, 0);
    // The full file name is not fixed, so it is looked up. It is needed exactly, since the error
    // message below has to contain it.
    const QStringList saved = QDir(state.path()).entryList({QStringLiteral("lockbits-*.bin")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    const QString lockBits = QDir(state.path()).filePath(saved.first());
    ASSERT_TRUE(QFile::remove(lockBits));
    // The kit information is an ordinary read, and yet the run must fail: the folder is checked
    // before any switch prints something, so standard output stays empty.
    const ProgramRun r = run({kitInfoSwitch}, scenario("cli-old-kit"), keep);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zKCommander: ZKCOMMANDER_SIM_STATE: " + lockBits.toStdString() +
                         " is missing: the state folder is incomplete\n");
    // The refused run must not put a fresh file in the place of the lost one, which would make the
    // folder look complete with contents that were never saved.
    EXPECT_FALSE(QFile::exists(lockBits));
}

// A command line that has to fail without any kit. Exit code 1 and an empty standard output are
// the same for the whole table, so a case holds just the error text.
struct SwitchError
{
    const char *name;
    QStringList arguments;
    std::string err;
};

void PrintTo(const SwitchError &c, std::ostream *os) { *os << c.name; }

class SwitchErrors : public testing::TestWithParam<SwitchError>
{};

// Runs without a simulated kit. Operand errors must therefore be found before the program tries to
// open a probe; otherwise the text about the missing library would appear in addition.
TEST_P(SwitchErrors, FailWithTheirText)
{
    const ProgramRun r = run(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, GetParam().err);
}

// Several numbers sit just past a limit: 65536 is one more than 16 bits hold, and 0x100000000 and
// 4294967296 are both 2 to the power of 32, one more than 32 bits hold. "0x" has a prefix but no
// digits. An echoed operand of 1000 characters is cut to its first 200, followed by its full
// length. "--protect 0x10 20" is refused at the start address, while "--protect 0 512" passes the
// operand checks and fails at the probe. Modes are case-sensitive, so "MCU" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, SwitchErrors,
    testing::Values(
        SwitchError{"addressMissing", {QStringLiteral("--address")}, "You must specify an address\n"},
        SwitchError{"addressInvalid", {QStringLiteral("--address"), QStringLiteral("0x")}, "Invalid start address\n"},
        SwitchError{"addressNegative", {QStringLiteral("--address"), QStringLiteral("-1")}, "Invalid start address\n"},
        SwitchError{"addressPast32Bits",
                    {QStringLiteral("--address"), QStringLiteral("0x100000000")},
                    "Invalid start address\n"},
        SwitchError{"boardOutOfRange", {QStringLiteral("--board"), QStringLiteral("65536")}, "Invalid board type\n"},
        SwitchError{"resetTypeInvalid",
                    {QStringLiteral("--resettype"), QStringLiteral("one")},
                    "Resettype must be a value between 0 and 2.\n"},
        SwitchError{"resetTypeNegative",
                    {QStringLiteral("--resettype"), QStringLiteral("-1")},
                    "Resettype must be a value between 0 and 2.\n"},
        SwitchError{"usbMissing",
                    {QStringLiteral("-u")},
                    "You must specify which USB address you wish to use. Default is 0.\n"},
        SwitchError{"usbOutOfRange", {QStringLiteral("--usb"), QStringLiteral("4")}, "Invalid USB address.\n"},
        SwitchError{"usbNegative", {QStringLiteral("--usb"), QStringLiteral("-1")}, "Invalid USB address.\n"},
        SwitchError{
            "serialInvalid", {QStringLiteral("--serialno"), QStringLiteral("12ab")}, "Invalid serial number: 12ab\n"},
        // Operands are echoed escaped and cut: a terminal sequence or a bidirectional override acts on nothing.
        SwitchError{
            "serialWithATerminalSequence",
            {QStringLiteral("--serialno"), QStringLiteral("\x1b]0;x\x07\x1b[2J") + QChar(0x202E) + QStringLiteral("9")},
            "Invalid serial number: \\x1b]0;x\\x07\\x1b[2J\\u202e9\n"},
        SwitchError{"serialOfAThousandCharacters",
                    {QStringLiteral("--serialno"), QString(1000, QLatin1Char('7'))},
                    "Invalid serial number: " + std::string(200, '7') + "... (1,000 characters)\n"},
        SwitchError{"unknownSwitchWithControls",
                    {QStringLiteral("--x\ty\r")},
                    "Unknown switch \"--x\\ty\\r\".\nUse --help for command-line options.\n"},
        SwitchError{"serialPast32Bits",
                    {QStringLiteral("--serialno"), QStringLiteral("4294967296")},
                    "Invalid serial number: 4294967296\n"},
        SwitchError{"speedZero", {QStringLiteral("--speed"), QStringLiteral("0")}, "Invalid speed setting.\n"},
        SwitchError{"speedNegative", {QStringLiteral("-s"), QStringLiteral("-5")}, "Invalid speed setting.\n"},
        SwitchError{
            "speedMissing", {QStringLiteral("-s")}, "Unknown switch \"-s\".\nUse --help for command-line options.\n"},
        SwitchError{"modeMissing",
                    {QStringLiteral("-m")},
                    "You must specify which mode you want to use.\nValid options are: in, out, mcu or off.\n"},
        SwitchError{"modeUnknown",
                    {QStringLiteral("--mode"), QStringLiteral("MCU")},
                    "Unknown mode.\nValid modes are in, out, mcu or off.\n"},
        SwitchError{"boardMissing", {QStringLiteral("--board")}, "You must specify board override.\n"},
        SwitchError{"boardInvalid", {QStringLiteral("--board"), QStringLiteral("x1")}, "Invalid board type\n"},
        SwitchError{"variantMissing", {QStringLiteral("--variant")}, "You must specify variant override.\n"},
        SwitchError{"resetTypeMissing", {QStringLiteral("--resettype")}, "You must specify a reset type.\n"},
        SwitchError{"resetTypeOutOfRange",
                    {QStringLiteral("--resettype"), QStringLiteral("3")},
                    "Resettype must be a value between 0 and 2.\n"},
        SwitchError{
            "serialMissing", {QStringLiteral("--serialno")}, "You must specify which serial number you wish to use.\n"},
        SwitchError{
            "swoSpeedMissing", {QStringLiteral("--swospeed")}, "You must specify which SWO speed you wish to use.\n"},
        SwitchError{
            "swoSpeedInvalid", {QStringLiteral("--swospeed"), QStringLiteral("-5")}, "Invalid SWO speed number: -5\n"},
        SwitchError{"resetKitWithoutProbe",
                    {QStringLiteral("--resetkit")},
                    "Could not open J-Link connection.\n" + noProbeLibrary},
        SwitchError{"flashFileMissing",
                    {QStringLiteral("--flash"), QStringLiteral("no-such-image.bin")},
                    "Could not open file: no-such-image.bin.\n"},
        SwitchError{"flashOperandMissing", {QStringLiteral("-f")}, "Please supply a filename to flash.\n"},
        SwitchError{"flashLoaderMissing", {QStringLiteral("--flashloader")}, "Syntax: --flashloader <filename>\n"},
        SwitchError{"protectStartMissing", {QStringLiteral("--protect")}, "You need to supply a start address.\n"},
        SwitchError{"protectStartInvalid",
                    {QStringLiteral("--protect"), QStringLiteral("0x10"), QStringLiteral("20")},
                    "Invalid start address.\n"},
        SwitchError{"protectStopMissing",
                    {QStringLiteral("--protect"), QStringLiteral("0")},
                    "You need to supply a stop address.\n"},
        SwitchError{"protectStopInvalid",
                    {QStringLiteral("--protect"), QStringLiteral("0"), QStringLiteral("x")},
                    "Invalid stop address.\n"},
        SwitchError{"protectWithoutProbe",
                    {QStringLiteral("--protect"), QStringLiteral("0"), QStringLiteral("512")},
                    "Could not open J-Link connection.\n" + noProbeLibrary},
        // An empty operand names no variant (the letter would be 'A' + 191, a NUL).
        SwitchError{"variantEmpty", {QStringLiteral("--variant"), QString()}, "You must specify variant override.\n"},
        // Errors of the operands say nothing of the probe library.
        SwitchError{"uploadNotShortNameWithoutProbe",
                    {QStringLiteral("--upload"), QStringLiteral("notes.txt")},
                    "The DK requires that filenames are in DOS 8.3 format and with an .bin extension.\n"}),
    [](const testing::TestParamInfo<SwitchError> &paramInfo) { return std::string(paramInfo.param.name); });

// A scenario or a state folder that cannot be used stops the run with the system's reason.
TEST(CommandLine, UnusableScenarioOrFolderSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening a FIFO for reading normally waits for a writer, and there is none here. A program
    // that did not look at the file type first would hang until the timeout, and the exit code
    // would be -1.
    const QString fifo = dir.filePath(QStringLiteral("kit.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile file(big);
        // 16 * 1024 * 1024 + 1 = 16777217 bytes, one more than the limit and so the smallest size
        // that is refused. resize() sets the length without the test having to write the contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024 + 1));
    }
    // A plain file that one case uses as the parent of its state folder, so creating the folder
    // fails with "Not a directory".
    const QString file = dir.filePath(QStringLiteral("file"));
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // The expected text leaves out the program's name and the variable at fault, which the loop
    // puts in front. In the last case the scenario is usable, so the run gets as far as the state
    // folder.
    const struct
    {
        QString scenario;
        QString state;
        std::string err;
    } cases[] = {
        {QStringLiteral("/nonexistent/kit.ini"), QString(),
         "cannot read the scenario file /nonexistent/kit.ini: No such file or directory"},
        {dir.path(), QString(), "cannot read the scenario file " + dir.path().toStdString() + ": it is a folder"},
        {fifo, QString(), "cannot read the scenario file " + fifo.toStdString() + ": it is not a regular file"},
        {QStringLiteral("/dev/zero"), QString(), "cannot read the scenario file /dev/zero: it is not a regular file"},
        {big, QString(), "cannot read the scenario file " + big.toStdString() + ": it is larger than 16 MiB"},
        {scenario("flash-kit"), file + QStringLiteral("/state"),
         "cannot create the folder " + file.toStdString() + "/state: Not a directory"},
    };
    for (const auto &c : cases) {
        // A null state removes the variable, so in those cases the scenario is the one thing that
        // can fail.
        const ProgramRun r = run({kitInfoSwitch}, c.scenario, {{QStringLiteral("ZKCOMMANDER_SIM_STATE"), c.state}});
        // The loop shares one test, so the expected text is printed to tell which case failed.
        EXPECT_EQ(r.exitCode, 1) << c.err;
        // The message must name the variable that holds the bad value: the state variable if the
        // case sets one, otherwise the scenario variable.
        const std::string variable = c.state.isEmpty() ? "ZKCOMMANDER_SIM: " : "ZKCOMMANDER_SIM_STATE: ";
        EXPECT_EQ(r.err, "zKCommander: " + variable + c.err + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// A run that changes nothing writes nothing in a new folder: the folder and its lock are made, no state.
TEST(CommandLine, ARunThatChangesNothingWritesNoStateInANewFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two levels that do not exist yet, so everything found there afterwards was made by this run.
    const QString folder = dir.filePath(QStringLiteral("kits/new"));
    // Both switches read from the kit and the target without changing them.
    const ProgramRun r = run({kitInfoSwitch, mcuInfoSwitch}, scenario("flash-kit"),
                             {{QStringLiteral("ZKCOMMANDER_SIM_STATE"), folder}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The chip type shows that the target was really read, so the empty folder is not the result
    // of a run that did nothing.
    EXPECT_NE(r.out.find("Chip Type       : UVK32KP890F128\n"), std::string::npos) << r.out;
    // Hidden entries are listed too, so a leftover temporary file would also fail the comparison.
    // The lock file is expected to remain after the run.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("state.lock")});
}

// The whole of standard error for a start without a display, so additional lines from Qt or a
// platform plugin fail the test.
const std::string noDisplay = "zKCommander: no display to show the window on; set DISPLAY to a running X display for "
                              "the window, or use the command line (zKCommander --help) without a window\n";

// A set of variables under which no visible window is possible. A null value removes a variable,
// while an empty but non-null one sets it to nothing.
struct Headless
{
    const char *name;
    QMap<QString, QString> environment;
};

void PrintTo(const Headless &c, std::ostream *os) { *os << c.name; }

class WithoutArguments : public testing::TestWithParam<Headless>
{};

// A window that no one could see or close is one clear line and exit code 1, whatever the environment
// the tests run in sets.
TEST_P(WithoutArguments, NoDisplayIsOneClearLine)
{
    // A runtime folder of its own keeps Qt's note about a missing one out of standard error.
    QTemporaryDir runtime;
    // A copy, because the parameter is constant and the runtime folder differs from run to run.
    QMap<QString, QString> environment = GetParam().environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // No arguments at all: this is the start that would open the window, where a switch would run
    // the command line.
    const ProgramRun r = run({}, QString(), environment);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, noDisplay);
}

// The first two cases remove QT_QPA_PLATFORM and WAYLAND_DISPLAY, so that the outcome depends on
// DISPLAY, once empty and once naming a display that is not expected to exist. The last two choose
// Qt's "offscreen" and "minimal" platforms, under which Qt itself would start; the program has to
// refuse them too, since their window appears on no screen.
INSTANTIATE_TEST_SUITE_P(
    Table, WithoutArguments,
    testing::Values(Headless{"emptyDisplay",
                             {{QStringLiteral("QT_QPA_PLATFORM"), QString()},
                              {QStringLiteral("DISPLAY"), QStringLiteral("")},
                              {QStringLiteral("WAYLAND_DISPLAY"), QString()}}},
                    Headless{"displayThatCannotBeOpened",
                             {{QStringLiteral("QT_QPA_PLATFORM"), QString()},
                              {QStringLiteral("DISPLAY"), QStringLiteral(":9999")},
                              {QStringLiteral("WAYLAND_DISPLAY"), QString()}}},
                    Headless{"offscreen", {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}},
                    Headless{"minimal", {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal")}}}),
    [](const testing::TestParamInfo<Headless> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
