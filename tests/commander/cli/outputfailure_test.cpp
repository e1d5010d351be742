// Every console program whose standard output cannot be written (here /dev/full, a disk that is always full)
// fails with one line naming the system's reason, instead of ending as if its reader had the text.
#include "programrun.h"

#include <QFile>
#include <QString>
#include <QStringList>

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

} // namespace
