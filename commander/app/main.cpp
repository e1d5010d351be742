// zKCommander: with arguments a console tool, without them the window.

#include "commander/cli/cliparser.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/simkit.h"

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
    CliParser parser(app.arguments().mid(1));
    QObject::connect(&parser, &CliParser::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, &parser, &CliParser::parseAll);
    app.exec();
    return parser.exitCode();
}

// "--readswo" ends the process with exit(): the simulated kit's state is kept then as after a normal run.
void saveSimulatedKitState()
{
    if (auto kit = std::dynamic_pointer_cast<simkit::SimKit>(jlink::sharedProbeLibrary()))
        kit->saveState();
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
        // Registered after the probe library's own statics exist, so it runs before they are destroyed.
        if (std::dynamic_pointer_cast<simkit::SimKit>(jlink::sharedProbeLibrary()))
            std::atexit(saveSimulatedKitState);
        return argc > 1 ? runCommandLine(argc, argv) : runWindow();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zKCommander: %s\n", e.what());
    } catch (...) {
        std::fputs("zKCommander: unexpected error\n", stderr);
    }
    return 1;
}
