/*
 * Turns the command line into CommandLineOptions and carries them out on the main window.
 * parseCommandLine decodes argv and passes the list to parseArguments, which fills the options and
 * reports problems without failing. applyCommandLine then loads the part or file and, in a batch
 * run, writes the generated code. Messages go to standard error or through Qt's warnings, so the
 * output stream receives only the code.
 */
#include "raduvore/app/commandline.h"

#include "platform/output.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"
#include "util/displaytext.h"
#include "util/filename.h"

#include <QDebug>
#include <QFile>

#include <cstring>
#include <exception>

namespace chip_config {

namespace {

void qtWarning(const QString &text) { qWarning().noquote() << text; }

// A line of a message is bounded by what the messages quote, not cut.
constexpr int maxMessageLine = 1 << 16;

} // namespace

void printMessage(const QString &text)
{
    // Each line goes through displayText on its own, and the join puts the separating line feeds
    // back afterwards.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = util::displayText(line, maxMessageLine);
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// An unknown argument is reported and skipped, while an option without its value ends the parse.
// What was read before stays: "--enableAll --part" leaves enableAll true and partName empty.
void parseArguments(CommandLineOptions &options, const QStringList &arguments, void (*warn)(const QString &))
{
    auto report = [warn](const QString &text) {
        if (warn)
            warn(text);
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--generateCode")) {
            options.generateCode = true;
        } else if (argument == QLatin1String("--showStressTest")) {
            options.showStressTest = true;
        } else if (argument == QLatin1String("--enableAll")) {
            options.enableAll = true;
        } else if (argument == QLatin1String("--part")) {
            if (i + 1 >= arguments.size()) {
                report(QStringLiteral("Part name expected after --part"));
                return;
            }
            options.partName = arguments.at(++i);
        } else if (argument == QLatin1String("--load")) {
            if (i + 1 >= arguments.size()) {
                report(QStringLiteral("File name expected after --load"));
                return;
            }
            options.fileName = arguments.at(++i);
        } else {
            report(QStringLiteral("Unknown command line parameter: ") + util::quotedText(argument));
        }
    }
}

void parseCommandLine(CommandLineOptions &options, int argc, char **argv)
{
    if (argc < 2)
        return;
    // Taken as the platform gives them, so a file name that is not valid UTF-8 still opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(util::fileNameFromBytes(QByteArray(argv[i])));
    parseArguments(options, arguments, &qtWarning);
}

// A part name wins over a file name when both are given. An unknown part or file is only a
// warning: the result is still true, but quitAfterRun stays false, which is how the caller can
// tell that a batch run produced nothing.
bool applyCommandLine(CommandLineOptions &options, MainWindow &window, Storage *storage, std::FILE *out)
{
    bool loaded = false;
    if (!options.partName.isEmpty()) {
        if (Part *part = storage->findPart(options.partName.toLatin1().toStdString())) {
            window.newConfigForPart(part);
            loaded = true;
        } else {
            qtWarning(QStringLiteral("Unknown part name: ") + util::quotedText(options.partName));
        }
    } else if (!options.fileName.isEmpty()) {
        if (QFile::exists(options.fileName)) {
            window.openFile(options.fileName);
            // Success is judged by whether the window now holds a configuration.
            loaded = window.chipConfig() != nullptr;
            // A batch run ends without a question, also when the file lacked pin configurations.
            if (loaded && options.generateCode)
                window.setClean();
        } else {
            qtWarning(QStringLiteral("Unknown file name: ") + util::quotedText(options.fileName));
        }
    }

    if (options.generateCode && loaded) {
        // The whole text is generated before the first byte is written, so an exception during
        // generation leaves the output without a partial result.
        QByteArray text;
        try {
            if (options.enableAll)
                window.enableAll(true);
            text = window.generateCode();
        } catch (const std::exception &e) {
            printMessage(QString::fromLocal8Bit(e.what()));
            return false;
        }
        text.append('\n');
        if (const int error = platform::writeOutput(out, text.constData(), size_t(text.size()))) {
            std::fprintf(stderr, "The generated code could not be written to standard output: %s.\n",
                         std::strerror(error));
            return false;
        }
        // Set only after the write succeeded.
        options.quitAfterRun = true;
    } else if (options.showStressTest) {
        // Also reached when generateCode is set but nothing was loaded.
        window.addStressTestAction();
    }
    return true;
}

} // namespace chip_config
