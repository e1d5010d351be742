// Applying the command line to the one main window: projects for parts and files, the batch
// output, the fallbacks to a windowed run, and the window's project lifecycle they rely on.

#include "app_environment.h"
#include "modaldriver.h"

#include "raduvore/app/commandline.h"
#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/part.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "util/exceptions.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace chip_config;
using app_test::window;

namespace {

// partName serves the tests that need just a new project. otherPartName serves those where a
// loaded file must be told apart from a new project by its part, and those that need modules with
// several pin locations.
const char partName[] = "UVK32KP200F16";
const char otherPartName[] = "UVK32KP222F64";

// At namespace scope because a Qt message handler is a plain function and cannot reach into the
// fixture. SetUp empties it, so a test can compare the whole list and thereby prove that nothing
// else was warned about.
QStringList warnings;

// Messages of other types are dropped while this handler is installed, since the previous handler
// is not called from here.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

// A temporary file standing in for standard output.
class Output
{
public:
    // The file has no name to clean up: the C library deletes it when the destructor closes it.
    // The object owns the stream, and get() only lends it.
    Output() : m_file(std::tmpfile()) {}
    ~Output() { std::fclose(m_file); }
    std::FILE *get() const { return m_file; }
    // Returns everything written so far, from the start. Reading runs to the end of the file, so a
    // test may call this several times and get the same bytes each time.
    QByteArray text() const
    {
        // C requires a flush or a reposition between writing and reading the same stream. The
        // flush brings buffered output into the file, and the rewind also clears the end-of-file
        // mark left by an earlier call.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        size_t n;
        // Appends only the n bytes actually read. A text of 5000 bytes arrives as 4096, then 904,
        // and the following read returns 0 and ends the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, int(n));
        return bytes;
    }

private:
    std::FILE *m_file;
};

// The tests share one main window, so its state is reset both before and after each of them; only
// the folder, the output and the options are new each time.
class ApplyCommandLine : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The reset comes before the handler is installed, so nothing it may log is counted as a
        // warning of the command line under test.
        app_test::resetWindow();
        warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override
    {
        // The earlier handler goes back first, so messages from the final reset take their normal
        // route. The handler is process-wide and would otherwise stay in place for later tests.
        qInstallMessageHandler(m_previous);
        app_test::resetWindow();
    }

    // A project file of otherPartName with its first module switched on.
    QString savedProject(const QString &name = QStringLiteral("board.zdc"))
    {
        // The project lives only on the stack. What the tests get is the saved file's path, so
        // anything they find in the window later has been through a save and a load.
        ChipConfig project("Saved", app_test::storage()->getPart(otherPartName));
        project.getModuleConfigs().front()->setEnabled(true);
        const QString path = m_folder.filePath(name);
        saveChipConfig(path, &project);
        return path;
    }

    // The check is an EXPECT because gtest's fatal assertions cannot be used in a function that
    // returns a value. On failure the test goes on with an empty path.
    QString fileWith(const QString &name, const QByteArray &bytes)
    {
        const QString path = app_test::fileWith(m_folder, name, bytes);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // The options are passed by reference because applyCommandLine reports through them:
    // quitAfterRun becomes true after a finished batch. The return value is false when a batch
    // fails while generating or writing, and true otherwise, including runs that fall back to the
    // window.
    bool apply(CommandLineOptions &options)
    {
        return applyCommandLine(options, window(), app_test::storage(), m_out.get());
    }

    // apply for the file, with the message box it shows answered and returned.
    zktest::SeenBox applyShowingBox(const QString &fileName, bool generateCode = false)
    {
        CommandLineOptions options;
        options.fileName = fileName;
        options.generateCode = generateCode;
        zktest::SeenBox box;
        // The answer has to be arranged before apply, because the box is modal and apply does not
        // return until it is closed. The result is filled in through the pointer, so box must
        // outlive the call.
        zktest::answerNextBox(&box, QMessageBox::Ok);
        EXPECT_TRUE(apply(options));
        EXPECT_TRUE(box.shown);
        return box;
    }

    QTemporaryDir m_folder;
    Output m_out;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ApplyCommandLine, NoArgumentsLeaveTheWindowEmpty)
{
    CommandLineOptions options;
    EXPECT_TRUE(apply(options));
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_FALSE(options.quitAfterRun);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado"));
    EXPECT_TRUE(m_out.text().isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(ApplyCommandLine, KnownPartMakesAnUnmodifiedProject)
{
    CommandLineOptions options;
    options.partName = QString::fromLatin1(partName);
    EXPECT_TRUE(apply(options));
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getPart()->getName(), partName);
    // A project made from a part alone gets this fixed name, and it counts as unmodified and
    // without a file, so the title shows neither a file name nor a star.
    EXPECT_EQ(window().chipConfig()->getName(), "MyName");
    EXPECT_FALSE(window().isModified());
    EXPECT_TRUE(window().currentFileName().isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado"));
    EXPECT_FALSE(options.quitAfterRun);
    EXPECT_TRUE(m_out.text().isEmpty());
}

TEST_F(ApplyCommandLine, BatchForAPartWritesTheTextAndOneMoreLineEnd)
{
    CommandLineOptions options;
    options.partName = QString::fromLatin1(partName);
    options.generateCode = true;
    EXPECT_TRUE(apply(options));
    EXPECT_TRUE(options.quitAfterRun);
    ASSERT_NE(window().chipConfig(), nullptr);
    const QByteArray written = m_out.text();
    // The generated text already ends in a line end, and the batch adds one more. That is why the
    // output closes with a brace and two line ends.
    EXPECT_EQ(written, window().generateCode() + '\n');
    EXPECT_TRUE(written.contains("the UVK32KP200F16 for application specific operation. \n"));
    EXPECT_TRUE(written.contains("\nvoid zKRaduvore_Init(void)\n"));
    EXPECT_TRUE(written.endsWith("}\n\n")) << written.right(40).constData();
    EXPECT_FALSE(window().isModified());
}

TEST_F(ApplyCommandLine, EnableAllInABatchSwitchesOnEveryModuleLastLocationAndSignals)
{
    CommandLineOptions options;
    options.partName = QString::fromLatin1(otherPartName);
    options.generateCode = true;
    options.enableAll = true;
    EXPECT_TRUE(apply(options));
    EXPECT_TRUE(options.quitAfterRun);
    ChipConfig *project = window().chipConfig();
    ASSERT_NE(project, nullptr);
    // Counts modules with a real choice of location. Without one, the last location would also be
    // the first, and the check below could not tell which of them was picked.
    int multiLocation = 0;
    for (ModuleConfig *config : project->getModuleConfigs()) {
        const Module *module = config->getModule();
        SCOPED_TRACE(module->getName());
        EXPECT_TRUE(config->isEnabled());
        const auto &locations = module->getPinConfigurations();
        // A module without pin configurations is only switched on. It has no location to compare,
        // and back() must not be called on an empty container.
        if (locations.empty())
            continue;
        if (locations.size() > 1)
            ++multiLocation;
        EXPECT_EQ(config->getLocation(), locations.back()->getLocationValue());
        // A signal is expected to be on exactly when the last location gives it a pin. Signals
        // that this location does not route must stay off, even though everything was to be
        // enabled.
        for (const Signal *signal : module->getSignals())
            EXPECT_EQ(config->isSignalEnabled(signal), locations.back()->getPartPin(signal) != nullptr)
                << signal->getName();
    }
    EXPECT_GT(multiLocation, 0);
    EXPECT_FALSE(window().isModified());
    EXPECT_EQ(m_out.text(), window().generateCode() + '\n');
}

TEST_F(ApplyCommandLine, EnableAllOutsideABatchDoesNothing)
{
    CommandLineOptions options;
    options.partName = QString::fromLatin1(otherPartName);
    options.enableAll = true;
    EXPECT_TRUE(apply(options));
    ASSERT_NE(window().chipConfig(), nullptr);
    // The reference is a second project built straight from the same part. Comparing module by
    // module shows that enableAll without generateCode leaves both the switches and the locations
    // at their initial values.
    const ChipConfig fresh("Fresh", app_test::storage()->getPart(otherPartName));
    for (int i = 0; i < fresh.getModuleConfigs().size(); ++i) {
        EXPECT_EQ(window().chipConfig()->getModuleConfigs().at(i)->isEnabled(),
                  fresh.getModuleConfigs().at(i)->isEnabled());
        EXPECT_EQ(window().chipConfig()->getModuleConfigs().at(i)->getLocation(),
                  fresh.getModuleConfigs().at(i)->getLocation());
    }
    EXPECT_TRUE(m_out.text().isEmpty());
}

TEST_F(ApplyCommandLine, PartWinsOverLoad)
{
    CommandLineOptions options;
    options.partName = QString::fromLatin1(partName);
    // The file is valid and holds a different part, so loading it would show in the part name and
    // in currentFileName. Neither changes, and ignoring the file causes no warning.
    options.fileName = savedProject();
    options.generateCode = true;
    EXPECT_TRUE(apply(options));
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getPart()->getName(), partName);
    EXPECT_TRUE(window().currentFileName().isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(m_out.text().contains("the UVK32KP200F16 for"));
}

TEST_F(ApplyCommandLine, UnknownPartWarnsAndStillOpensNoFile)
{
    CommandLineOptions options;
    options.partName = QStringLiteral("UVK32XX999F1");
    // The file could be loaded, so an empty window shows that a wrong part name does not fall back
    // to it. The requested batch is dropped too: quitAfterRun stays false and nothing is written.
    options.fileName = savedProject();
    options.generateCode = true;
    EXPECT_TRUE(apply(options));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Unknown part name: \"UVK32XX999F1\"")});
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_FALSE(options.quitAfterRun);
    EXPECT_TRUE(m_out.text().isEmpty());
}

TEST_F(ApplyCommandLine, PartNameMustMatchExactly)
{
    CommandLineOptions options;
    // This is partName in lower case. The lookup distinguishes case, and the warning quotes the
    // name as it was typed.
    options.partName = QStringLiteral("uvk32kp200f16");
    EXPECT_TRUE(apply(options));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Unknown part name: \"uvk32kp200f16\"")});
    EXPECT_EQ(window().chipConfig(), nullptr);
}

TEST_F(ApplyCommandLine, BatchFromAFile)
{
    CommandLineOptions options;
    options.fileName = savedProject();
    options.generateCode = true;
    EXPECT_TRUE(apply(options));
    EXPECT_TRUE(options.quitAfterRun);
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getPart()->getName(), otherPartName);
    // The window keeps the full path, the title shows only its last component, and lastDirectory
    // takes the folder part.
    EXPECT_EQ(window().currentFileName(), options.fileName);
    EXPECT_FALSE(window().isModified());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc"));
    EXPECT_EQ(window().lastDirectory(), m_folder.path());
    EXPECT_TRUE(m_out.text().contains("the UVK32KP222F64 for"));
    EXPECT_EQ(m_out.text(), window().generateCode() + '\n');
}

TEST_F(ApplyCommandLine, MissingFileWarnsAndWritesNothing)
{
    CommandLineOptions options;
    options.fileName = m_folder.filePath(QStringLiteral("missing.zdc"));
    options.generateCode = true;
    EXPECT_TRUE(apply(options));
    // A file that does not exist is reported as a logged warning with its full path, unlike a file
    // that exists but cannot be parsed, which brings up the error box.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Unknown file name: \"%1\"").arg(options.fileName)});
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_FALSE(options.quitAfterRun);
    EXPECT_TRUE(m_out.text().isEmpty());
}

TEST_F(ApplyCommandLine, UnreadableFileShowsTheErrorBoxAndWritesNothing)
{
    const QString path = fileWith(QStringLiteral("broken.zdc"), "this is no project file\n");

    // The options are built here rather than through applyShowingBox, because quitAfterRun has to
    // be read from them after the run.
    CommandLineOptions options;
    options.fileName = path;
    options.generateCode = true;
    zktest::SeenBox box;
    zktest::answerNextBox(&box, QMessageBox::Ok);
    EXPECT_TRUE(apply(options));

    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.title, QStringLiteral("quillon Zovozado"));
    EXPECT_EQ(box.text, QStringLiteral("The document could not be opened."));
    // The details start with the exception's class name and the path. The cause that follows is
    // not compared, so the parser's own wording may change.
    EXPECT_TRUE(box.detailedText.startsWith(QStringLiteral("IOException: Loading file ") + path + " failed: "))
        << box.detailedText.toStdString();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_TRUE(window().currentFileName().isEmpty());
    EXPECT_FALSE(options.quitAfterRun);
    EXPECT_TRUE(m_out.text().isEmpty());
}

// A stored choice this build does not offer takes its default; one warning box says so, and the project is
// modified.
TEST_F(ApplyCommandLine, ChoiceNoLongerOfferedIsResetWithAWarningBox)
{
    ChipConfig project("Reset", app_test::storage()->getPart(otherPartName));
    // setCustomValue stores the text without checking it against the offered choices. That is how
    // a value that is not offered gets into the saved file.
    project.getModuleConfig("USART1")->setCustomValue("mode", "irda");
    const QString path = m_folder.filePath(QStringLiteral("reset.zdc"));
    saveChipConfig(path, &project);

    const zktest::SeenBox box = applyShowingBox(path);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.text, QStringLiteral("Some settings of the document were reset."));
    EXPECT_EQ(box.detailedText, QStringLiteral("Settings whose stored value is no longer offered take their default: "
                                               "USART1 mode \"irda\" is not offered."));
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getModuleConfig("USART1")->getCustomKeyValueStore().at("mode"), "");
    // The star appears because the project in memory now differs from the file it was loaded from.
    EXPECT_TRUE(window().windowTitle().endsWith(QLatin1Char('*'))) << window().windowTitle().toStdString();
}

// The error box quotes a part name of a million characters cut.
TEST_F(ApplyCommandLine, LongPartNameIsCutInTheErrorBox)
{
    const QString path = fileWith(QStringLiteral("long.zdc"), app_test::projectOfPartNamed(QByteArray(1000000, 'P')));
    const zktest::SeenBox box = applyShowingBox(path);
    EXPECT_EQ(box.text, QStringLiteral("The document could not be opened."));
    // The first 200 characters are kept, followed by the original length with thousands
    // separators. Comparing the end of the text also proves that nothing follows the cut name.
    EXPECT_TRUE(box.detailedText.endsWith(QStringLiteral("IllegalArgumentException: No part by name ") +
                                          QString(200, QLatin1Char('P')) +
                                          QStringLiteral("... (1,000,000 characters)")))
        << box.detailedText.left(600).toStdString();
    // Bounds the whole text, so the long name cannot have slipped in uncut at some other place,
    // such as an outer exception's message.
    EXPECT_LT(box.detailedText.size(), 1000);
}

TEST_F(ApplyCommandLine, ErrorSinkReplacesTheBox)
{
    const QString path = fileWith(QStringLiteral("broken.zdc"), "<boost_serialization>");

    QStringList reported;
    // With a sink set, load errors go to this function and no box opens, so none has to be
    // answered here. Each call adds two strings.
    window().setErrorSink([&reported](const QString &text, const QString &details) { reported << text << details; });
    CommandLineOptions options;
    options.fileName = path;
    EXPECT_TRUE(apply(options));
    // The sink refers to the local list, so it must be removed before the list is destroyed. Doing
    // it before the ASSERT matters, as a failed ASSERT leaves the test at once.
    window().setErrorSink(nullptr);
    // Two strings mean exactly one reported error.
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0], QStringLiteral("The document could not be opened."));
    EXPECT_TRUE(reported[1].startsWith(QStringLiteral("IOException: Loading file ")));
}

TEST_F(ApplyCommandLine, StressTestActionOnlyWithoutABatch)
{
    // Searches the window's children at all depths and counts by the visible text, adding one for
    // each match.
    auto stressActions = [] {
        int n = 0;
        for (QAction *action : window().findChildren<QAction *>())
            n += action->text() == QStringLiteral("Run stress test");
        return n;
    };
    // The window is shared between tests, so the checks compare with this starting count instead
    // of assuming zero.
    const int before = stressActions();

    CommandLineOptions batch;
    batch.partName = QString::fromLatin1(partName);
    batch.generateCode = true;
    batch.showStressTest = true;
    EXPECT_TRUE(apply(batch));
    EXPECT_TRUE(batch.quitAfterRun);
    EXPECT_EQ(stressActions(), before);

    app_test::resetWindow();
    CommandLineOptions windowed;
    windowed.showStressTest = true;
    windowed.generateCode = true; // without a project: no batch run
    EXPECT_TRUE(apply(windowed));
    EXPECT_FALSE(windowed.quitAfterRun);
    EXPECT_EQ(stressActions(), before + 1);
}

// A logic whose code cannot be generated.
class FailingLogic : public CustomLogic
{
public:
    FailingLogic(CustomLogicDelegate *delegate, ModuleConfig *config) : CustomLogic(delegate, config) {}
    // Throws in place of returning code, so the error has to travel through the window's
    // generation and be caught in applyCommandLine.
    CCode *generateCode() override { throw util::IllegalStateException("no code for this module"); }
};

// Has the signature of a CustomLogicFactory and gives every module the failing logic, whichever
// module it is.
CustomLogic *failingLogics(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    return new FailingLogic(delegate, config);
}

TEST_F(ApplyCommandLine, GenerationErrorEndsTheBatchWithoutOutput)
{
    // The factory is global and must be replaced before apply, since logics are cached once
    // created. The old one is kept so that later tests get the real logics back.
    const CustomLogicFactory previousFactory = setCustomLogicFactory(failingLogics);
    CommandLineOptions options;
    options.partName = QString::fromLatin1(partName);
    options.generateCode = true;
    // Switches the modules on, so that generation has modules whose logic it must ask for code.
    options.enableAll = true;
    testing::internal::CaptureStderr();
    const bool result = apply(options);
    const std::string errors = testing::internal::GetCapturedStderr();
    app_test::resetWindow(); // drops the cached failing logics with their configurations
    setCustomLogicFactory(previousFactory);

    EXPECT_FALSE(result);
    EXPECT_FALSE(options.quitAfterRun);
    // The comparison is exact: the first error ends the batch, and it is printed once with its
    // class name and a line end.
    EXPECT_EQ(errors, "IllegalStateException: no code for this module\n");
    EXPECT_TRUE(m_out.text().isEmpty());
}

// A stored LCD choice this build lacks takes the first choice: the batch says so and writes that choice's code.
TEST_F(ApplyCommandLine, StoredLcdChoiceThisBuildLacksTakesTheDefault)
{
    const QString path = m_folder.filePath(QStringLiteral("lcd.zdc"));
    {
        // The inner block destroys this project before the file is loaded, so the window's project
        // is built from the file alone.
        ChipConfig project("Saved", app_test::storage()->getPart("UVK32KP840F32"));
        ModuleConfig *lcd = project.getModuleConfig("LCD");
        lcd->setEnabled(true);
        lcd->setCustomValue("multiplexing", "octuplex");
        saveChipConfig(path, &project);
    }
    // The second argument asks for a batch. The box is shown and answered during the run, and the
    // code is still written afterwards.
    const zktest::SeenBox box = applyShowingBox(path, true);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.detailedText, QStringLiteral("Settings whose stored value is no longer offered take their default: "
                                               "LCD multiplexing \"octuplex\" is not offered."));
    // The default multiplexing is "static", so its constant must appear in the code, and the
    // rejected word must not.
    EXPECT_TRUE(m_out.text().contains("LCD_DISPCTRL_MUX_STATIC;")) << m_out.text().toStdString();
    EXPECT_FALSE(m_out.text().contains("octuplex"));
    ASSERT_NE(window().chipConfig(), nullptr);
    EXPECT_EQ(window().chipConfig()->getModuleConfig("LCD")->getCustomValue("multiplexing"), "static");
}

TEST_F(ApplyCommandLine, FailedWriteEndsTheBatch)
{
    // On Linux this device opens normally, but writes to it fail as if the disk were full. Since
    // stdio buffers, such an error may show up only when the stream is flushed. Systems without
    // the device skip the test.
    std::FILE *full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    CommandLineOptions options;
    options.partName = QString::fromLatin1(partName);
    options.generateCode = true;
    testing::internal::CaptureStderr();
    // Calls applyCommandLine directly because the fixture's apply would pass its own temporary
    // file.
    const bool result = applyCommandLine(options, window(), app_test::storage(), full);
    const std::string errors = testing::internal::GetCapturedStderr();
    std::fclose(full);
    EXPECT_FALSE(result);
    EXPECT_FALSE(options.quitAfterRun);
    EXPECT_NE(errors.find("could not be written"), std::string::npos) << errors;
}

// The main window's part of the start-up.

TEST(MainWindow, IsTheRegisteredOneAndOnlyWindow)
{
    EXPECT_EQ(IMainWindow::instance(), static_cast<IMainWindow *>(&window()));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado"));
    try {
        // The constructor must throw before it replaces the registered instance. No object then
        // exists, so no destructor runs, and the last check confirms that the first window is
        // still the registered one.
        MainWindow second;
        FAIL() << "a second main window was built";
    } catch (const util::IllegalArgumentException &e) {
        EXPECT_STREQ(e.what(), "IllegalArgumentException: Main window already exists");
    }
    EXPECT_EQ(IMainWindow::instance(), static_cast<IMainWindow *>(&window()));
}

TEST(MainWindow, CastsByClassName)
{
    EXPECT_EQ(window().qt_metacast("chip_config::MainWindow"), static_cast<void *>(&window()));
    // A base class subobject may lie at a different address from the whole object. The inner cast
    // finds that address before the type is given up for void, and qt_metacast must return the
    // same one.
    EXPECT_EQ(window().qt_metacast("IMainWindow"), static_cast<void *>(static_cast<IMainWindow *>(&window())));
}

TEST(MainWindow, TitleFollowsFileAndModifiedFlag)
{
    app_test::resetWindow();
    window().newConfigForPart(app_test::storage()->getPart(partName));
    window().setModified();
    // Without a file name the title has no star, even though the project is modified.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado"));
    window().setCurrentFile(QStringLiteral("/some/where/board.zdc"));
    // The title is refreshed explicitly after the file name changes, whereas setClean below brings
    // it up to date by itself.
    window().updateWindowTitle();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc*"));
    EXPECT_EQ(window().lastDirectory(), QStringLiteral("/some/where"));
    window().setClean();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("quillon Zovozado - board.zdc"));
    window().setCurrentFile(QString());
    // Clearing the file name keeps the last directory, so the folder is not forgotten when a
    // project has no file.
    EXPECT_EQ(window().lastDirectory(), QStringLiteral("/some/where"));
    window().setCurrentFile(QStringLiteral("bare.zdc"));
    // A name without a folder part gives the current directory, written as a dot.
    EXPECT_EQ(window().lastDirectory(), QStringLiteral("."));
    app_test::resetWindow();
}

TEST(MainWindow, PartLabelNamesThePackage)
{
    // The label is the part's name followed by its package in brackets.
    EXPECT_EQ(MainWindow::partLabel(app_test::storage()->getPart(partName)), std::string(partName) + " (QFN32)");
}

TEST(MainWindow, EnableAllWithoutLocationsKeepsChoices)
{
    app_test::resetWindow();
    window().newConfigForPart(app_test::storage()->getPart(otherPartName));
    ChipConfig *project = window().chipConfig();
    // Both lists are filled in the order of getModuleConfigs, so index i below refers to the same
    // module before and after the call.
    std::vector<int> locations;
    std::vector<ModuleConfig::NameSet> inverted;
    for (ModuleConfig *config : project->getModuleConfigs()) {
        locations.push_back(config->getLocation());
        inverted.push_back(config->getSignalsWithEnableInvertedFromDefault());
    }
    // With false, modules are switched on but keep their location and their signal choices, in
    // contrast to the batch run, which moves them to the last location. Neither form marks the
    // project as modified.
    window().enableAll(false);
    for (int i = 0; i < project->getModuleConfigs().size(); ++i) {
        EXPECT_TRUE(project->getModuleConfigs().at(i)->isEnabled());
        EXPECT_EQ(project->getModuleConfigs().at(i)->getLocation(), locations[size_t(i)]);
        EXPECT_EQ(project->getModuleConfigs().at(i)->getSignalsWithEnableInvertedFromDefault(), inverted[size_t(i)]);
    }
    EXPECT_FALSE(window().isModified());
    app_test::resetWindow();
}

TEST(MainWindow, PostedCloseOfAnUnmodifiedProjectEndsTheEventLoop)
{
    app_test::resetWindow();
    window().newConfigForPart(app_test::storage()->getPart(partName));
    // The timer fires only once exec is running, so the close is handled inside the event loop. An
    // unmodified project closes without a question, and the loop then ends.
    QTimer::singleShot(0, &window(), &QWidget::close);
    // A stuck loop would otherwise hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    // The code 2 differs from the 0 of a normal end, so a loop that had to be stopped after 5000
    // milliseconds fails the comparison below.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window().isVisible());
    app_test::resetWindow();
}

} // namespace
