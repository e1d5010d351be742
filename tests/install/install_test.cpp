// The suite installs with `cmake --install` and runs wherever it is put. Every binary, built or installed,
// finds the suite's own library by a run path relative to itself, never in the build tree nor in any other
// folder it did not come with; the installed programs run from a moved prefix with the source and build
// trees out of sight and without LD_LIBRARY_PATH, as does a copy of a built program with the library folder
// beside it.

#include "programrun.h"
#include "qtprint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using zktest::ProgramRun;
using zktest::RunOptions;

namespace {

const QString buildDir = QStringLiteral(ZK_BUILD_DIR);
const QString sourceDir = QStringLiteral(ZK_SOURCE_DIR);
// The prefix's folders for programs and libraries (bin and lib unless configured otherwise); the build tree has
// the programs in bin/ and the library where lib/ is from there.
const QString binDir = QStringLiteral(ZK_INSTALL_BINDIR);
const QString libDir = QStringLiteral(ZK_INSTALL_LIBDIR);

bool inside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// An executable or a shared library (ELF type 2 or 3), not an object file or an archive.
bool isLinkedElf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(18);
    if (header.size() < 18 || !header.startsWith("\x7f"
                                                 "ELF"))
        return false;
    const bool littleEndian = header.at(5) == 1;
    const int type = littleEndian ? header.at(16) | header.at(17) << 8 : header.at(17) | header.at(16) << 8;
    return type == 2 || type == 3;
}

// The executables and shared libraries under `root`, CMake's own scratch folders left out.
QStringList elfFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/CMakeFiles/")) && isLinkedElf(path))
            files << path;
    }
    files.sort();
    return files;
}

// The RPATH and RUNPATH entries of each ELF file, in order; empty entries kept (they mean the working folder).
QMap<QString, QStringList> runPaths(const QStringList &files)
{
    QMap<QString, QStringList> paths;
    if (files.isEmpty())
        return paths;
    const ProgramRun run =
        zktest::runProgram(QStringLiteral("readelf"), QStringList{QStringLiteral("-d"), QStringLiteral("-W")} + files);
    EXPECT_EQ(run.exitCode, 0) << run;
    // With more than one file each file's part starts with "File: <path>".
    static const QRegularExpression entry(
        QStringLiteral("\\((?:RPATH|RUNPATH)\\)\\s+Library r(?:un)?path: \\[(.*)\\]"));
    QString file = files.first();
    for (const QByteArray &line : run.out.split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.startsWith(QLatin1String("File: ")))
            file = text.mid(6);
        const QRegularExpressionMatch match = entry.match(text);
        if (match.hasMatch())
            paths[file] << match.captured(1).split(QLatin1Char(':'));
    }
    return paths;
}

QStringList runPaths(const QString &file) { return runPaths(QStringList{file}).value(file); }

// The folder a run path entry of `file` leads to, or an empty text when the entry does not start at the file's
// own folder ($ORIGIN).
QString runPathFolder(const QString &entry, const QString &file)
{
    static const QRegularExpression origin(QStringLiteral("^\\$(?:ORIGIN|\\{ORIGIN\\})(?=/|$)"));
    const QRegularExpressionMatch match = origin.match(entry);
    if (!match.hasMatch())
        return {};
    return QDir::cleanPath(QFileInfo(file).absolutePath() + entry.mid(match.capturedLength()));
}

// Each run path entry of the binaries under `root` that does not start at its file's folder or leads out of
// `root`, as "<file>: <entry>".
QStringList runPathsLeadingOut(const QString &root, int *binaries)
{
    QStringList out;
    const QStringList files = elfFiles(root);
    *binaries = files.size();
    const QMap<QString, QStringList> paths = runPaths(files);
    for (const QString &file : files) {
        for (const QString &entry : paths.value(file)) {
            const QString folder = runPathFolder(entry, file);
            if (folder.isEmpty() || !inside(folder, root))
                out << file + QStringLiteral(": \"") + entry + QLatin1Char('"');
        }
    }
    return out;
}

// Runs an installed or copied program as a user would elsewhere: without LD_LIBRARY_PATH, in a folder of its
// own, and where the system allows, with the source and build trees hidden from it.
ProgramRun runElsewhere(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                        RunOptions options = {})
{
    options.environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QString());
    options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    options.workingDirectory = workingDirectory;
    options.hiddenFolders = QStringList{sourceDir, buildDir};
    ProgramRun run = zktest::runProgram(program, arguments, options);
    if (run.finished && run.exitCode == zktest::mountUnavailable) {
        static bool told = false;
        if (!told)
            std::cout << "no mount namespace here: the programs run with the source and build trees in sight\n";
        told = true;
        options.hiddenFolders.clear();
        run = zktest::runProgram(program, arguments, options);
    }
    return run;
}

QTemporaryDir *makeScratch()
{
    auto *scratch = new QTemporaryDir;
    EXPECT_TRUE(scratch->isValid());
    // A folder under a hidden tree would be hidden too.
    EXPECT_FALSE(inside(scratch->path(), sourceDir) || inside(scratch->path(), buildDir))
        << "the temporary folder " << scratch->path().toStdString() << " lies in the source or build tree";
    return scratch;
}

void expectCommanderVersion(const ProgramRun &run)
{
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.startsWith("quillon Zirodiriz 2.81\n")) << run;
}

TEST(BuildTreeRunPaths, StayInsideTheBuildTree)
{
    int binaries = 0;
    EXPECT_EQ(runPathsLeadingOut(buildDir, &binaries), QStringList());
    EXPECT_GT(binaries, 4); // the programs, the library, the tests
    const QString commander = buildDir + QStringLiteral("/bin/zKCommander");
    const QStringList paths = runPaths(commander);
    ASSERT_EQ(paths.size(), 1) << paths.join(QLatin1Char(':')).toStdString();
    EXPECT_TRUE(QFile::exists(runPathFolder(paths.at(0), commander) + QStringLiteral("/libzk_unicorn.so")));
}

TEST(BuildTreeRunPaths, CopiedProgramRunsWithTheLibraryFolderBesideIt)
{
    const std::unique_ptr<QTemporaryDir> scratch(makeScratch());
    const QDir copy(scratch->path());
    ASSERT_TRUE(copy.mkpath(QStringLiteral("bin")) && copy.mkpath(libDir) && copy.mkpath(QStringLiteral("work")));
    const QString program = copy.filePath(QStringLiteral("bin/zKCommander"));
    ASSERT_TRUE(QFile::copy(buildDir + QStringLiteral("/bin/zKCommander"), program));
    const QString library = libDir + QStringLiteral("/libzk_unicorn.so");
    ASSERT_TRUE(QFile::copy(buildDir + QLatin1Char('/') + library, copy.filePath(library)));
    expectCommanderVersion(runElsewhere(program, {QStringLiteral("--version")}, copy.filePath(QStringLiteral("work"))));
}

// The release or sanitizer build of this test, installed once into a temporary prefix, which is then moved.
class InstalledTree : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = makeScratch();
        const QDir top(scratch->path());
        installRun = zktest::runProgram(QStringLiteral(ZK_CMAKE),
                                        {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"),
                                         top.filePath(QStringLiteral("installed"))});
        // Nothing in the tree depends on where it was installed.
        moved = QDir(top).rename(QStringLiteral("installed"), QStringLiteral("moved"));
        prefix = top.filePath(QStringLiteral("moved"));
        top.mkpath(QStringLiteral("work"));
        work = top.filePath(QStringLiteral("work"));
    }

    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(installRun.finished && installRun.exitCode == 0) << installRun;
        ASSERT_TRUE(moved);
    }

    static QString program(const char *name)
    {
        return prefix + QLatin1Char('/') + binDir + QLatin1Char('/') + QLatin1String(name);
    }

    static QTemporaryDir *scratch;
    static ProgramRun installRun;
    static bool moved;
    static QString prefix;
    static QString work;
};

QTemporaryDir *InstalledTree::scratch = nullptr;
ProgramRun InstalledTree::installRun;
bool InstalledTree::moved = false;
QString InstalledTree::prefix;
QString InstalledTree::work;

TEST_F(InstalledTree, HoldsTheFourProgramsAndTheirLibraryAlone)
{
    QStringList files;
    QDirIterator it(prefix, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(prefix).relativeFilePath(it.next());
    files.sort();
    QStringList expected = {binDir + QStringLiteral("/cpquery"), binDir + QStringLiteral("/zKCommander"),
                            binDir + QStringLiteral("/zKDezuruvZovovover"), binDir + QStringLiteral("/zKRaduvore"),
                            libDir + QStringLiteral("/libzk_unicorn.so")};
    expected.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(InstalledTree, RunPathsStayInsideThePrefix)
{
    int binaries = 0;
    EXPECT_EQ(runPathsLeadingOut(prefix, &binaries), QStringList());
    EXPECT_EQ(binaries, 5);
    const QString commander = program("zKCommander");
    const QStringList paths = runPaths(commander);
    ASSERT_EQ(paths.size(), 1) << paths.join(QLatin1Char(':')).toStdString();
    EXPECT_EQ(runPathFolder(paths.at(0), commander), prefix + QLatin1Char('/') + libDir);
}

// Each library, as the dynamic linker finds it for the moved tree: in a system folder or in the prefix.
TEST_F(InstalledTree, LibrariesResolveToTheSystemOrThePrefix)
{
    static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (.*) \\(0x[0-9a-f]+\\)$"));
    static const QRegularExpression system(QStringLiteral("^/(usr/)?lib(64)?/"));
    for (const QString &file : elfFiles(prefix)) {
        const ProgramRun ldd = runElsewhere(QStringLiteral("ldd"), {file}, work);
        ASSERT_EQ(ldd.exitCode, 0) << file.toStdString() << "\n" << ldd;
        EXPECT_FALSE(ldd.out.contains("not found")) << ldd;
        QMap<QString, QString> libraries; // name -> where it was found
        for (const QByteArray &line : ldd.out.split('\n')) {
            const QRegularExpressionMatch match = resolved.match(QString::fromLocal8Bit(line));
            if (!match.hasMatch())
                continue;
            const QString path = QDir::cleanPath(match.captured(2));
            libraries.insert(match.captured(1), path);
            EXPECT_TRUE(system.match(path).hasMatch() || inside(path, prefix))
                << file.toStdString() << ": " << line.constData();
        }
        EXPECT_FALSE(libraries.isEmpty()) << ldd;
        if (file.endsWith(QLatin1String("/zKCommander"))) {
            EXPECT_EQ(libraries.value(QStringLiteral("libzk_unicorn.so")),
                      prefix + QLatin1Char('/') + libDir + QStringLiteral("/libzk_unicorn.so"))
                << ldd;
        }
    }
}

TEST_F(InstalledTree, ProgramsRunFromTheMovedPrefix)
{
    const ProgramRun cpquery = runElsewhere(program("cpquery"), {}, work);
    EXPECT_EQ(cpquery.exitCode, 0) << cpquery;
    EXPECT_EQ(cpquery.out, QByteArray("65001\n")) << cpquery;

    expectCommanderVersion(runElsewhere(program("zKCommander"), {QStringLiteral("--version")}, work));

    const ProgramRun code = runElsewhere(
        program("zKRaduvore"),
        {QStringLiteral("--part"), QStringLiteral("UVK32KP200F16"), QStringLiteral("--generateCode")}, work);
    EXPECT_EQ(code.exitCode, 0) << code;
    EXPECT_TRUE(code.out.contains("\nvoid zKRaduvore_Init(void)\n{\n")) << code;

    // The estimator has no batch run: it starts, finds no display and says so.
    const ProgramRun estimator = runElsewhere(program("zKDezuruvZovovover"), {}, work);
    EXPECT_EQ(estimator.exitCode, 1) << estimator;
    EXPECT_TRUE(estimator.errHasLine(
        QStringLiteral("zKDezuruvZovovover: no display to show the window on; set DISPLAY to a running X display")))
        << estimator;
}

// The installed emulator library runs the flash loader of the simulated kit.
TEST_F(InstalledTree, CommanderFlashesThroughTheInstalledEmulator)
{
    const QDir folder(work);
    QFile scenario(folder.filePath(QStringLiteral("kit.ini")));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write("[probe]\nserial = 158000321\nusb_address = 0\nattached = kit\n"
                   "[kit]\nboard_id = 0x4121\ndebug_mode = 0\n"
                   "[target]\nfamily = 71\npart_number = 890\nproduction_revision = 4\nflash_kb = 128\nsram_kb = 16\n");
    scenario.close();
    QFile image(folder.filePath(QStringLiteral("image.bin")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    for (int i = 0; i < 1024; ++i)
        image.putChar(static_cast<char>(i * 7));
    image.close();

    RunOptions options;
    options.environment.insert(QStringLiteral("ZKCOMMANDER_SIM"), scenario.fileName());
    const ProgramRun run =
        runElsewhere(program("zKCommander"),
                     {QStringLiteral("--verify"), QStringLiteral("--address"), QStringLiteral("0x4000"),
                      QStringLiteral("--flash"), QStringLiteral("image.bin")},
                     work, options);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.contains("Finished!\n")) << run;
}

} // namespace
