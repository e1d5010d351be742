// For the largest built-in part with every module switched on, prints the time of code generation
// plus printing and of a whole batch run of zKRaduvore, each beside the time to build the catalogue.
//   codegen_bench [rounds]

#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"

#include "bench/benchtiming.h"

#include <QApplication>
#include <QProcess>

#include <gc/gc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace chip_config;

namespace {

using bench::Clock;
using bench::dropDebugMessages;
using bench::median;
using bench::millisecondsSince;

// Most part pins, then most modules.
Part *largestPart(Storage *storage)
{
    // Starts as null and stays null when the catalogue has no parts. Both comparisons are strict,
    // so of parts equal in pins and in modules the first in the list wins, which keeps the choice
    // the same from run to run.
    Part *largest = nullptr;
    for (Part *part : storage->getParts()) {
        if (!largest || part->getPartPins().size() > largest->getPartPins().size() ||
            (part->getPartPins().size() == largest->getPartPins().size() &&
             part->getModules().size() > largest->getModules().size()))
            largest = part;
    }
    return largest;
}

} // namespace

int main(int argc, char **argv)
{
    // The collector is initialised at the start of the main program, ahead of the first catalogue
    // build.
    GC_INIT();
    qInstallMessageHandler(dropDebugMessages);
    // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all end as one round;
    // without an argument there are 15. At least one round is needed: median reads an element, and
    // storage is set inside the loop.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // Qt picks its platform plugin when QApplication is constructed, so the variable has to be set
    // before that. A value the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::vector<double> catalogueTimes;
    Storage *storage = nullptr;
    try {
        // Every round builds a complete new catalogue; the one from the last round becomes the
        // global one and supplies the part.
        for (int i = 0; i < rounds; ++i) {
            const Clock::time_point start = Clock::now();
            storage = loadStorage();
            catalogueTimes.push_back(millisecondsSince(start));
        }
        Storage::setGlobal(storage);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double catalogue = median(catalogueTimes);

    QApplication application(argc, argv);
    MainWindow window;
    Part *part = largestPart(storage);
    window.newConfigForPart(part);
    window.enableAll(true);

    std::vector<double> generationTimes;
    QByteArray text;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        // The same window and part serve every round, so one-time work in the first call is a
        // single sample that the median can leave out.
        text = window.generateCode();
        generationTimes.push_back(millisecondsSince(start));
    }
    const double generation = median(generationTimes);

    const QStringList arguments{"--part", QString::fromStdString(part->getName()), "--enableAll", "--generateCode"};
    // The copy includes the platform set by qputenv above; removing it along with the display
    // variables makes the child choose its platform without any of them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    std::vector<double> processTimes;
    for (int i = 0; i < rounds; ++i) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // Taken before start, so the figure includes creating the process and loading the program,
        // besides its own work.
        const Clock::time_point start = Clock::now();
        process.start(QString::fromUtf8(ZKRADUVORE), arguments);
        // waitForFinished also returns false when the program could not be started or is still
        // running after 120 seconds; one bad run ends the benchmark.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "the batch run of %s failed\n", ZKRADUVORE);
            return 1;
        }
        processTimes.push_back(millisecondsSince(start));
    }
    const double process = median(processTimes);

    std::printf("part %s: %zu modules, %zu pins, %d bytes of generated text; medians of %d rounds\n",
                part->getName().c_str(), part->getModules().size(), part->getPartPins().size(), int(text.size()),
                rounds);
    std::printf("catalogue build            %9.3f ms\n", catalogue);
    std::printf("code generation + printing %9.3f ms  (%.3g x catalogue build)\n", generation, generation / catalogue);
    std::printf("whole batch process        %9.3f ms  (%.3g x catalogue build)\n", process, process / catalogue);
    return 0;
}
