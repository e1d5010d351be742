#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

namespace zktest {

// How a program run ended and what it printed.
struct ProgramRun
{
    bool finished = false; // false: it did not end within the time-out and was killed
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // True when one whole line of standard error is exactly `line`.
    bool errHasLine(const QString &line) const;
};

std::ostream &operator<<(std::ostream &os, const ProgramRun &run);

struct RunOptions
{
    // Variables set in the child; a null QString value removes the variable.
    QMap<QString, QString> environment;
    // Removed from the child's environment before `environment` is applied; by default the display and the
    // Qt platform variables, so a run never depends on the machine's display.
    QStringList removed = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                           QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("QT_MESSAGE_PATTERN")};
    QString workingDirectory;
    QByteArray input;           // written to standard input, which is then closed
    QString standardOutputFile; // standard output goes to this file instead of `out`
    // Standard descriptors (0, 1, 2) the program starts with closed, as a shell's `>&-` and `2>&-` leave them.
    QList<int> closedDescriptors;
    int timeoutMs = 240000;
    qint64 fileSizeLimit = -1; // >= 0: RLIMIT_FSIZE of the child in bytes, SIGXFSZ ignored
    // >= 0: RLIMIT_AS of the child in bytes, so a runaway allocation fails instead of taking the machine.
    // The sanitizers reserve more address space than any such limit allows: see addressSpaceLimitWorks().
    qint64 addressSpaceLimit = -1;
    // The child cannot override file permissions (it loses CAP_DAC_OVERRIDE), so a read-only folder
    // stays read-only for it also when the tests run as root.
    bool honourPermissions = false;
    // Non-empty: the small disk. The child runs in a mount namespace of its own where an empty file system of
    // `smallDiskBytes` is mounted on this existing folder, so a write past its room fails with ENOSPC ("No space
    // left on device"). The parent's view of the folder does not change. Where the system allows no such mount
    // the child does not start the program and exits with smallDiskUnavailable.
    QString smallDiskFolder;
    qint64 smallDiskBytes = 16384;
    // Existing folders the child does not see: in a mount namespace of its own an empty read-only file system is
    // mounted on each, so a program cannot reach the source or build tree through them. Give a working folder
    // outside them. Where the system allows no such mount the child exits with mountUnavailable.
    QStringList hiddenFolders;
};

// The exit code of a child whose small disk or hidden folders could not be mounted.
constexpr int mountUnavailable = 77;
constexpr int smallDiskUnavailable = mountUnavailable;

// Runs `program` as a new process and waits for it.
ProgramRun runProgram(const QString &program, const QStringList &arguments, const RunOptions &options = {});

// The write-failure child: runs `program` (usually the running test executable, see selfPath()) with a
// file-size limit of `limitBytes`, so every write past the limit fails with EFBIG instead of killing the child.
ProgramRun runWithFileSizeLimit(const QString &program, const QStringList &arguments, qint64 limitBytes,
                                RunOptions options = {});

// False in a build under the address sanitizer, whose shadow memory needs more address space than a limit leaves.
bool addressSpaceLimitWorks();

// The path of the running executable.
QString selfPath();

// Runs one case of the running test executable in a new process: `--gtest_filter=<testName>` with disabled
// tests allowed (a child case named DISABLED_... then runs only when asked for), under a file-size limit of
// `limitBytes` (-1: none). The case reads what it works on from variables set in `options.environment`.
ProgramRun runChildCase(const QString &testName, qint64 limitBytes, RunOptions options = {});

} // namespace zktest
