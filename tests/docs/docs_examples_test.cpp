// Every command-line example of README.md, examples/README.md and docs/*.md runs as written and ends as its text says.
//
// The examples of one document run in order, in one scratch folder that looks like a fresh clone after
// ./run.sh: the source tree's files are linked into it, build/release is the build under test, and
// ./run.sh is a stand-in that runs the built program (installing and building are the test run's own
// business). An example passes when it exits with the code its comment names ("exits N", else 0) and
// its output holds each `prints "text"` (or prints `text`) of the comment. Synopses, window examples (the walks drive
// the windows) and build or test commands (this test runs inside them) are not run; every path into the build that an
// example names must exist in the build under test.

#include "docexamples.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using docexamples::Example;
using docexamples::Kind;

namespace {

const QString sourceDir = QStringLiteral(ZK_SOURCE_DIR);
const QString buildDir = QStringLiteral(ZK_BUILD_DIR);

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// README.md, examples/README.md and every document under docs/, by name relative to the source tree.
QStringList documents()
{
    QStringList result = {QStringLiteral("README.md"), QStringLiteral("examples/README.md")};
    for (const QString &name :
         QDir(sourceDir + QStringLiteral("/docs")).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        result << QStringLiteral("docs/") + name;
    return result;
}

// A folder that looks like the clone after ./run.sh.
bool makeScratchClone(const QString &folder)
{
    const QDir source(sourceDir);
    for (const QString &entry : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == QLatin1String("build") || entry == QLatin1String("run.sh"))
            continue;
        if (!QFile::link(source.filePath(entry), folder + QLatin1Char('/') + entry))
            return false;
    }
    if (!QDir(folder).mkpath(QStringLiteral("build")) || !QDir(folder).mkpath(QStringLiteral("home/.config")))
        return false;
    if (!QFile::link(buildDir, folder + QStringLiteral("/build/release")))
        return false;
    QFile runSh(folder + QStringLiteral("/run.sh"));
    if (!runSh.open(QIODevice::WriteOnly))
        return false;
    runSh.write("#!/bin/sh\n"
                "# Stand-in for run.sh: runs the program of the build under test.\n"
                "program=zKRaduvore\n"
                "case \"$1\" in zKRaduvore|zKCommander|zKDezuruvZovovover|cpquery) program=$1; shift ;; esac\n"
                "exec \"" +
                buildDir.toUtf8() + "/bin/$program\" \"$@\"\n");
    runSh.close();
    return runSh.setPermissions(runSh.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The cross-compiler an example runs when it is not installed, else empty: ./run.sh installs it, but a
// machine that only builds the programs may lack it.
QString missingCrossTool(const QString &command)
{
    const QString program = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!program.startsWith(QLatin1String("arm-none-eabi-")))
        return QString();
    return QStandardPaths::findExecutable(program).isEmpty() ? program : QString();
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Run: return "run     ";
    case Kind::Synopsis: return "synopsis";
    case Kind::Window: return "window  ";
    case Kind::Build: return "build   ";
    }
    return "?";
}

std::string where(const QString &document, const Example &example)
{
    return QStringLiteral("%1:%2: %3").arg(document).arg(example.line).arg(example.command).toStdString();
}

TEST(DocsExamples, EveryExampleRunsAsWritten)
{
    int run = 0;
    for (const QString &document : documents()) {
        const QVector<Example> examples = docexamples::extract(readText(sourceDir + QLatin1Char('/') + document));
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(makeScratchClone(scratch.path())) << scratch.path().toStdString();

        zktest::RunOptions options;
        options.workingDirectory = scratch.path();
        options.timeoutMs = 180000;
        options.environment.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
        options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("home/.config")));
        for (const char *name : {"ZKCOMMANDER_SIM", "ZKCOMMANDER_SIM_STATE", "QT_LOGGING_RULES"})
            options.environment.insert(QString::fromLatin1(name), QString());

        for (const Example &example : examples) {
            SCOPED_TRACE(where(document, example));
            std::cout << kindName(example.kind) << ' ' << where(document, example) << '\n';
            for (const QString &path : docexamples::buildPaths(example.command))
                EXPECT_TRUE(QFileInfo::exists(scratch.filePath(path)))
                    << path.toStdString() << " is not in the build under test";
            if (example.kind != Kind::Run)
                continue;
            const QString missing = missingCrossTool(example.command);
            if (!missing.isEmpty()) {
                std::cout << "skipped: " << missing.toStdString() << " is not installed\n";
                continue;
            }
            ++run;
            const zktest::ProgramRun result = zktest::runProgram(
                QStringLiteral("/bin/bash"),
                {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), example.command}, options);
            ASSERT_TRUE(result.finished) << result;
            EXPECT_FALSE(result.crashed) << result;
            EXPECT_EQ(result.exitCode, example.expectedExit) << result;
            const QString output = QString::fromUtf8(result.out + result.err);
            for (const QString &text : example.expectedOutputs)
                EXPECT_TRUE(output.contains(text)) << "missing: " << text.toStdString() << "\n" << result;
        }
    }
    // The documents hold runnable examples: a reader that finds none is broken.
    EXPECT_GE(run, 10);
}

struct ClassifyCase
{
    const char *command;
    Kind kind;
};

void PrintTo(const ClassifyCase &c, std::ostream *os) { *os << c.command; }

class Classify : public testing::TestWithParam<ClassifyCase>
{};

TEST_P(Classify, KindOfCommand)
{
    EXPECT_EQ(docexamples::classify(QString::fromUtf8(GetParam().command)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Classify,
    testing::Values(ClassifyCase{"./run.sh zKRaduvore --part UVK32KP200F16 --generateCode   # a part", Kind::Run},
                    ClassifyCase{"./run.sh", Kind::Window},
                    ClassifyCase{"./run.sh zKRaduvore --part UVK32KP890F128", Kind::Window},
                    ClassifyCase{"./run.sh zKDezuruvZovovover", Kind::Window},
                    ClassifyCase{"ZKCOMMANDER_SIM=a.ini LC_ALL=zh_CN.UTF-8 ./run.sh zKCommander", Kind::Window},
                    ClassifyCase{"ZKCOMMANDER_SIM=a.ini ./run.sh zKCommander --kitinfo", Kind::Run},
                    ClassifyCase{"timeout 10 xvfb-run -a env ZKCOMMANDER_SIM=a.ini ./run.sh zKCommander", Kind::Window},
                    ClassifyCase{"./run.sh [zKRaduvore|cpquery] [arguments]   # install, build, run", Kind::Synopsis},
                    ClassifyCase{"zKCommander --flash <image.bin>", Kind::Synopsis},
                    ClassifyCase{"cmake --build build/release --target x && build/release/bench/x", Kind::Build},
                    ClassifyCase{"ctest --test-dir build/release -L docs", Kind::Build},
                    ClassifyCase{"./test.sh", Kind::Build}, ClassifyCase{"scripts/fuzz.sh 5", Kind::Build},
                    ClassifyCase{"build/release/tests/qcfwrite out.qxz a '' 'text:x'", Kind::Run},
                    ClassifyCase{"cmp -n 78 examples/app.bin build/kits/flash-kit/flash*.bin 0 0x4000", Kind::Run},
                    ClassifyCase{"./run.sh cpquery -oem   # 437 under C <not a placeholder>", Kind::Run},
                    ClassifyCase{"printf '[probe]\\nserial = 1\\n' >kit.ini", Kind::Run}));

TEST(DocsExamples, ExtractsBlocksNotProse)
{
    const QString markdown =
        QStringLiteral("Intro with `./run.sh inline` code.\n"
                       "\n"
                       "    ./run.sh cpquery          # exits 0\n"
                       "    # a comment line\n"
                       "    A=1 ./run.sh zKCommander \\\n"
                       "        --kitinfo             # exits 1: prints \"Not an Vorsande board.\"\n"
                       "\n"
                       "- a list item\n"
                       "  continued\n"
                       "\n"
                       "      ls -l   # prints \"a\" and prints `b \"c\"`\n"
                       "\n"
                       "```ini\n"
                       "[probe]\n"
                       "```\n"
                       "```sh\n"
                       "echo fenced\n"
                       "```\n"
                       "  not code: indented less than four deeper\n");
    const QVector<Example> examples = docexamples::extract(markdown);
    ASSERT_EQ(examples.size(), 4);
    EXPECT_EQ(examples[0].command, QStringLiteral("./run.sh cpquery          # exits 0"));
    EXPECT_EQ(examples[0].line, 3);
    EXPECT_EQ(examples[1].line, 5);
    EXPECT_EQ(examples[1].expectedExit, 1);
    EXPECT_EQ(examples[1].expectedOutputs, QStringList{QStringLiteral("Not an Vorsande board.")});
    EXPECT_EQ(examples[1].kind, Kind::Run);
    EXPECT_EQ(examples[2].command.left(5), QStringLiteral("ls -l"));
    EXPECT_EQ(examples[2].expectedOutputs, (QStringList{QStringLiteral("a"), QStringLiteral("b \"c\"")}));
    EXPECT_EQ(examples[3].command, QStringLiteral("echo fenced"));
    EXPECT_EQ(docexamples::buildPaths(QStringLiteral("x build/release/tests/qcfwrite y build/kits/a")),
              QStringList{QStringLiteral("build/release/tests/qcfwrite")});
}

} // namespace
