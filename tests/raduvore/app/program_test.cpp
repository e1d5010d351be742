// Whole runs of the built zKRaduvore: the switches, the warnings, and the batch run without a display.

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "util/filename.h"

#include "programrun.h"
#include "project_edit.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gc/gc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

using namespace chip_config;
using zktest::ProgramRun;
using zktest::RunOptions;

namespace {

// Tests here start the executable named by ZKRADUVORE as a child process and judge it by its exit
// code, standard output and standard error. The Program fixture holds what they share: a catalogue
// loaded once for the test process, a temporary folder for the test, and helpers that write
// project files there. The child sees its input only as arguments, environment entries and files,
// so the catalogue in this process serves to build that input. Successful runs go through
// expectGeneratedFor() or are compared as text with a second run. Three derived fixtures run
// tables of cases for failing batches, stored fixtures and runs that lack a usable display.
const char partName[] = "UVK32KP200F16";
const char otherPartName[] = "UVK32KP222F64";

class Program : public testing::Test
{
protected:
    // Every suite derived from this one shares the one process-wide catalogue.
    static void SetUpTestSuite()
    {
        // googletest calls this once for each suite, derived ones included, while the static
        // member exists once. The check makes later suites keep the first catalogue instead of
        // loading and publishing another.
        if (storage)
            return;
        // The collector wants to be initialised before its first allocation, so this comes ahead
        // of loading the catalogue.
        GC_INIT();
        // Names that are not valid UTF-8 pass to the program as the bytes they stand for.
        util::useFileNamesAsGiven();
        storage = loadStorage();
        Storage::setGlobal(storage);
    }

    // A fatal failure in SetUp() keeps googletest from running the test body, so no test goes on
    // without its folder.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Runs the program in a fresh working folder without a display; environment entries are "NAME=VALUE".
    ProgramRun run(const QStringList &arguments, const QStringList &environment = {},
                   const QString &outputFile = QString())
    {
        // The folder belongs to the test, not to the single run: several runs in one test share it
        // and whatever files it holds. Relative names such as no-such-file.zdc are resolved there
        // by the child.
        RunOptions options;
        options.workingDirectory = m_folder.path();
        options.standardOutputFile = outputFile;
        // The split is at the first equals sign and the rest stays whole:
        // "QT_LOGGING_RULES=zk.xo.debug=true" gives the name QT_LOGGING_RULES and the value
        // "zk.xo.debug=true".
        for (const QString &entry : environment)
            options.environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        const ProgramRun result = zktest::runProgram(QString::fromUtf8(ZKRADUVORE), arguments, options);
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // one. A run that did not finish is recorded as a failure here, and the caller still gets
        // its result to check.
        EXPECT_TRUE(result.finished) << "the program did not end\n" << result;
        return result;
    }

    // A project file of otherPartName.
    QString savedProject()
    {
        // Nothing but the part is chosen, and BatchFromAFile relies on that when it expects the
        // same code as from a plain --part run.
        ChipConfig project("Saved", storage->getPart(otherPartName));
        const QString path = m_folder.filePath(QStringLiteral("board.zdc"));
        saveChipConfig(path, &project);
        return path;
    }

    // A project of partName with LFXO on and these values stored for it.
    QString crystalProject(const std::map<std::string, std::string> &values)
    {
        ChipConfig project("Crystal", storage->getPart(partName));
        ModuleConfig *lfxo = project.getModuleConfig("LFXO");
        lfxo->setEnabled(true);
        // The values go in as plain strings, including ones the program has to reset or refuse,
        // such as revision "X". What the tests look at is how the child treats them when it loads
        // the file.
        for (const auto &entry : values)
            lfxo->setCustomValue(entry.first, entry.second);
        const QString path = m_folder.filePath(QStringLiteral("crystal.zdc"));
        saveChipConfig(path, &project);
        return path;
    }

    // Writes into the folder that is also the child's working directory. An empty path stands for
    // a failed write; it is recorded here, but the caller goes on.
    QString fileWith(const QString &name, const QByteArray &bytes)
    {
        const QString path = app_test::fileWith(m_folder, name, bytes);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // Null means that no suite has been set up yet; SetUpTestSuite() takes any other value as
    // already loaded.
    static Storage *storage;
    // googletest builds a new fixture object for each test, so this folder is new each time and is
    // removed with its content when the object is destroyed.
    QTemporaryDir m_folder;
};

Storage *Program::storage = nullptr;

// All checks are non-fatal, so a caller continues after a failure and can add its own findings.
// Use it only for runs expected to succeed, since it also demands exit code 0.
void expectGeneratedFor(const ProgramRun &run, const char *part)
{
    EXPECT_EQ(run.exitCode, 0) << run;
    // The words around the part name make the match cover the whole name: a longer name that
    // merely starts with the same characters does not pass. The blank before the line end belongs
    // to the expected text.
    EXPECT_TRUE(run.out.contains(QByteArray(" * the ") + part + " for application specific operation. \n"))
        << run.out.left(800).constData();
    EXPECT_TRUE(run.out.contains("\nvoid zKRaduvore_Init(void)\n{\n"));
    // The text ends with the init function's closing brace and its line end, then one more.
    EXPECT_TRUE(run.out.endsWith("\n}\n\n")) << run.out.right(60).constData();
    EXPECT_FALSE(run.out.endsWith("\n\n\n"));
}

TEST_F(Program, BatchForAPartWithoutDisplay)
{
    const ProgramRun r = run({"--part", partName, "--enableAll", "--generateCode"});
    expectGeneratedFor(r, partName);
}

TEST_F(Program, EnableAllSwitchesModulesOn)
{
    const ProgramRun plain = run({"--part", otherPartName, "--generateCode"});
    // The switches stand in another order than in the plain run, with --part last, so the test
    // also fails if the result depends on --part coming first.
    const ProgramRun all = run({"--generateCode", "--enableAll", "--part", otherPartName});
    expectGeneratedFor(plain, otherPartName);
    expectGeneratedFor(all, otherPartName);
    // Counting line ends shows that code was added without tying the test to the modules this part
    // has.
    EXPECT_GT(all.out.count('\n'), plain.out.count('\n'));
    // The same run again gives the same text.
    EXPECT_EQ(run({"--generateCode", "--enableAll", "--part", otherPartName}).out, all.out);
}

TEST_F(Program, BatchFromAFile)
{
    const QString file = savedProject();
    const ProgramRun r = run({"--load", file, "--generateCode"});
    expectGeneratedFor(r, otherPartName);
    // Equal text also means that neither the project's name "Saved" nor the path of the file shows
    // up in the generated code.
    EXPECT_EQ(r.out, run({"--part", otherPartName, "--generateCode"}).out);
}

// A file lacking two GPIO pins' configurations, one of them carrying a routed signal: the batch
// completes it as the window does, so its text equals that of the file as the window saves it.
TEST_F(Program, BatchOfAFileLackingPinConfigurationsEqualsTheCompletedFile)
{
    ChipConfig project("Saved", storage->getPart(otherPartName));
    for (ModuleConfig *config : project.getModuleConfigs()) {
        // rfind with position 0 can match only at the start, so this is a prefix test: USART0
        // passes, a name with USART further on does not. Enabling these modules is what gives some
        // pins a connected signal.
        if (config->getModule()->getName().rfind("USART", 0) == 0)
            config->setEnabled(true);
    }
    PartPin *routed = nullptr;
    PartPin *idle = nullptr;
    // The first configuration is left out because its item in the saved file carries the class
    // header, which withoutPinConfigs() cannot remove.
    for (PinConfig *config : project.getPinConfigs().mid(1)) {
        PartPin *pin = config->getPartPin();
        if (!pin->isGpio())
            continue;
        // Takes the first GPIO pin with a connected signal and the first one without. Once routed
        // is set, further connected pins match neither branch, because the second one asks for a
        // pin with no signals.
        if (!routed && !project.getConnectedSignals(pin).empty())
            routed = pin;
        else if (!idle && project.getConnectedSignals(pin).empty())
            idle = pin;
    }
    // Both pointers are dereferenced below for their IDs, so the test has to stop here if the part
    // yields no such pair.
    ASSERT_TRUE(routed && idle);
    const QString complete = m_folder.filePath(QStringLiteral("complete.zdc"));
    saveChipConfig(complete, &project);
    QFile file(complete);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The helper returns an empty array unless each of the two IDs matched an item, so the check
    // after it ensures that the file really lacks both pins.
    const QByteArray lacking = app_test::withoutPinConfigs(
        file.readAll(), {QString::fromStdString(routed->getId()), QString::fromStdString(idle->getId())});
    ASSERT_FALSE(lacking.isEmpty());
    const QString lackingPath = fileWith(QStringLiteral("lacking.zdc"), lacking);

    // The file as the window saves it after opening.
    std::unique_ptr<ChipConfig> opened(loadChipConfig(lackingPath));
    // The count of 2 shows two things: loading alone leaves the gaps open, and the completion adds
    // just the two configurations taken out above.
    EXPECT_EQ(MainWindow::addMissingPinConfigs(opened.get()), 2);
    const QString resaved = m_folder.filePath(QStringLiteral("resaved.zdc"));
    saveChipConfig(resaved, opened.get());

    // The first run has to complete the project by itself, the second gets it already completed.
    // Equal output therefore covers the routed pin's setup as well as the idle one's.
    const ProgramRun fromLacking = run({"--load", lackingPath, "--generateCode"});
    const ProgramRun fromResaved = run({"--load", resaved, "--generateCode"});
    expectGeneratedFor(fromLacking, otherPartName);
    EXPECT_EQ(fromLacking.exitCode, 0) << fromLacking;
    EXPECT_EQ(fromResaved.exitCode, 0) << fromResaved;
    EXPECT_EQ(fromLacking.out, fromResaved.out);
}

TEST_F(Program, ShowStressTestIsIgnoredInABatch)
{
    const ProgramRun r = run({"--showStressTest", "--part", partName, "--generateCode"});
    expectGeneratedFor(r, partName);
    EXPECT_EQ(r.out, run({"--part", partName, "--generateCode"}).out);
}

TEST_F(Program, PartWinsOverLoad)
{
    // The two sources name different parts, so the part in the output tells which of them was
    // used.
    const ProgramRun r = run({"--load", savedProject(), "--part", partName, "--generateCode"});
    expectGeneratedFor(r, partName);
    EXPECT_FALSE(r.out.contains(otherPartName));
}

TEST_F(Program, UnknownParameterWarnsAndTheBatchGoesOn)
{
    // One unknown switch stands before the known ones and one after them, so neither position may
    // disturb how --part and --generateCode are read.
    const ProgramRun r = run({"-x", "--part", partName, "--generateCode", "--verbose"});
    expectGeneratedFor(r, partName);
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Unknown command line parameter: \"-x\""))) << r;
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Unknown command line parameter: \"--verbose\""))) << r;
}

// Trailing blanks are hard to see in a literal, hence the count. Together with the two spaces
// written before it, the line in the expected text holds ten blanks.
const QByteArray blank8(8, ' ');
// The expected clock text is put together from these pieces: header, notes and drive for a
// doubtful crystal, header and drive otherwise. As the joined text is searched for as one block,
// the notes must stand exactly between the other two, or be absent.
const QByteArray lfxoHeader = "  /* LFXO setup */\n";
const QByteArray notes = "  /* Note: This configuration is potentially unsafe. */\n"
                         "  /* Examine your crystal settings. */\n";
const QByteArray lfxoDrive =
    "  \n  CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | CMU_CTRL_LFXOBOOST_70PCENT;\n  " + blank8 +
    "\n  /* Enable LE clock and LFXO oscillator */\n";

TEST_F(Program, EnableAllPutsBothOscillatorBlocksIntoTheClockSection)
{
    const ProgramRun r = run({"--part", partName, "--enableAll", "--generateCode"});
    expectGeneratedFor(r, partName);
    // The text stops in the middle of a comment, so what the generator writes after HFCLK is not
    // pinned by this test.
    const QByteArray hfxo =
        "  /* HFXO setup */\n  \n"
        "  CMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_HFXOBOOST_MASK) | CMU_CTRL_HFXOBOOST_100PCENT;\n  " +
        blank8 + "\n  /* Enable HFXO as high frequency clock, HFCLK";
    EXPECT_TRUE(r.out.contains(hfxo)) << r.out.constData();
    EXPECT_TRUE(r.out.contains(lfxoHeader + lfxoDrive)) << r.out.constData();
    // The word occurs in the notes, so this shows that the default crystal settings of either
    // oscillator do not bring them up.
    EXPECT_FALSE(r.out.contains("unsafe"));
}

// The stored crystal reaches the code without any dialog; its trace is written only on request.
TEST_F(Program, BatchComputesTheStoredCrystal)
{
    const ProgramRun saved = run({"--load", crystalProject({{"esr", "200000"}}), "--generateCode"});
    expectGeneratedFor(saved, partName);
    EXPECT_TRUE(saved.out.contains(lfxoHeader + notes + lfxoDrive)) << saved.out.constData();
    // The trace text is sought on standard error, where the run with the logging rule below must
    // show it. Without that rule it has to stay away even though the crystal was computed.
    EXPECT_FALSE(saved.err.contains("Calculation started")) << saved;

    const QString fixture = QString::fromUtf8(XO_FIXTURES) + QStringLiteral("/lfxo-high-esr.zdc");
    // Qt reads QT_LOGGING_RULES at start, which switches on debug output of the zk.xo category for
    // this child alone. The generated block must stay the same, as the trace may not leak into
    // standard output.
    const ProgramRun traced = run({"--load", fixture, "--generateCode"}, {"QT_LOGGING_RULES=zk.xo.debug=true"});
    expectGeneratedFor(traced, partName);
    EXPECT_TRUE(traced.out.contains(lfxoHeader + notes + lfxoDrive)) << traced.out.constData();
    EXPECT_TRUE(traced.err.contains("Calculation started.")) << traced;
    EXPECT_TRUE(traced.err.contains("Running simulation for LFXO-KP-D")) << traced;
}

// A revision this build does not offer takes the default; the run says so and goes on.
TEST_F(Program, StoredRevisionThatIsNoChoiceTakesTheDefault)
{
    // A revision is picked from a list of choices, so an unknown one can fall back to the default
    // and the run still exits with 0. Compare the freq case in the next test, where the value is
    // not even a number and the run is refused.
    const ProgramRun r = run({"--load", crystalProject({{"revision", "X"}}), "--generateCode"});
    expectGeneratedFor(r, partName);
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Some settings of the document were reset."))) << r;
    EXPECT_TRUE(r.errHasLine(QStringLiteral(
        "Settings whose stored value is no longer offered take their default: LFXO revision \"X\" is not offered.")))
        << r;
}

// A stored value that no setting could hold stops the batch before any code is written.
TEST_F(Program, StoredValueThatNoSettingHoldsStopsTheBatch)
{
    // The value begins with a valid number on purpose: a conversion that stops at the first
    // character it cannot use would read 32768 and accept it.
    const ProgramRun r = run({"--load", crystalProject({{"freq", "32768; evil();"}}), "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).constData();
    EXPECT_TRUE(r.errHasLine(QStringLiteral("The document could not be opened."))) << r;
    // The search begins at "failed:" because the text before it names the file, whose path differs
    // from run to run. The closing line end makes sure that nothing follows the message.
    EXPECT_TRUE(r.err.contains("failed: IllegalArgumentException: Module LFXO, setting freq: the stored value \"32768; "
                               "evil();\" is not a number\n"))
        << r;
}

// A part name of a million characters is quoted cut: the message stays short and comes at once.
TEST_F(Program, LongPartNameIsQuotedCut)
{
    const QString path = fileWith(QStringLiteral("long.zdc"), app_test::projectOfPartNamed(QByteArray(1000000, 'P')));
    const ProgramRun r = run({"--load", path, "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    // The limit covers all of standard error. The 200 quoted characters leave 824 bytes at most
    // for the wording and the path of the file, so a very long temporary path counts against it
    // too.
    EXPECT_LT(r.err.size(), 1024) << r.err.left(2000).constData();
    EXPECT_TRUE(r.err.contains("IllegalArgumentException: No part by name " + QByteArray(200, 'P') +
                               "... (1,000,000 characters)\n"))
        << r.err.left(2000).constData();
}

// One command line that must fail. Each of stderrLines has to appear; their order is not checked,
// and further lines are allowed.
struct FailedBatch
{
    const char *name;
    QStringList arguments;
    QStringList stderrLines;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const FailedBatch &batch, std::ostream *out) { *out << batch.name; }

// Program already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class FailedBatchWithoutDisplay : public Program, public testing::WithParamInterface<FailedBatch>
{};

TEST_P(FailedBatchWithoutDisplay, WarnsOnStandardErrorAndExitsWithOne)
{
    const ProgramRun r = run(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).constData();
    for (const QString &line : GetParam().stderrLines)
        EXPECT_TRUE(r.errHasLine(line)) << line.toStdString() << "\n" << r;
    // The batch switch was given: the run ends with its own error, not with the line that suggests it.
    EXPECT_FALSE(r.err.contains("no display")) << r;
}

// The lambda makes each case's name part of the test name, so names must be unique and hold only
// letters, digits and underscores. In the two cases with a switch as last argument, --generateCode
// comes first so that the switch is left without its value.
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
        FailedBatch{"NothingToGenerate",
                    {"--generateCode", "--enableAll"},
                    {"Nothing to generate: --generateCode needs --part or --load."}}),
    [](const testing::TestParamInfo<FailedBatch> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Program, UnknownPartIgnoresTheFile)
{
    // The file is valid and of another part, so any code on standard output would show that the
    // program had fallen back to it.
    const ProgramRun r = run({"--part", "UVK32XX999F1", "--load", savedProject(), "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.errHasLine(QStringLiteral("Unknown part name: \"UVK32XX999F1\""))) << r;
    EXPECT_FALSE(r.err.contains("Unknown file name"));
}

TEST_F(Program, UnreadableFileReportsTheErrorBoxOnStandardError)
{
    const QString path = fileWith(QStringLiteral("broken.zdc"), "not a project\n");
    const ProgramRun r = run({"--load", path, "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.errHasLine(QStringLiteral("The document could not be opened."))) << r;
    // Only the fixed start of the message and the path are compared; the reason given after
    // "failed: " is left open.
    EXPECT_TRUE(r.err.contains(("IOException: Loading file " + path + " failed: ").toUtf8())) << r;
    EXPECT_FALSE(r.err.contains("no display")) << r;
}

// Text of a project file reaches standard error escaped: a terminal sequence in the part's name neither sets
// the terminal's title nor clears the screen, and a C1 control or a bidirectional override acts on nothing.
TEST_F(Program, FileTextInABatchErrorIsEscaped)
{
    QFile saved(savedProject());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray project = saved.readAll();
    // 10 is the length of "<partName>", so from is the first character of the name and to is the
    // one just after its last.
    const int from = project.indexOf("<partName>") + 10;
    const int to = project.indexOf("</partName>");
    // A missing closing tag gives -1 for to and ends the test here, before the replacements below
    // could use a negative length.
    ASSERT_GT(to, from);
    const int line = project.left(from).count('\n') + 1;

    // replace() changes the array it is called on, so each variant works on its own copy and
    // project stays as saved.
    const QString withSequence = fileWith(QStringLiteral("sequence.zdc"),
                                          QByteArray(project).replace(from, to - from, "\x1b]0;PWNED\x07\x1b[2J"));
    const ProgramRun refused = run({"--load", withSequence, "--generateCode"});
    EXPECT_EQ(refused.exitCode, 1) << refused;
    EXPECT_TRUE(refused.err.contains("failed: The file holds a character that XML does not allow (\\x1b), in line " +
                                     QByteArray::number(line)))
        << refused;

    // These bytes are U+009B and U+202E in UTF-8. XML allows both, so the file is read and the run
    // fails later, at the part lookup. The literal is split after \x9B because a hex escape takes
    // in all hex digits that follow, and the 2 would become part of it.
    const QString withControls = fileWith(QStringLiteral("controls.zdc"), QByteArray(project).replace(from, to - from,
                                                                                                      "UVK32\xC2\x9B"
                                                                                                      "2J\xE2\x80\xAE"
                                                                                                      "X"));
    const ProgramRun unknown = run({"--load", withControls, "--generateCode"});
    EXPECT_EQ(unknown.exitCode, 1) << unknown;
    EXPECT_TRUE(unknown.err.contains("IllegalArgumentException: No part by name UVK32")) << unknown;
    EXPECT_TRUE(unknown.err.contains("\\x9b2J")) << unknown;
    for (const ProgramRun *r : {&refused, &unknown}) {
        // The byte 0x9b is sought alone as well as in its two-byte UTF-8 form, so a message
        // written in a one-byte encoding would be caught too.
        for (const char *raw : {"\x1b", "\x07", "\x9b", "\xe2\x80\xae", "\xc2\x9b"})
            EXPECT_FALSE(r->err.contains(raw)) << *r;
    }
}

// The project fixtures of the project-file tests, read with the built-in catalogue.
struct FixtureRun
{
    const char *file;
    int exitCode;
    // Holds only the end of that line: the test puts the fixed start and the path of the loaded
    // file before it. It must be set whenever exitCode is not 0.
    const char *errorLine;      // a line of standard error, or null
    const char *copy = nullptr; // the bytes of a name to load a copy by, or null for the fixture itself
};

void PrintTo(const FixtureRun &run, std::ostream *out) { *out << run.file; }

class FixtureRunTest : public Program, public testing::WithParamInterface<FixtureRun>
{};

TEST_P(FixtureRunTest, LoadsWithTheBuiltInCatalogue)
{
    QString file = QStringLiteral(PROJECT_FIXTURE_DIR "/") + QLatin1String(GetParam().file);
    if (GetParam().copy) {
        // The name is joined as bytes, with the folder encoded first, because 0xff never occurs in
        // UTF-8 and ordinary decoding would lose it. This relies on useFileNamesAsGiven(), called
        // when the suite is set up.
        const QString copy = util::fileNameFromBytes(QFile::encodeName(m_folder.path()) + '/' + GetParam().copy);
        ASSERT_TRUE(QFile::copy(file, copy));
        file = copy;
    }
    const ProgramRun r = run({"--load", file, "--generateCode"});
    if (GetParam().exitCode == 0) {
        // The part is fixed here and not a field of the row, so each fixture expected to load has
        // to be a project of this part.
        expectGeneratedFor(r, "UVK32CP210F32");
    } else {
        EXPECT_EQ(r.exitCode, GetParam().exitCode) << r;
        EXPECT_TRUE(r.out.isEmpty()) << r;
        const QString line = QStringLiteral("IOException: Loading file ") + file + QLatin1String(GetParam().errorLine);
        EXPECT_TRUE(r.errHasLine(line)) << line.toStdString() << "\n" << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProjectFixtures, FixtureRunTest,
    testing::Values(FixtureRun{"current-small.zdc", 0, nullptr}, FixtureRun{"v0-upgrade.zdc", 0, nullptr},
                    FixtureRun{"v1-no-upgrade.zdc", 0, nullptr},
                    FixtureRun{"current-small.zdc", 0, nullptr, "pl\xe4ne \xff.zdc"},
                    FixtureRun{"v0-pin-without-gpio-signal.zdc", 1,
                               " failed: IllegalArgumentException: No signal by name VDD_0 in module GPIO part "
                               "UVK32CP210F32"}),
    [](const testing::TestParamInfo<FixtureRun> &paramInfo) {
        // Test names allow neither dots nor hyphens: "v0-upgrade.zdc" becomes "v0_upgrade". The
        // suffix for copies keeps the two rows of current-small.zdc apart, as equal names are not
        // accepted.
        std::string name = paramInfo.param.file;
        name = name.substr(0, name.find('.')) + (paramInfo.param.copy ? "_named_not_utf8" : "");
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A display no X server serves; not :99, which xvfb-run -a takes first for the window walks.
const QString closedDisplay = QStringLiteral("DISPLAY=:4711");

const QString noDisplay = QStringLiteral("zKRaduvore: no display to show the window on; set DISPLAY to a running X "
                                         "display for the window, or use --generateCode for batch output");

// Runs that would need a window no one can see: each ends at once with exit code 1, after the
// command line's own warnings.
struct WindowlessRun
{
    const char *name;
    QStringList arguments;
    // Entries of the form NAME=VALUE, handed to run() as they are; an empty list leaves the child
    // without a platform or display chosen here.
    QStringList environment;
    QStringList stderrLines;
};

void PrintTo(const WindowlessRun &run, std::ostream *out) { *out << run.name; }

class WindowlessRunTest : public Program, public testing::WithParamInterface<WindowlessRun>
{};

TEST_P(WindowlessRunTest, EndsAtOnceWithOneLine)
{
    const WindowlessRun &c = GetParam();
    const ProgramRun r = run(c.arguments, c.environment);
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty()) << r;
    for (const QString &line : c.stderrLines)
        EXPECT_TRUE(r.errHasLine(line)) << line.toStdString() << "\n" << r;
}

// The offscreen and minimal platforms start without an X server but show nothing, so they are
// refused like a missing display. With --parts the program must not take the prefix for --part,
// hence a second warning for the value. The last case does ask for a batch, yet the missing
// platform name alone ends it with 1.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, WindowlessRunTest,
    testing::Values(WindowlessRun{"NoDisplayNoArguments", {}, {}, {noDisplay}},
                    WindowlessRun{"NoDisplayWithAPart", {"--part", partName}, {}, {noDisplay}},
                    WindowlessRun{"NoDisplayWarnsFirst",
                                  {"--enableAll", "--showStressTest", "--part"},
                                  {},
                                  {"Part name expected after --part", noDisplay}},
                    WindowlessRun{"OffscreenWindow", {"--part", partName}, {"QT_QPA_PLATFORM=offscreen"}, {noDisplay}},
                    WindowlessRun{"MinimalWindow", {"--part", partName}, {"QT_QPA_PLATFORM=minimal"}, {noDisplay}},
                    WindowlessRun{
                        "OffscreenByArgument", {"-platform", "offscreen", "--part", partName}, {}, {noDisplay}},
                    WindowlessRun{"DisplayThatCannotBeOpened", {"--part", partName}, {closedDisplay}, {noDisplay}},
                    WindowlessRun{"UnknownSwitch",
                                  {"--parts", partName},
                                  {"QT_QPA_PLATFORM=offscreen"},
                                  {"Unknown command line parameter: \"--parts\"",
                                   "Unknown command line parameter: \"UVK32KP200F16\"", noDisplay}},
                    WindowlessRun{"PlatformWithoutName",
                                  {"--part", partName, "--generateCode", "-platform"},
                                  {},
                                  {"Platform name expected after -platform"}}),
    [](const testing::TestParamInfo<WindowlessRun> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Program, BatchNeedsNoWorkingDisplay)
{
    // The offscreen run supplies the reference text; the runs below must give the same code
    // whatever the display settings.
    const ProgramRun offscreen = run({"--part", partName, "--generateCode"}, {"QT_QPA_PLATFORM=offscreen"});
    expectGeneratedFor(offscreen, partName);
    // The number of entries stands for whether a platform was chosen: the first list has one entry
    // and must show no qt.qpa text, the second has two and must show it. A further list has to
    // keep to that meaning.
    for (const QStringList &environment :
         {QStringList{closedDisplay}, QStringList{"QT_QPA_PLATFORM=xcb", closedDisplay}}) {
        const ProgramRun r = run({"--part", partName, "--generateCode"}, environment);
        EXPECT_EQ(r.exitCode, 0) << r;
        EXPECT_EQ(r.out, offscreen.out) << environment.join(QLatin1Char(' ')).toStdString();
        // Qt's complaints about a display it could not open are passed on only for a chosen platform.
        EXPECT_EQ(r.err.contains("qt.qpa"), environment.size() > 1) << r;
    }
    // Here the platform is chosen by argument instead of by environment; the display that cannot
    // be opened must again leave the code and the exit code untouched.
    const ProgramRun chosen = run({"--part", partName, "--generateCode", "-platform", "xcb"}, {closedDisplay});
    EXPECT_EQ(chosen.exitCode, 0) << chosen;
    EXPECT_EQ(chosen.out, offscreen.out);
}

TEST_F(Program, FailedWriteOfTheTextExitsWithOne)
{
    // On Linux every write to this device fails with "no space left", which gives a repeatable
    // write error. Systems without the device skip the test.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const ProgramRun r = run({"--part", partName, "--generateCode"}, {}, QStringLiteral("/dev/full"));
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.errHasLine("The generated code could not be written to standard output: No space left on device."))
        << r;
}

TEST_F(Program, CatalogueThatCannotBeBuiltExitsWithOne)
{
    // The child starts in this folder, so the file lies in its working directory, where the run is
    // expected to pick it up and fail on its content. The catalogue of the test process is loaded
    // separately and is not touched.
    fileWith(QStringLiteral("storage.bin"), "\xff\xff\xff\xff garbage");
    const ProgramRun r = run({"--part", partName, "--generateCode"});
    EXPECT_EQ(r.exitCode, 1) << r;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("IOException: Failed to parse ")) << r;
}

} // namespace
