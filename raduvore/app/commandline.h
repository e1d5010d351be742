#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace chip_config {

class MainWindow;
class Storage;

// What the command line asks for; a local of main for the whole run.
struct CommandLineOptions
{
    QString partName;
    QString fileName;
    bool enableAll = false;
    bool generateCode = false;
    bool showStressTest = false;
    bool quitAfterRun = false;
};

// Writes a message of the batch run and a line end to standard error, each of its lines as
// util::displayText shows outside text: what a file or the command line put into it cannot act on the
// terminal.
void printMessage(const QString &text);

// Fills the options from the arguments after the program name. Never fails: problems are Qt warnings.
void parseCommandLine(CommandLineOptions &options, int argc, char **argv);

// The same over arguments already turned into text, without the program name; warn receives each
// problem (null: no warnings).
void parseArguments(CommandLineOptions &options, const QStringList &arguments, void (*warn)(const QString &));

// Creates the part's project or opens the file, and in a batch run writes the generated code with
// one more line end to out and sets quitAfterRun. Returns false when the batch output failed
// (generation error or failed write, reported on standard error): the run ends with exit code 1.
bool applyCommandLine(CommandLineOptions &options, MainWindow &window, Storage *storage, std::FILE *out = stdout);

} // namespace chip_config
