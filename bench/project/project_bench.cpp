// Times saving and loading the project of the largest part with every module enabled, and
// building its routing snapshot, against the time the catalogue takes to build; then loading
// project files of the largest size read (long settings), whole and cut short.

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/project/projectfile_p.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"
#include "util/fileutil.h"

#include "bench/benchtiming.h"

#ifndef ZK_HAVE_CATALOGUE_DATA
#include "catalogue_fixture.h"
#include "storage.pb.h"
#endif

#include <gc/gc.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace chip_config;

namespace {

using Clock = std::chrono::steady_clock;

// The median of several runs, in milliseconds.
double medianMs(int runs, const std::function<void()> &work)
{
    // Needs at least one run, since an element is read afterwards. With 21 runs the sorted index
    // is 10, the true middle; an even count would give the upper of the two middle values.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The choice is made at compile time. With the built-in data the time includes loading the files;
// otherwise it covers generating 60 parts in memory and constructing the catalogue from them.
Storage *buildCatalogue()
{
#ifdef ZK_HAVE_CATALOGUE_DATA
    return loadStorage();
#else
    // Without the built-in catalogue: generated parts about as dense as the real ones.
    StorageDto dto = catalogue_fixture::generatedCatalogue("FP", 60, 7);
    return new Storage(dto);
#endif
}

Part *largestPart(const Storage *storage)
{
    // Modules decide first and pins only break ties, the reverse of the order in the code
    // generation benchmark, so the two programs can pick different parts. A full tie keeps the
    // earlier part.
    Part *largest = nullptr;
    for (Part *part : storage->getParts()) {
        if (largest == nullptr || part->getModules().size() > largest->getModules().size() ||
            (part->getModules().size() == largest->getModules().size() &&
             part->getPartPins().size() > largest->getPartPins().size()))
            largest = part;
    }
    return largest;
}

// A project whose first module holds settings until its file is about `bytes` long.
std::string largeProjectText(Part *part, std::size_t bytes)
{
    ChipConfig project("Large", part);
    // The part must have at least one module, as first() needs a non-empty list.
    ModuleConfig *config = project.getModuleConfigs().first();
    // One setting takes about 80 bytes of the file.
    const std::size_t settings = bytes / 80;
    // The index makes every key distinct, so no setting replaces another. For 4 MiB the division
    // gives 4194304 / 80 = 52428 settings, key0 to key52427.
    for (std::size_t i = 0; i < settings; ++i)
        config->setCustomValue("key" + std::to_string(i), std::to_string(i));
    std::string text = projectFileText(&project);
    // An empty string tells largeFiles that the text has outgrown the reader's limit, and that
    // size is then skipped.
    return text.size() > std::size_t(util::maxReadFileSize) ? std::string() : text;
}

// Loads (or is refused) the file; the time in milliseconds, and whether it loaded.
double timeLoad(const QString &file, bool &loaded)
{
    // Only an IOException counts as a refusal; any other exception leaves this function and ends
    // the benchmark in main's handler.
    const Clock::time_point start = Clock::now();
    try {
        // The temporary pointer deletes the project at the end of this statement, so the time
        // includes destroying it as well as loading it.
        std::unique_ptr<ChipConfig>(loadChipConfig(file));
        loaded = true;
    } catch (const util::IOException &) {
        loaded = false;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void largeFiles(Part *part, const QTemporaryDir &dir)
{
    const double mib = 1024.0 * 1024.0;
    // The shift by 20 turns MiB into bytes: 4, 16 and 60 MiB. These are targets, and the printed
    // size comes from the text actually produced.
    for (const std::size_t size : {std::size_t(4) << 20, std::size_t(16) << 20, std::size_t(60) << 20}) {
        const std::string text = largeProjectText(part, size);
        if (text.empty())
            continue;
        const QString whole = dir.filePath(QStringLiteral("large.zdc"));
        const QString cut = dir.filePath(QStringLiteral("cut.zdc"));
        util::writeFile(whole, text);
        // Dropping the last 100 bytes leaves a file whose damage lies at its very end, so the
        // reader may have gone through nearly all of it before it can tell.
        util::writeFile(cut, text.substr(0, text.size() - 100));
        bool loaded = false;
        // A single load, not a median, so these figures vary more than those printed by main.
        const double wholeMs = timeLoad(whole, loaded);
        const double megabytes = double(text.size()) / mib;
        std::printf("large file %6.1f MiB: %s in %8.1f ms (%.1f ms per MiB)\n", megabytes,
                    loaded ? "loaded " : "refused", wholeMs, wholeMs / megabytes);
        const double cutMs = timeLoad(cut, loaded);
        // The divisor is the size of the whole file; the missing 100 bytes make no visible
        // difference at these sizes.
        std::printf("  cut short:          %s in %8.1f ms (%.1f ms per MiB)\n", loaded ? "loaded " : "refused", cutMs,
                    cutMs / megabytes);
    }
}

} // namespace

int main()
{
    GC_INIT();
    qInstallMessageHandler(bench::dropDebugMessages);
    try {
        Storage *storage = nullptr;
        // One run only, so this is a single sample. The lambda stores the catalogue through its
        // reference, and the rest of the program works on that same catalogue.
        const double catalogueMs = medianMs(1, [&storage] { storage = buildCatalogue(); });
        Storage::setGlobal(storage);
        Part *part = largestPart(storage);

        ChipConfig project("Benchmark", part);
        for (ModuleConfig *config : project.getModuleConfigs())
            config->setEnabled(true);

        // The folder and all project files in it are removed when this object goes out of scope,
        // so it has to outlive largeFiles below.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("benchmark.zdc"));
        const int runs = 21;
        // Saving comes first because the load timing reads the file it leaves behind; each run
        // writes to the same path.
        const double saveMs = medianMs(runs, [&] { saveChipConfig(file, &project); });
        const double loadMs = medianMs(runs, [&] { std::unique_ptr<ChipConfig>(loadChipConfig(file)); });
        std::size_t routed = 0;
        // 105 runs, more than for the file operations because one run is short. The time covers
        // building the snapshot and asking it for the signals of every pin.
        const double snapshotMs = medianMs(runs * 5, [&] {
            const AllConnections connections(&project);
            // Reset in each run, so the printed count is that of one snapshot and not the sum over
            // 105.
            routed = 0;
            for (PartPin *partPin : part->getPartPins())
                routed += connections.getSignals(partPin).size();
        });

        std::printf("part %s: %zu modules, %zu pins, %zu routed signals\n", part->getName().c_str(),
                    part->getModules().size(), part->getPartPins().size(), routed);
        std::printf("catalogue build: %.2f ms\n", catalogueMs);
        // The goal is a tenth of the catalogue time: a build of 50 ms gives 5.00 ms. It is only
        // printed; missing it does not change the exit code.
        std::printf("save project:    %.2f ms (goal under %.2f ms)\n", saveMs, catalogueMs / 10);
        std::printf("load project:    %.2f ms (goal under %.2f ms)\n", loadMs, catalogueMs / 10);
        std::printf("routing snapshot: %.3f ms (goal under 2 ms)\n", snapshotMs);
        largeFiles(part, dir);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
