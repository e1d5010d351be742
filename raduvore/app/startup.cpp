#include "raduvore/app/startup.h"

#include "raduvore/app/commandline.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

namespace chip_config {

DisplayChoice chooseDisplay(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return DisplayChoice::Display;
        arguments.append(QString::fromUtf8(argv[i]));
    }
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return DisplayChoice::Display;

    // The same reading the run itself makes, without its warnings.
    CommandLineOptions options;
    parseArguments(options, arguments, nullptr);
    if (!options.generateCode)
        return DisplayChoice::Missing;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return DisplayChoice::Offscreen;
}

bool isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace chip_config
