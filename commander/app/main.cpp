// zKCommander: with arguments a console tool, without them the window.

#include "commander/app/mainwindow.h"
#include "commander/app/translations.h"
#include "commander/app/backends.h"
#include "commander/cli/cliparser.h"
#include "commander/identity/boardinfo.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "commander/userfile/userfile.h"
#include "platform/display.h"
#include "platform/output.h"
#include "util/filename.h"
#include "util/screenfit.h"
#include "util/wheelfocus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

int runCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // File names are operands: take every argument as the platform gives it, so any name opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << util::fileNameFromBytes(QByteArray(argv[i]));
    CliParser parser(arguments);
    QObject::connect(&parser, &CliParser::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, &parser, &CliParser::parseAll);
    app.exec();
    // What was printed must have reached its reader.
    return platform::finishStandardOutput("zKCommander") ? parser.exitCode() : 1;
}

// Set once main has saved the simulated kit's state after a normal run.
bool stateSavedByMain = false;

// Saves the simulated kit's state at the end of a run; false with the message on standard error when it
// could not be saved.
bool saveStateAtEnd(QString *error)
{
    stateSavedByMain = true;
    if (simkit::saveInstalledState(error))
        return true;
    std::fprintf(stderr, "zKCommander: %s\n", error->toLocal8Bit().constData());
    return false;
}

// A run that ends the process with exit() ("--readswo") keeps the simulated kit's state as a normal run does;
// a state that cannot be saved fails it.
void saveStateAtExit()
{
    QString error;
    if (stateSavedByMain || simkit::saveInstalledState(&error))
        return;
    std::fprintf(stderr, "zKCommander: %s\n", error.toLocal8Bit().constData());
    std::fflush(nullptr);
    std::_Exit(1);
}

// Runs once the back ends are installed: the state is saved at exit, and the probe library's statics are
// made first, so they are still there when the handler runs ("--readswo" ends the process with exit()).
void saveStateOnExit()
{
    jlink::sharedProbeLibrary();
    std::atexit(saveStateAtExit);
}

int runWindow(int argc, char **argv)
{
    platform::WindowProgramStart start(argc, argv);
    const std::unique_ptr<QApplication> application = start.createApplication();
    if (!platform::hasVisibleDisplay()) {
        const std::string message =
            platform::noDisplayMessage("zKCommander", "the command line (zKCommander --help) without a window");
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    // Before the working folder changes: ZKCOMMANDER_SIM and ZKCOMMANDER_SIM_STATE may be relative.
    if (!commander::installBackEnds(simkit::RunKind::Window))
        return 1;
    saveStateOnExit();
    commander::installTranslators(application.get());
    // Relative paths (the screenshots) resolve against the program's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    util::keepWindowsOnScreen();
    util::wheelOnlyForFocusedControls();
    MainWindow::instance()->show();
    const int exitCode = application->exec();
    // While the application still exists, a state that cannot be saved is shown, not only printed.
    QString error;
    if (!saveStateAtEnd(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("quillon Zirodiriz"), error);
        return 1;
    }
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    platform::keepStandardStreamsApart();
    util::useFileNamesAsGiven();
    try {
        commander::installBoardInfoFactory();
        // ZKCOMMANDER_SIM chooses the simulated kit as the probe library, once, before anything uses it; a
        // window run does so once it knows it can show why that failed.
        const bool commandLine = argc > 1;
        QString error;
        if (commandLine) {
            if (!commander::installBackEnds(simkit::RunKind::CommandLine))
                return 1;
            saveStateOnExit();
        }
        int exitCode = commandLine ? runCommandLine(argc, argv) : runWindow(argc, argv);
        // The simulated kit's state must not be lost silently.
        if (!stateSavedByMain && !saveStateAtEnd(&error))
            exitCode = 1;
        return exitCode;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zKCommander: %s\n", e.what());
    } catch (...) {
        std::fputs("zKCommander: unexpected error\n", stderr);
    }
    return 1;
}
