// The runner of built programs: exit codes, output, time-outs, environment and the file-size limit;
// the write-failure child against the atomic file writer.

#include "programrun.h"

#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using zktest::ProgramRun;
using zktest::RunOptions;

namespace {

// After `-c` and the script the shell takes the next words as $0, $1 and so on. That is why the
// cases below pass "sh" in front of a path they use as "$1".
const QString shell = QStringLiteral("/bin/sh");

TEST(ProgramRunTest, ExitCodeOutputAndInput)
{
    RunOptions options;
    // The line feed completes the line that `read` waits for.
    options.input = "typed\n";
    const ProgramRun run = zktest::runProgram(
        shell, {QStringLiteral("-c"), QStringLiteral("read x; echo got $x; echo bad >&2; exit 3")}, options);
    ASSERT_TRUE(run.finished) << run;
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "got typed\n");
    EXPECT_TRUE(run.errHasLine(QStringLiteral("bad")));
    // A part of a line does not count as a match.
    EXPECT_FALSE(run.errHasLine(QStringLiteral("ba")));
}

TEST(ProgramRunTest, EnvironmentIsSetAndDisplayRemoved)
{
    // Gives the runner something to remove. The script's ${DISPLAY-none} yields "none" only for an
    // unset variable, so an emptied one would fail the check.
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
    // `exec` turns the shell itself into `sleep`, so the kill hits the process that hangs. A
    // separate `sleep` could outlive its shell and keep the output pipes open.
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
    // Of the 10000 bytes the first 4096 still fit, so the file ends exactly at the limit and
    // `head` reports the failure of the rest.
    EXPECT_EQ(QFile(file).size(), 4096);
}

// The parent case sets this variable and the child case reads it, so both must use the same name.
const char childFileVariable[] = "ZK_CHILD_FILE";

// Child case: replaces the file named by ZK_CHILD_FILE with 64 KiB and reports the outcome.
TEST(WriteFailureChild, DISABLED_WriteFile)
{
    // The DISABLED_ prefix keeps this case out of ordinary runs, where nobody sets the variable.
    const QString file = qEnvironmentVariable(childFileVariable);
    ASSERT_FALSE(file.isEmpty());
    // Both outcomes let the case pass. Exit code 0 therefore means that the child lived to report,
    // and the printed word tells the parent which outcome it was.
    try {
        util::writeFile(file, std::string(64 * 1024, 'n'));
        std::printf("written\n");
    } catch (const util::IOException &e) {
        std::printf("IOException: %s\n", e.what());
    }
}

TEST(WriteFailureChild, WriteFilePastTheLimitFailsAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("project.zdc"));
    // Old and new contents differ in letter and in length (1000 and 65536 bytes), so a partly
    // replaced file would match neither.
    const std::string old(1000, 'o');
    util::writeFile(file, old);

    RunOptions options;
    options.environment.insert(QString::fromLatin1(childFileVariable), file);
    const QString childCase = QStringLiteral("WriteFailureChild.DISABLED_WriteFile");

    // The 65536 bytes exceed the limit of 4096. The limit holds for files and not for pipes, so
    // the child's report still reaches the parent.
    const ProgramRun limited = zktest::runChildCase(childCase, 4096, options);
    ASSERT_TRUE(limited.finished) << limited;
    EXPECT_EQ(limited.exitCode, 0) << limited;
    EXPECT_TRUE(limited.out.contains("IOException: ")) << limited;
    // The failed write must leave the old contents complete, not cut short or mixed with new
    // bytes.
    EXPECT_EQ(util::readFile(file), old);

    // The same child without a limit writes, so the limit made the first write fail.
    const ProgramRun unlimited = zktest::runChildCase(childCase, -1, options);
    ASSERT_TRUE(unlimited.finished) << unlimited;
    EXPECT_EQ(unlimited.exitCode, 0) << unlimited;
    EXPECT_TRUE(unlimited.out.contains("written")) << unlimited;
    EXPECT_EQ(util::readFile(file), std::string(64 * 1024, 'n'));
}

TEST(ProgramRunTest, ReadOnlyFolderStaysReadOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder can still be entered and listed, but no entry can be created in it.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    RunOptions options;
    // Root overrides file permissions, so without this option the write would succeed when the
    // tests run as root.
    options.honourPermissions = true;
    const ProgramRun run = zktest::runProgram(
        shell, {QStringLiteral("-c"), QStringLiteral("echo x > \"$1/new\""), QStringLiteral("sh"), folder.path()},
        options);
    // Restored before the checks, so the temporary folder can be removed however they turn out.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_NE(run.exitCode, 0) << run;
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("new"))));
}

TEST(ProgramRunTest, HiddenFoldersLookEmptyToTheChildAlone)
{
    QTemporaryDir outer;
    QTemporaryDir work;
    ASSERT_TRUE(outer.isValid() && work.isValid());
    const QString inner = outer.filePath(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkpath(inner));
    QFile file(inner + QStringLiteral("/kept"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    RunOptions options;
    // The inner folder comes first in the list. Its own mount must be left out, whatever the
    // order.
    options.hiddenFolders = QStringList{inner, outer.path()}; // the inner one is hidden with the outer one
    options.workingDirectory = work.path();
    // `ls` shows whether the folder looks empty. `touch` runs last, so its failure on the
    // read-only mount becomes the shell's exit code.
    const ProgramRun run = zktest::runProgram(
        shell,
        {QStringLiteral("-c"), QStringLiteral("ls -A \"$1\"; touch \"$1/new\""), QStringLiteral("sh"), outer.path()},
        options);
    // Where mounting is not permitted, the script did not run and there is nothing to check.
    if (run.exitCode == zktest::mountUnavailable)
        GTEST_SKIP() << "no mount namespace here";
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.out, QByteArray()) << run; // empty and read-only
    EXPECT_NE(run.exitCode, 0) << run;
    // Seen from the parent, the old file is still there and the new one did not arrive, so the
    // mounts stayed with the child.
    EXPECT_TRUE(QFile::exists(inner + QStringLiteral("/kept")));
    EXPECT_FALSE(QFile::exists(outer.filePath(QStringLiteral("new"))));
}

} // namespace
