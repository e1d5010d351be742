// "--readswo" and "--upload" as a user runs them: the built program against the simulated kit, its output
// byte for byte and its exit status (a shell sees the console's negative codes modulo 256).

#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"

#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <utility>

#include <sys/stat.h>

namespace {

// Comes out once the reset and the capture's start have both succeeded: the cases in which either
// fails expect their error text without this line.
const QByteArray starting = "SWO capture starting\r\n";
// Opens with a line break, so the report stands on its own line even when the target left one
// unfinished. It goes to standard output like the target's text, which is why the cases can append
// it to `starting`.
const QByteArray silence = "\r\nreadswo:0:no_ENDSWO_marker:FAIL: No SWO output for one minute. Either "
                           "microcontroller is stuck, or not outputting ENDSWO in the end.\r\n";

// Exit statuses as the shell sees -2, -3, -11, -12 and -20.
constexpr int ResetFailed = 254;
constexpr int StartFailed = 253;
constexpr int FlushFailed = 245;
constexpr int Silent = 244;
constexpr int StopFailed = 236;

// Each test gets a folder of its own, which holds the scenario, the files to upload and the state
// folder. A test writes its files and the scenario, starts the program with run(), then reads the
// kit's saved files back with kitFile(), which loads the same scenario and state in the test's
// process.
class CommandLineRun : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // A kit with a "FLASH" folder; `swo` and `faults` are the lines of those sections.
    QString writeScenario(const QString &swo, const QString &faults = QString())
    {
        // The name is fixed, so a second call in one test replaces the first scenario.
        const QString file = path(QStringLiteral("kit.ini"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // Both parameters may hold several lines, and an empty one leaves its section empty. The
        // doubled backslash puts a single one into the file, so the folder is named \FLASH there.
        out.write(("[probe]\nserial = 158000123\nattached = kit\n[kit]\nboard_id = 0x5121\n[files]\n\\FLASH = dir\n"
                   "[swo]\n" +
                   swo + "\n[faults]\n" + faults + "\n")
                      .toUtf8());
        // `out` is closed as the function returns, so the whole scenario is on disk before a run
        // reads it.
        return file;
    }

    // The fatal assertions leave only this helper, not the calling test; a test whose file could
    // not be written goes on and fails at its later checks.
    void writeFile(const QString &name, const QByteArray &contents)
    {
        // A name with a folder in it needs that folder to exist already, since QFile does not
        // create it.
        QFile out(path(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(contents), contents.size());
    }

    // Runs the program in the test's folder; with a scenario and the state folder "state".
    zktest::ProgramRun run(const QStringList &arguments, const QString &scenario)
    {
        zktest::RunOptions options;
        // Lets the tests pass bare names such as "A.bin", which then also appear unchanged in the
        // program's messages.
        options.workingDirectory = m_folder.path();
        options.timeoutMs = 60000;
        options.environment[QStringLiteral("ZKCOMMANDER_SIM")] = scenario;
        // A null scenario gives a null state folder too, so a run without a kit is not pointed at
        // saved state.
        options.environment[QStringLiteral("ZKCOMMANDER_SIM_STATE")] =
            scenario.isNull() ? QString() : path(QStringLiteral("state"));
        return zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), arguments, options);
    }

    // The kit's file at `kitPath` as the state folder holds it after the run.
    QByteArray kitFile(const QString &scenario, const QString &kitPath)
    {
        QString error;
        // The kit holds the state folder for as long as it lives. Being local, it lets go on
        // return, so that a later run in the same test does not find the folder in use.
        auto kit = simkit::SimKit::fromFile(scenario, path(QStringLiteral("state")), &error);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the null kit is handled by the return below.
        EXPECT_TRUE(kit) << error.toStdString();
        if (!kit)
            return QByteArray();
        const simkit::KitFileSystem::Node *node = kit->boardController().files().find(kitPath);
        // A path that is absent and one that names a folder both give "<missing>", which sets them
        // apart from an empty file. The bytes are returned by value because the node belongs to
        // the kit destroyed here.
        return node && !node->folder ? node->data : QByteArray("<missing>");
    }

    // GoogleTest builds a new fixture for each test, so neither files nor kit state pass from one
    // test to the next; the folder is deleted along with it.
    QTemporaryDir m_folder;
};

struct SwoCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char *name;
    const char *swo;
    const char *faults;
    QByteArray out;
    int exitCode;
};

// GoogleTest finds this overload through the namespace of SwoCase; without it a failing case would
// be shown as raw bytes.
void PrintTo(const SwoCase &c, std::ostream *os) { *os << c.name; }

class ReadSwo : public CommandLineRun, public testing::WithParamInterface<SwoCase>
{};

TEST_P(ReadSwo, PrintsTheTargetsTextAndEndsWithItsCode)
{
    const SwoCase &c = GetParam();
    const zktest::ProgramRun r = run({QStringLiteral("--readswo")}, writeScenario(c.swo, c.faults));
    // The output and exit status of a run that was cut off say nothing, so the comparisons below
    // need a finished one.
    ASSERT_TRUE(r.finished) << r;
    EXPECT_EQ(r.out, c.out) << r;
    EXPECT_EQ(r.exitCode, c.exitCode) << r;
    // Holds for the failing cases too: this switch reports its errors on standard output, after
    // whatever text the target has sent.
    EXPECT_EQ(r.err, QByteArray()) << r;
}

// In the scenario strings `\\n` reaches the file as a backslash and an n, which the kit turns into
// a line break: "hello\\nENDSWO" is printed as "hello", a break and "ENDSWO". In flushFails the x
// is printed before the error, so text goes out before its flush. When stopping fails, that status
// replaces the one the capture would have ended with: stopFailsAfterSilence gives 236, not 244.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadSwo,
    testing::Values(
        SwoCase{"oneChunk", "text = hello\\nENDSWO", "", starting + "hello\nENDSWO", 0},
        // The header of "l" arrives 5 ms before its byte.
        SwoCase{"threeChunks", "chunk = 0 text:hel\nchunk = 5 hex:01\nchunk = 10 hex:6c\nchunk = 15 text:o\\nENDSWO",
                "", starting + "hello\nENDSWO", 0},
        // A 0 byte prints nothing; the second E resets the match without starting a new one; other ports'
        // packets (port 1 with one byte, port 2 with two) are skipped a byte at a time.
        SwoCase{"packetsAndPartialMarkers",
                "chunk = 0 hex:01 00\nchunk = 1 text:EENDSWO\nchunk = 2 hex:09 41 0a 42 43\nchunk = 3 text:ENDSWO", "",
                starting + "EENDSWOENDSWO", 0},
        SwoCase{"silentTarget", "", "", starting + silence, Silent},
        SwoCase{"resetFails", "text = ENDSWO", "reset_fails = yes", "Failed to reset device\r\n", ResetFailed},
        SwoCase{"startFails", "text = ENDSWO", "swo_start_fails = yes", "Failed to start SWO capture\r\n", StartFailed},
        SwoCase{"flushFails", "text = x", "swo_flush_fails = yes", starting + "xFailed to flush SWO\r\n", FlushFailed},
        SwoCase{"stopFailsAfterMarker", "text = hi ENDSWO", "swo_stop_fails = yes",
                starting + "hi ENDSWOFailed to stop SWO capture\r\n", StopFailed},
        SwoCase{"stopFailsAfterSilence", "", "swo_stop_fails = yes",
                starting + silence + "Failed to stop SWO capture\r\n", StopFailed}),
    [](const testing::TestParamInfo<SwoCase> &paramInfo) { return std::string(paramInfo.param.name); });

// The exact comparison of the output is what shows that "--version" was not handled: its line
// would follow the marker.
TEST_F(CommandLineRun, NothingAfterReadSwoRuns)
{
    const zktest::ProgramRun r =
        run({QStringLiteral("--readswo"), QStringLiteral("--version")}, writeScenario(QStringLiteral("text = ENDSWO")));
    EXPECT_EQ(r.out, starting + "ENDSWO") << r;
    EXPECT_EQ(r.exitCode, 0) << r;
}

// The failed start ends the process with a status of its own in the middle of the switches. The
// upload before it must still have been saved to the state folder.
TEST_F(CommandLineRun, StateIsKeptWhenTheCaptureEndsTheProcess)
{
    writeFile(QStringLiteral("A.bin"), QByteArray("uploaded before the capture"));
    const QString scenario = writeScenario(QString(), QStringLiteral("swo_start_fails = yes"));
    const zktest::ProgramRun r =
        run({QStringLiteral("--upload"), QStringLiteral("A.bin"), QStringLiteral("--readswo")}, scenario);
    EXPECT_EQ(r.exitCode, StartFailed) << r;
    EXPECT_EQ(kitFile(scenario, QStringLiteral("\\FLASH\\A.bin")), QByteArray("uploaded before the capture"));
}

// Two runs started together on one state folder: the second waits for the first, so each upload that
// reports success is in the kit's state afterwards.
TEST_F(CommandLineRun, UploadsStartedTogetherAreAllKept)
{
    const QString scenario = writeScenario(QString());
    // The pairs share one state folder, so the names and the fill bytes change with each pair
    // (pair 1 uses 'b' and 'B'); a file left by an earlier pair cannot stand in for a lost one.
    for (int pair = 0; pair < 3; ++pair) {
        const QString first = QStringLiteral("A%1.bin").arg(pair), second = QStringLiteral("B%1.bin").arg(pair);
        writeFile(first, QByteArray(3000, char('a' + pair)));
        writeFile(second, QByteArray(3000, char('A' + pair)));
        // Called from two threads at once. That works because run() only reads the fixture and
        // keeps its options in a local; `scenario` outlives both calls, as the future is waited
        // for within the loop.
        auto upload = [this, &scenario](const QString &name) {
            return run({QStringLiteral("--upload"), name}, scenario);
        };
        // The explicit policy matters: with the default one the call may be put off until get(),
        // and the two runs would follow each other instead of overlapping.
        std::future<zktest::ProgramRun> started = std::async(std::launch::async, upload, first);
        const zktest::ProgramRun other = upload(second);
        // Both runs must be over before kitFile() below opens the state folder, or the test itself
        // would compete for it.
        const zktest::ProgramRun one = started.get();
        const QByteArray inUse = QStringLiteral("zKCommander: ZKCOMMANDER_SIM_STATE: the simulated kit's state in %1 "
                                                "is in use by another run\n")
                                     .arg(path(QStringLiteral("state")))
                                     .toUtf8();
        int succeeded = 0;
        for (const auto &[name, r] : {std::make_pair(first, one), std::make_pair(second, other)}) {
            // A run that reported success must find its 3000 bytes in the saved state. If both
            // runs had loaded the state before either saved it, the later save would drop the
            // other's file, and this check would fail.
            if (r.exitCode == 0) {
                ++succeeded;
                EXPECT_EQ(kitFile(scenario, QStringLiteral("\\FLASH\\") + name),
                          QByteArray(3000, name == first ? char('a' + pair) : char('A' + pair)))
                    << "pair " << pair << ": " << name.toStdString() << " was lost";
            } else {
                // A run may give up waiting for the folder, but then it has to say so with this
                // status and exactly this message.
                EXPECT_EQ(r.exitCode, 1) << r;
                EXPECT_EQ(r.err, inUse) << r;
            }
        }
        // Without this, a pair in which both runs were refused would pass.
        EXPECT_GE(succeeded, 1) << one << other;
    }
}

TEST_F(CommandLineRun, AStateFolderInUseEndsTheRunAfterAWhile)
{
    const QString scenario = writeScenario(QString());
    writeFile(QStringLiteral("A.bin"), QByteArray("a"));
    QString error;
    // This kit holds the folder for as long as the run waits.
    auto holder = simkit::SimKit::fromFile(scenario, path(QStringLiteral("state")), &error);
    // The kit must exist and have taken the state folder without an error; otherwise the run below
    // would have nothing to wait for.
    ASSERT_TRUE(holder && holder->stateError().isEmpty()) << error.toStdString();
    const zktest::ProgramRun r = run({QStringLiteral("--upload"), QStringLiteral("A.bin")}, scenario);
    EXPECT_EQ(r.exitCode, 1) << r;
    // Not even the "Uploading" line appears, so the run ends before it handles its switches.
    EXPECT_EQ(r.out, QByteArray()) << r;
    EXPECT_EQ(r.err, QStringLiteral("zKCommander: ZKCOMMANDER_SIM_STATE: the simulated kit's state in %1 is in use "
                                    "by another run\n")
                         .arg(path(QStringLiteral("state")))
                         .toUtf8())
        << r;
    // kitFile() opens the same folder with a kit of its own, so this one has to let go first.
    holder.reset();
    EXPECT_EQ(kitFile(scenario, QStringLiteral("\\FLASH\\A.bin")), QByteArray("<missing>"));
}

TEST_F(CommandLineRun, UploadPutsTheFileIntoTheKitsFlashFolder)
{
    QByteArray contents(1000, '\0');
    // The pattern repeats every 251 bytes, which does not divide a power of two, so a 256-byte
    // block that is lost, doubled or moved changes the contents. Byte 250 is 250, byte 251 is 0
    // again, and the last one, byte 999, is 246.
    for (int i = 0; i < contents.size(); ++i)
        contents[i] = char(i % 251);
    writeFile(QStringLiteral("A.bin"), contents);
    const QString scenario = writeScenario(QString());
    const zktest::ProgramRun r = run({QStringLiteral("--upload"), QStringLiteral("A.bin")}, scenario);
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.out, QByteArray("Uploading A.bin to \\FLASH\\A.bin\n")) << r;
    EXPECT_EQ(r.err, QByteArray()) << r;
    EXPECT_EQ(kitFile(scenario, QStringLiteral("\\FLASH\\A.bin")), contents);
}

// The message repeats the operand as typed, while the kit's path takes just its last part:
// "images/7.bin" goes to \FLASH\7.bin.
TEST_F(CommandLineRun, UploadTakesTheNameFromAPathAndOneCharacterWillDo)
{
    QDir(m_folder.path()).mkdir(QStringLiteral("images"));
    writeFile(QStringLiteral("images/7.bin"), QByteArray("seven"));
    const QString scenario = writeScenario(QString());
    const zktest::ProgramRun r = run({QStringLiteral("--upload"), QStringLiteral("images/7.bin")}, scenario);
    EXPECT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.out, QByteArray("Uploading images/7.bin to \\FLASH\\7.bin\n")) << r;
    EXPECT_EQ(kitFile(scenario, QStringLiteral("\\FLASH\\7.bin")), QByteArray("seven"));
}

TEST_F(CommandLineRun, KitRefusingTheWriteEndsTheRun)
{
    writeFile(QStringLiteral("A.bin"), QByteArray("data"));
    // "--version" stands after the upload to show that a refused write stops the remaining
    // switches. The "Uploading" line is still expected, as it is printed before the write.
    const zktest::ProgramRun r = run({QStringLiteral("--upload"), QStringLiteral("A.bin"), QStringLiteral("--version")},
                                     writeScenario(QString(), QStringLiteral("nack = 0x0100")));
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_EQ(r.out, QByteArray("Uploading A.bin to \\FLASH\\A.bin\n")) << r; // no version line
    EXPECT_EQ(r.err, QByteArray("There was an error writing to the internal flash.\n")) << r;
}

struct RefusedCase
{
    const char *name;
    QStringList arguments;
    // False runs the program with an empty scenario variable, so that it looks for a real probe.
    bool withKit;
    QByteArray err;
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class RefusedRun : public CommandLineRun, public testing::WithParamInterface<RefusedCase>
{};

// Every case gets the same files, so a refused name such as notes.txt belongs to a file that does
// exist. X.bin and A.BIN are not created; A.BIN is still refused for its name, which shows that
// the name is checked before the file is opened.
TEST_P(RefusedRun, FailsWithTheSwitchsMessage)
{
    const RefusedCase &c = GetParam();
    writeFile(QStringLiteral("A.bin"), QByteArray("data"));
    writeFile(QStringLiteral("notes.txt"), QByteArray("data"));
    writeFile(QStringLiteral("ABCDEFGHI.bin"), QByteArray("data"));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("D.bin")));
    // The owner may read and write the FIFO, so the refusal comes from what it is and not from its
    // permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("F.bin"))).constData(), 0600), 0);
    // A FIFO without a writer must be refused at once, not waited on.
    zktest::ProgramRun r;
    {
        // Sets up the run itself instead of calling run(): no state folder is named, and the time
        // limit is shorter.
        zktest::RunOptions options;
        options.workingDirectory = m_folder.path();
        options.timeoutMs = 20000;
        if (c.withKit)
            options.environment[QStringLiteral("ZKCOMMANDER_SIM")] = writeScenario(QStringLiteral("text = ENDSWO"));
        else
            options.environment[QStringLiteral("ZKCOMMANDER_SIM")] = QString();
        r = zktest::runProgram(QStringLiteral(ZKCOMMANDER_PATH), c.arguments, options);
    }
    // A program that blocked on opening the FIFO would run into the time limit and fail here.
    ASSERT_TRUE(r.finished) << r;
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_EQ(r.out, QByteArray()) << r;
    EXPECT_EQ(r.err, c.err) << r;
}

// What a run without a probe library adds after its own text.
const QByteArray noProbeLibrary = "No J-Link library on this platform: no probe can be opened; "
                                  "ZKCOMMANDER_SIM=<scenario file> runs against the simulated kit.\n";

const QByteArray notShortName = "The DK requires that filenames are in DOS 8.3 format and with an .bin extension.\n";

// "ABCDEFGHI" has nine characters where 8.3 names allow eight. X.bin, F.bin and D.bin have valid
// names and therefore get as far as the open, where a missing file, a FIFO and a folder all give
// the same message.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRun,
    testing::Values(
        RefusedCase{"txtName", {"--upload", "notes.txt"}, true, notShortName},
        RefusedCase{"nineCharacterName", {"--upload", "ABCDEFGHI.bin"}, true, notShortName},
        RefusedCase{"upperCaseSuffix", {"--upload", "A.BIN"}, true, notShortName},
        RefusedCase{"operandMissing", {"--upload"}, true, "You need to supply a filename for this operation.\n"},
        RefusedCase{"missingFile", {"--upload", "X.bin"}, true, "Unable to open file: X.bin\n"},
        RefusedCase{"fifo", {"--upload", "F.bin"}, true, "Unable to open file: F.bin\n"},
        RefusedCase{"folder", {"--upload", "D.bin"}, true, "Unable to open file: D.bin\n"},
        RefusedCase{
            "uploadWithoutProbe", {"--upload", "A.bin"}, false, "Could not open J-Link connection.\n" + noProbeLibrary},
        RefusedCase{
            "readSwoWithoutProbe", {"--readswo"}, false, "Could not open J-Link connection.\n" + noProbeLibrary}),
    [](const testing::TestParamInfo<RefusedCase> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
