// Whole runs of the built zKRaduvore: the switches, the warnings, and the batch run without a display.

#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gc/gc.h>

using namespace chip_config;

namespace {

const char partName[] = "UVK32KP200F16";
const char otherPartName[] = "UVK32KP222F64";

struct RunResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool errHasLine(const QString &line) const
    {
        for (const QByteArray &l : err.split('\n')) {
            if (QString::fromUtf8(l) == line)
                return true;
        }
        return false;
    }
};

std::ostream &operator<<(std::ostream &os, const RunResult &run)
{
    return os << "exit " << run.exitCode << "\nstderr:\n" << run.err.constData();
}

class Program : public testing::Test
{
protected:
    // Every suite derived from this one shares the one process-wide catalogue.
    static void SetUpTestSuite()
    {
        if (storage)
            return;
        GC_INIT();
        storage = loadStorage();
        Storage::setGlobal(storage);
    }

    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Runs the program in a fresh working folder without a display; extra entries are "NAME=VALUE".
    RunResult run(const QStringList &arguments, const QStringList &extraEnvironment = {},
                  const QString &outputFile = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_MESSAGE_PATTERN"})
            environment.remove(QString::fromLatin1(name));
        for (const QString &entry : extraEnvironment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(QString::fromUtf8(ZKRADUVORE), arguments);
        RunResult result;
        if (!process.waitForFinished(240000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // A project file of otherPartName.
    QString savedProject()
    {
        ChipConfig project("Saved", storage->getPart(otherPartName));
        const QString path = folder.filePath(QStringLiteral("board.zdc"));
        saveChipConfig(path, &project);
        return path;
    }

    QString fileWith(const QString &name, const QByteArray &bytes)
    {
        const QString path = app_test::fileWith(folder, name, bytes);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    static Storage *storage;
    QTemporaryDir folder;
};

Storage *Program::storage = nullptr;

void expectGeneratedFor(const RunResult &run, const char *part)
{
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.contains(QByteArray(" * the ") + part + " for application specific operation. \n"))
        << run.out.left(800).constData();
    EXPECT_TRUE(run.out.contains("\nvoid zKRaduvore_Init(void)\n{\n"));
    // The text ends with the init function's closing brace and its line end, then one more.
    EXPECT_TRUE(run.out.endsWith("\n}\n\n")) << run.out.right(60).constData();
    EXPECT_FALSE(run.out.endsWith("\n\n\n"));
}

TEST_F(Program, BatchForAPartWithoutDisplay)
{
    const RunResult r = run({"--part", partName, "--enableAll", "--generateCode"});
    expectGeneratedFor(r, partName);
}

TEST_F(Program, BatchOnTheChosenOffscreenPlatform)
{
    const RunResult r = run({"--part", partName, "--generateCode"}, {"QT_QPA_PLATFORM=offscreen"});
    expectGeneratedFor(r, partName);
}

TEST_F(Program, EnableAllSwitchesModulesOn)
{
    const RunResult plain = run({"--part", otherPartName, "--generateCode"});
    const RunResult all = run({"--generateCode", "--enableAll", "--part", otherPartName});
    expectGeneratedFor(plain, otherPartName);
    expectGeneratedFor(all, otherPartName);
    EXPECT_GT(all.out.count('\n'), plain.out.count('\n'));
    // The same run again gives the same text.
    EXPECT_EQ(run({"--generateCode", "--enableAll", "--part", otherPartName}).out, all.out);
}

TEST_F(Program, BatchFromAFile)
{
    const QString file = savedProject();
    const RunResult r = run({"--load", file, "--generateCode"});
    expectGeneratedFor(r, otherPartName);
    EXPECT_EQ(r.out, run({"--part", otherPartName, "--generateCode"}).out);
}

TEST_F(Program, ShowStressTestIsIgnoredInABatch)
{
    const RunResult r = run({"--showStressTest", "--part", partName, "--generateCode"});
    expectGeneratedFor(r, partName);
    EXPECT_EQ(r.out, run({"--part", partName, "--generateCode"}).out);
}

TEST_F(Program, PartWinsOverLoad)
{
    const RunResult r = run({"--load", savedProject(), "--part", partName, "--generateCode"});
    expectGeneratedFor(r, partName);
    EXPECT_FALSE(r.out.contains(otherPartName));
}

TEST_F(Program, UnknownParameterWarnsAndTheBatchGoesOn)
{
    const RunResult r = run({"-x", "--part", partName, "--generateCode", "--verbose"});
    expectGeneratedFor(r, partName);
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Unknown command line parameter: \"-x\""))) << r;
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Unknown command line parameter: \"--verbose\""))) << r;
}

struct FailedBatch
{
    const char *name;
    QStringList arguments;
    QStringList stderrLines;
};

void PrintTo(const FailedBatch &batch, std::ostream *out) { *out << batch.name; }

class FailedBatchWithoutDisplay : public Program, public testing::WithParamInterface<FailedBatch>
{};

TEST_P(FailedBatchWithoutDisplay, WarnsOnStandardErrorAndExitsWithOne)
{
    const RunResult r = run(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).constData();
    for (const QString &line : GetParam().stderrLines)
        EXPECT_TRUE(r.errHasLine(line)) << line.toStdString() << "\n" << r;
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, FailedBatchWithoutDisplay,
    testing::Values(
        FailedBatch{"PartAsLastArgument", {"--generateCode", "--part"}, {"Part name expected after --part"}},
        FailedBatch{"LoadAsLastArgument", {"--generateCode", "--load"}, {"File name expected after --load"}},
        FailedBatch{
            "UnknownPart", {"--part", "UVK32XX999F1", "--generateCode"}, {"Unknown part name: \"UVK32XX999F1\""}},
        FailedBatch{"MissingFile",
                    {"--load", "no-such-file.zdc", "--generateCode"},
                    {"Unknown file name: \"no-such-file.zdc\""}},
        // The part switch is taken as the file name; its value is then an unknown parameter.
        FailedBatch{"LoadFollowedByPart",
                    {"--load", "--part", partName, "--generateCode"},
                    {"Unknown command line parameter: \"UVK32KP200F16\"", "Unknown file name: \"--part\""}},
        FailedBatch{"NothingToGenerate", {"--generateCode", "--enableAll"}, {}}),
    [](const testing::TestParamInfo<FailedBatch> &info) { return std::string(info.param.name); });

TEST_F(Program, UnknownPartIgnoresTheFile)
{
    const RunResult r = run({"--part", "UVK32XX999F1", "--load", savedProject(), "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Unknown part name: \"UVK32XX999F1\""))) << r;
    EXPECT_FALSE(r.err.contains("Unknown file name"));
}

TEST_F(Program, UnreadableFileReportsTheErrorBoxOnStandardError)
{
    const QString path = fileWith(QStringLiteral("broken.zdc"), "not a project\n");
    const RunResult r = run({"--load", path, "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.errHasLine(QStringLiteral("The document could not be opened."))) << r;
    EXPECT_TRUE(r.err.contains(("IOException: Loading file " + path + " failed: ").toUtf8())) << r;
}

TEST_F(Program, WindowedRunWithoutDisplayEndsAtOnce)
{
    for (const QStringList &arguments :
         {QStringList{}, QStringList{"--part", partName}, QStringList{"--enableAll", "--showStressTest"}}) {
        const RunResult r = run(arguments);
        EXPECT_EQ(r.exitCode, 1) << r;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.errHasLine(QStringLiteral("no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen"))) << r;
    }
}

TEST_F(Program, FailedWriteOfTheTextExitsWithOne)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const RunResult r = run({"--part", partName, "--generateCode"}, {}, QStringLiteral("/dev/full"));
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.err.contains("could not be written")) << r;
}

TEST_F(Program, CatalogueThatCannotBeBuiltExitsWithOne)
{
    fileWith(QStringLiteral("storage.bin"), "\xff\xff\xff\xff garbage");
    const RunResult r = run({"--part", partName, "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("IOException: Failed to parse ")) << r;
}

} // namespace
