/*
 * Runs the cross compiler once per argument list, up to four processes at a time, and collects
 * exit codes and output in list order. Each batch is waited for in full before the next starts.
 */
#include "target_compiler.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <memory>

namespace target_compiler {

namespace {

QString compiler() { return QString::fromUtf8(ARM_GCC); }

} // namespace

QString stubFolder() { return QString::fromUtf8(STUB_HEADERS); }

bool available() { return QFileInfo(compiler()).isExecutable(); }

QStringList flags()
{
    return {"-fsyntax-only", "-std=c99",         "-mcpu=cortex-m3", "-mthumb",          "-Wall",
            "-Wextra",       "-pedantic-errors", "-Werror",         "-I" + stubFolder()};
}

std::vector<Run> check(const std::vector<QStringList> &argumentLists)
{
    std::vector<Run> results;
    const size_t parallel = 4;
    // Ten lists run as batches starting at 0, 4 and 8, the last holding two.
    for (size_t first = 0; first < argumentLists.size(); first += parallel) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (size_t i = first; i < std::min(argumentLists.size(), first + parallel); ++i) {
            runs.push_back(std::make_unique<QProcess>());
            // GCC writes diagnostics to standard error, which readAll() would miss without
            // merging.
            runs.back()->setProcessChannelMode(QProcess::MergedChannels);
            runs.back()->start(compiler(), flags() << argumentLists[i]);
        }
        for (auto &run : runs) {
            const bool finished = run->waitForFinished(120000);
            // A failed start, a crash or a timeout gives -1; destroying the QProcess kills one
            // still running.
            results.push_back({finished && run->exitStatus() == QProcess::NormalExit ? run->exitCode() : -1,
                               run->readAll().toStdString()});
        }
    }
    return results;
}

} // namespace target_compiler
