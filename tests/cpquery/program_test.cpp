// The built program, started as a process with an environment of the test's choosing.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The exit code stays -1 unless the program ended normally; a real one lies between 0 and 255.
struct Outcome
{
    std::string out;
    std::string err;
    int exitCode = -1;
};

// Reads until every write end of the pipe is closed, which read() reports as 0, or until an error,
// and keeps what came before it. It also closes the descriptor, so the caller must not use it
// again.
std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(fd);
    return text;
}

// Starts the program with exactly these arguments (argv[0] included) and this environment.
Outcome runProgram(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    // The pointers lead into the caller's strings, which must stay unchanged until the process is
    // started. The cast only satisfies the signature of posix_spawn().
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : environment)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    // These actions run in the child, in the order they are added: its output and error streams
    // become the write ends, then it drops the read ends.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);

    pid_t pid = 0;
    // The given environment replaces that of the test run completely, so locale settings of the
    // machine cannot change the result. Failure is reported by the return value, not by errno.
    const int spawned = posix_spawn(&pid, CPQUERY_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write ends before reading; otherwise the pipes would never
    // report their end and readAll() would block. If the start failed, no writer is left and both
    // reads end at once.
    close(outPipe[1]);
    close(errPipe[1]);

    Outcome outcome;
    // The program writes a few bytes at most, so reading one pipe after the other cannot block it.
    outcome.out = readAll(outPipe[0]);
    outcome.err = readAll(errPipe[0]);
    // Checked only after reading, because readAll() closes the read ends. Returning here also
    // avoids waiting for a child that does not exist.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << CPQUERY_PROGRAM;
        return outcome;
    }
    int status = 0;
    // Waiting also reaps the child. If a signal killed it, WIFEXITED is false and the code stays
    // -1, which the tests see as a failure.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

struct ProgramCase
{
    const char *what;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    const char *expected;
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.what; }

class CpqueryProgram : public testing::TestWithParam<ProgramCase>
{};

TEST_P(CpqueryProgram, PrintsOneLineOfDigitsAndExitsWithZero)
{
    // By convention the program's own name comes first, so the row's arguments start at argv[1].
    std::vector<std::string> arguments{CPQUERY_PROGRAM};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const Outcome outcome = runProgram(arguments, GetParam().environment);
    EXPECT_EQ(outcome.out, GetParam().expected);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 0);
}

// LC_ALL goes before LC_CTYPE, and that before LANG, with empty values skipped: in the row with an
// empty LC_ALL, LC_CTYPE=C.UTF-8 decides and gives 65001 although LANG is C. The C locale gives
// 1252 or, with -oem, 437, so its rows also show whether the switch was recognised; under UTF-8
// both answers are 65001.
INSTANTIATE_TEST_SUITE_P(
    Table, CpqueryProgram,
    testing::Values(
        ProgramCase{"UTF-8 ANSI", {"LC_ALL=C.UTF-8"}, {}, "65001\n"},
        ProgramCase{"UTF-8 OEM", {"LC_ALL=C.UTF-8"}, {"-oem"}, "65001\n"},
        ProgramCase{"C ANSI", {"LC_ALL=C"}, {}, "1252\n"}, ProgramCase{"C OEM", {"LC_ALL=C"}, {"-oem"}, "437\n"},
        ProgramCase{"C OEM, longer switch and more arguments", {"LC_ALL=C"}, {"-oemcp", "extra", "-x"}, "437\n"},
        ProgramCase{"C, -oem second", {"LC_ALL=C"}, {"x", "-oem"}, "1252\n"},
        ProgramCase{"C, upper case", {"LC_ALL=C"}, {"-OEM"}, "1252\n"},
        ProgramCase{"POSIX OEM", {"LC_ALL=POSIX"}, {"-oem"}, "437\n"},
        ProgramCase{"empty environment", {}, {"-oem"}, "437\n"},
        ProgramCase{"LANG alone", {"LANG=C.UTF-8"}, {}, "65001\n"},
        ProgramCase{"LC_CTYPE before LANG", {"LC_CTYPE=C", "LANG=C.UTF-8"}, {}, "1252\n"},
        ProgramCase{"empty LC_ALL counts as unset", {"LC_ALL=", "LC_CTYPE=C.UTF-8", "LANG=C"}, {"-oem"}, "65001\n"},
        ProgramCase{"LC_ALL before the others", {"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, {}, "1252\n"},
        ProgramCase{"locale not installed here", {"LC_ALL=ru_RU.KOI8-R"}, {"-oem"}, "866\n"}),
    [](const testing::TestParamInfo<ProgramCase> &paramInfo) { return "row" + std::to_string(paramInfo.index); });

// Some kernels put an empty string in place of the missing name, others start the program with a
// count of 0. Either way no switch is present, so the C locale must give 1252.
TEST(CpqueryProgramAlone, WithNoArgumentsAtAllPrintsTheAnsiCodePage)
{
    // An empty argument vector, not even the program's name.
    const Outcome outcome = runProgram({}, {"LC_ALL=C"});
    EXPECT_EQ(outcome.out, "1252\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace
