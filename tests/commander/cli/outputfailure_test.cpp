// Every console program whose standard output cannot be written (/dev/full, a disk that is always full, or a closed
// stream) fails with one line naming the system's reason, instead of ending as if its reader had the text.
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct OutputCase
{
    const char *name;
    const char *program;
    QStringList arguments;
    const char *scenario; // of zKCommander's simulated kit; nullptr: none
    QByteArray err;       // all of standard error
    int exitCode;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class FullOutput : public testing::TestWithParam<OutputCase>
{};

TEST_P(FullOutput, FailsWithTheReason)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const OutputCase &c = GetParam();
    zktest::RunOptions options;
    options.timeoutMs = 60000;
    options.standardOutputFile = QStringLiteral("/dev/full");
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"),
                               c.scenario ? QStringLiteral(ZK_SCENARIO_DIR "/%1.ini").arg(QLatin1String(c.scenario))
                                          : QString());
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), QString());
    const zktest::ProgramRun r = zktest::runProgram(QString::fromUtf8(c.program), c.arguments, options);
    ASSERT_TRUE(r.finished && !r.crashed) << r;
    EXPECT_EQ(r.exitCode, c.exitCode) << r;
    // The configurator's platform may add lines of its own.
    EXPECT_TRUE(r.err == c.err || r.errHasLine(QString::fromUtf8(c.err).chopped(1))) << r;
}

const QByteArray commanderFull = "zKCommander: cannot write to standard output: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FullOutput,
    testing::Values(
        OutputCase{"commanderKitAndChipInfo", ZKCOMMANDER_PATH, {"--kitinfo", "--mcuinfo"}, "flash-kit", commanderFull,
                   1},
        OutputCase{"commanderVersion", ZKCOMMANDER_PATH, {"--version"}, "flash-kit", commanderFull, 1},
        // The help is longer than a buffer of the C library.
        OutputCase{"commanderHelp", ZKCOMMANDER_PATH, {"--help"}, nullptr, commanderFull, 1},
        // The SWO console stops the capture at the first characters it cannot write.
        OutputCase{"commanderReadSwo", ZKCOMMANDER_PATH, {"--readswo"}, "swo-hello", commanderFull, 1},
        OutputCase{"cpquery", CPQUERY_PATH, {}, nullptr,
                   "cpquery: cannot write to standard output: No space left on device\n", 1},
        OutputCase{"cpqueryOem", CPQUERY_PATH, {"-oem"}, nullptr,
                   "cpquery: cannot write to standard output: No space left on device\n", 1},
        OutputCase{"configuratorGeneratedCode", ZKRADUVORE_PATH, {"--part", "UVK32KP200F16", "--generateCode"},
                   nullptr, "The generated code could not be written to standard output: No space left on device.\n",
                   1}),
    [](const testing::TestParamInfo<OutputCase> &paramInfo) { return std::string(paramInfo.param.name); });

// A program started with a standard stream closed (a shell's `>&-`, `2>&-`): nothing it prints lands in a file it
// opens (the simulated kit's lock file, which stays empty), and a stream that was closed fails every write to it.
struct ClosedCase
{
    const char *name;
    const char *program;
    QStringList arguments;
    QList<int> closed;
    const char *scenario; // with a new state folder; nullptr: no simulated kit
    int exitCode;
    const char *errLine; // a whole line of standard error; nullptr: standard error is closed or not checked
    QByteArray out;      // all of standard output (empty when it is closed)
};

void PrintTo(const ClosedCase &c, std::ostream *os) { *os << c.name; }

class ClosedStream : public testing::TestWithParam<ClosedCase>
{};

TEST_P(ClosedStream, FailsWritesAndLeavesTheProgramsFilesAlone)
{
    const ClosedCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stateFolder = dir.filePath(QStringLiteral("state"));
    zktest::RunOptions options;
    options.timeoutMs = 60000;
    options.closedDescriptors = c.closed;
    options.workingDirectory = dir.path();
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"),
                               c.scenario ? QStringLiteral(ZK_SCENARIO_DIR "/%1.ini").arg(QLatin1String(c.scenario))
                                          : QString());
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM_STATE"), c.scenario ? stateFolder : QString());
    const zktest::ProgramRun r = zktest::runProgram(QString::fromUtf8(c.program), c.arguments, options);
    ASSERT_TRUE(r.finished && !r.crashed) << r;
    EXPECT_EQ(r.exitCode, c.exitCode) << r;
    if (c.errLine) {
        EXPECT_TRUE(r.errHasLine(QString::fromUtf8(c.errLine))) << r;
    }
    if (c.closed.contains(2)) {
        EXPECT_EQ(r.err, QByteArray()) << r;
    }
    EXPECT_EQ(r.out, c.out) << r;
    if (c.scenario) {
        const QFileInfo lock(QDir(stateFolder).filePath(QStringLiteral("state.lock")));
        EXPECT_TRUE(lock.isFile());
        EXPECT_EQ(lock.size(), 0) << "state.lock holds what was printed";
    }
}

const char commanderClosed[] = "zKCommander: cannot write to standard output: Bad file descriptor";
const QList<int> noOut{1};
const QList<int> noErr{2};
const QList<int> neither{1, 2};
const QList<int> noIn{0};

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedStream,
    testing::Values(
        ClosedCase{"commanderKitInfo", ZKCOMMANDER_PATH, {"--kitinfo"}, noOut, "flash-kit", 1, commanderClosed, {}},
        ClosedCase{"commanderHelp", ZKCOMMANDER_PATH, {"--help"}, noOut, "flash-kit", 1, commanderClosed, {}},
        ClosedCase{
            "commanderVersionWithoutKit", ZKCOMMANDER_PATH, {"--version"}, noOut, nullptr, 1, commanderClosed, {}},
        ClosedCase{"commanderReadSwo", ZKCOMMANDER_PATH, {"--readswo"}, noOut, "swo-hello", 1, commanderClosed, {}},
        // The error goes nowhere, and the exit code still tells.
        ClosedCase{"commanderErrorWithoutStandardError",
                   ZKCOMMANDER_PATH,
                   {"--flash", "missing.bin"},
                   noErr,
                   "flash-kit",
                   1,
                   nullptr,
                   {}},
        ClosedCase{"commanderBothClosed", ZKCOMMANDER_PATH, {"--kitinfo"}, neither, "flash-kit", 1, nullptr, {}},
        ClosedCase{"commanderWithoutStandardInput", ZKCOMMANDER_PATH, {"--verify"}, noIn, "flash-kit", 0, nullptr, {}},
        ClosedCase{"commanderWindowWithoutDisplay",
                   ZKCOMMANDER_PATH,
                   {},
                   noOut,
                   nullptr,
                   1,
                   "zKCommander: no display to show the window on; set DISPLAY to a running X display for the "
                   "window, or use the command line (zKCommander --help) without a window",
                   {}},
        ClosedCase{"cpquery",
                   CPQUERY_PATH,
                   {},
                   noOut,
                   nullptr,
                   1,
                   "cpquery: cannot write to standard output: Bad file descriptor",
                   {}},
        ClosedCase{"cpqueryBothClosed", CPQUERY_PATH, {"-oem"}, neither, nullptr, 1, nullptr, {}},
        ClosedCase{"configuratorGeneratedCode",
                   ZKRADUVORE_PATH,
                   {"--part", "UVK32KP200F16", "--generateCode"},
                   noOut,
                   nullptr,
                   1,
                   "The generated code could not be written to standard output: Bad file descriptor.",
                   {}},
        ClosedCase{"configuratorErrorWithoutStandardError",
                   ZKRADUVORE_PATH,
                   {"--load", "missing.zdc", "--generateCode"},
                   noErr,
                   nullptr,
                   1,
                   nullptr,
                   {}},
        ClosedCase{"estimatorWithoutDisplay",
                   ZKDEZURUVZOVOVOVER_PATH,
                   {},
                   noOut,
                   nullptr,
                   1,
                   "zKDezuruvZovovover: no display to show the window on; set DISPLAY to a running X display",
                   {}},
        ClosedCase{"estimatorWithoutStandardError", ZKDEZURUVZOVOVOVER_PATH, {}, noErr, nullptr, 1, nullptr, {}}),
    [](const testing::TestParamInfo<ClosedCase> &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
