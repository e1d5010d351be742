// zKCommander: with arguments a console tool, without them the window.

#include "commander/cli/cliparser.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"
#include "commander/userfile/userfile.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

int runCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // File names are operands: take every argument as the platform gives it, so any name opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << commander::fileNameFromBytes(QByteArray(argv[i]));
    CliParser parser(arguments);
    QObject::connect(&parser, &CliParser::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, &parser, &CliParser::parseAll);
    app.exec();
    return parser.exitCode();
}

// Set once main has saved the simulated kit's state after a normal run.
bool stateSavedByMain = false;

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

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int runWindow()
{
    if (!displayAvailable()) {
        std::fputs("no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen\n", stderr);
        return 1;
    }
    std::fputs("zKCommander: the window is not available yet; use the command line (zKCommander --help).\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        // ZKCOMMANDER_SIM chooses the simulated kit as the probe library, once, before anything uses it.
        QString error;
        if (!simkit::installFromEnvironment(&error)) {
            std::fprintf(stderr, "zKCommander: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        // "--readswo" ends the process with exit(); the probe library's statics are made first, so they are
        // still there when the handler runs.
        jlink::sharedProbeLibrary();
        std::atexit(saveStateAtExit);
        int exitCode = argc > 1 ? runCommandLine(argc, argv) : runWindow();
        // The simulated kit's state must not be lost silently.
        stateSavedByMain = true;
        if (!simkit::saveInstalledState(&error)) {
            std::fprintf(stderr, "zKCommander: %s\n", error.toLocal8Bit().constData());
            exitCode = 1;
        }
        return exitCode;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zKCommander: %s\n", e.what());
    } catch (...) {
        std::fputs("zKCommander: unexpected error\n", stderr);
    }
    return 1;
}
