// The runner of built programs: exit codes, output, time-outs, environment and the file-size limit.

#include "programrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zktest::ProgramRun;
using zktest::RunOptions;

namespace {

const QString shell = QStringLiteral("/bin/sh");

TEST(ProgramRunTest, ExitCodeOutputAndInput)
{
    RunOptions options;
    options.input = "typed\n";
    const ProgramRun run = zktest::runProgram(
        shell, {QStringLiteral("-c"), QStringLiteral("read x; echo got $x; echo bad >&2; exit 3")}, options);
    ASSERT_TRUE(run.finished) << run;
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "got typed\n");
    EXPECT_TRUE(run.errHasLine(QStringLiteral("bad")));
    EXPECT_FALSE(run.errHasLine(QStringLiteral("ba")));
}

TEST(ProgramRunTest, EnvironmentIsSetAndDisplayRemoved)
{
    qputenv("DISPLAY", ":42");
    RunOptions options;
    options.environment.insert(QStringLiteral("ZK_PROBE"), QStringLiteral("yes"));
    const ProgramRun run = zktest::runProgram(
        shell, {QStringLiteral("-c"), QStringLiteral("echo \"$ZK_PROBE/${DISPLAY-none}\"")}, options);
    qunsetenv("DISPLAY");
    EXPECT_EQ(run.out, "yes/none\n") << run;
}

TEST(ProgramRunTest, HangingProgramIsKilledAtTheTimeout)
{
    RunOptions options;
    options.timeoutMs = 200;
    const ProgramRun run = zktest::runProgram(shell, {QStringLiteral("-c"), QStringLiteral("exec sleep 30")}, options);
    EXPECT_FALSE(run.finished);
}

TEST(ProgramRunTest, WritesPastTheFileSizeLimitFail)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("big"));
    // The write past the limit fails (EFBIG) instead of killing the writer with SIGXFSZ.
    const ProgramRun run = zktest::runWithFileSizeLimit(
        shell, {QStringLiteral("-c"), QStringLiteral("head -c 10000 /dev/zero > \"$1\""), QStringLiteral("sh"), file},
        4096);
    ASSERT_TRUE(run.finished) << run;
    EXPECT_FALSE(run.crashed) << run;
    EXPECT_NE(run.exitCode, 0) << run;
    EXPECT_EQ(QFile(file).size(), 4096);
}

} // namespace
