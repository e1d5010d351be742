/*
 * Runs a program as a child process under chosen conditions and collects how it ended and what it
 * printed. runProgram() builds the environment, and a QProcess subclass applies mounts, limits and
 * closed descriptors in the child between fork and exec. The other run functions only adjust the
 * options or the command line and then call it. A child that cannot make its mounts ends normally
 * with the exit code mountUnavailable, so callers must check for that code before they judge the
 * result.
 */
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace zktest {

namespace {

// Sets the hard limit together with the soft one, so the program cannot raise it again without
// privilege.
void setLimit(int resource, qint64 limit)
{
    struct rlimit rl;
    rl.rlim_cur = static_cast<rlim_t>(limit);
    rl.rlim_max = static_cast<rlim_t>(limit);
    setrlimit(resource, &rl);
}

// A QProcess whose child sets its resource limits and drops its permission override between fork and exec.
class LimitedProcess : public QProcess
{
public:
    // Paths and mount options are encoded here, in the parent, so this string work is not left for
    // the child between fork and exec.
    LimitedProcess(const RunOptions &options) :
        m_fileSize(options.fileSizeLimit), m_addressSpace(options.addressSpaceLimit),
        m_honourPermissions(options.honourPermissions), m_smallDisk(QFile::encodeName(options.smallDiskFolder)),
        m_smallDiskOptions("size=" + QByteArray::number(options.smallDiskBytes)), m_closed(options.closedDescriptors)
    {
        // A folder inside another hidden one is hidden with it (and could no longer be mounted on).
        for (const QString &folder : options.hiddenFolders) {
            const QString path = QDir::cleanPath(QDir(folder).absolutePath());
            const bool inside = std::any_of(options.hiddenFolders.cbegin(), options.hiddenFolders.cend(),
                                            [&path](const QString &other) {
                                                const QString outer = QDir::cleanPath(QDir(other).absolutePath());
                                                // The added slash keeps neighbours apart: "/a/b/c"
                                                // starts with "/a/b/" but "/a/bc" does not. A folder
                                                // is not inside itself either, because its own path
                                                // lacks the last slash.
                                                return path.startsWith(outer + QLatin1Char('/'));
                                            });
            if (!inside)
                m_hidden.push_back(QFile::encodeName(path));
        }
    }

protected:
    void setupChildProcess() override
    {
        // Mounted before anything else: the child may then lose its capabilities.
        if (!m_smallDisk.isEmpty() || !m_hidden.empty()) {
            // A new namespace starts with the propagation settings of the old one. Making the
            // whole tree private keeps the mounts below from spreading back to the parent.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                _exit(mountUnavailable);
            if (!m_smallDisk.isEmpty() && mount("tmpfs", m_smallDisk.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                                m_smallDiskOptions.constData()) != 0)
                _exit(mountUnavailable);
            // These come after the small disk, so a small disk placed inside a hidden folder is
            // covered by it.
            for (const QByteArray &folder : m_hidden) {
                if (mount("tmpfs", folder.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=4k") != 0)
                    _exit(mountUnavailable);
            }
        }
        // Dropped from the bounding set, the capability stays lost across exec, also for root.
        if (m_honourPermissions)
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        // Zero is a real limit; a negative value leaves the inherited one in place.
        if (m_addressSpace >= 0)
            setLimit(RLIMIT_AS, m_addressSpace);
        if (m_fileSize >= 0) {
            setLimit(RLIMIT_FSIZE, m_fileSize);
            // An ignored signal stays ignored across exec. With the default action the program
            // would be killed at the limit and could not report the failed write.
            signal(SIGXFSZ, SIG_IGN);
        }
        for (const int fd : m_closed)
            ::close(fd);
    }

private:
    qint64 m_fileSize;
    qint64 m_addressSpace;
    bool m_honourPermissions;
    QByteArray m_smallDisk;
    QByteArray m_smallDiskOptions;
    // Absolute, cleaned paths, none of them inside another.
    std::vector<QByteArray> m_hidden;
    QList<int> m_closed;
};

} // namespace

// Splits at line feeds only, so a carriage return stays part of its line. Output that ends in a
// line feed leaves an empty last piece, which matches an empty `line`.
bool ProgramRun::errHasLine(const QString &line) const
{
    for (const QByteArray &l : err.split('\n')) {
        if (QString::fromUtf8(l) == line)
            return true;
    }
    return false;
}

std::ostream &operator<<(std::ostream &os, const ProgramRun &run)
{
    if (!run.finished)
        os << "did not end in time";
    else if (run.crashed)
        os << "crashed";
    else
        os << "exit " << run.exitCode;
    return os << "\nstdout:\n" << run.out.constData() << "\nstderr:\n" << run.err.constData();
}

ProgramRun runProgram(const QString &program, const QStringList &arguments, const RunOptions &options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removal comes first, so a caller can still give the child a DISPLAY through `environment`.
    for (const QString &name : options.removed)
        environment.remove(name);
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it) {
        if (it.value().isNull())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }

    LimitedProcess process(options);
    process.setProcessEnvironment(environment);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (!options.standardOutputFile.isEmpty())
        process.setStandardOutputFile(options.standardOutputFile);
    process.start(program, arguments);

    ProgramRun result;
    // A program that did not start leaves `finished` false and `exitCode` at -1, with the reason
    // in `err`.
    if (!process.waitForStarted(30000)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    if (!options.input.isEmpty())
        process.write(options.input);
    // A program that reads its input to the end would otherwise wait until the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        // Waits for the killed process, so what it printed before the time-out can still be read.
        process.waitForFinished();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }
    result.finished = true;
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// `options` is a copy, so the caller's limit stays as it was; `limitBytes` replaces the one inside
// it.
ProgramRun runWithFileSizeLimit(const QString &program, const QStringList &arguments, qint64 limitBytes,
                                RunOptions options)
{
    options.fileSizeLimit = limitBytes;
    return runProgram(program, arguments, options);
}

// Decided at compile time: one compiler family defines a macro, another answers through
// __has_feature. That query sits in an #if of its own, since a preprocessor without it could not
// parse the line.
bool addressSpaceLimitWorks()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// Linux keeps this link to the running executable, so the result depends neither on the working
// folder nor on how the program was called.
QString selfPath() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

ProgramRun runChildCase(const QString &testName, qint64 limitBytes, RunOptions options)
{
    options.fileSizeLimit = limitBytes;
    return runProgram(selfPath(),
                      {QStringLiteral("--gtest_filter=") + testName, QStringLiteral("--gtest_also_run_disabled_tests")},
                      options);
}

} // namespace zktest
