// Times saving and loading the project of the largest part with every module enabled, and
// building its routing snapshot, against the time the catalogue takes to build.

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/storage.h"
#include "util/exceptions.h"

#ifndef ZK_HAVE_CATALOGUE_DATA
#include "catalogue_fixture.h"
#include "storage.pb.h"
#endif

#include <gc/gc.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace chip_config;

namespace {

using Clock = std::chrono::steady_clock;

// The median of several runs, in milliseconds.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
    Part *largest = nullptr;
    for (Part *part : storage->getParts()) {
        if (largest == nullptr || part->getModules().size() > largest->getModules().size() ||
            (part->getModules().size() == largest->getModules().size() &&
             part->getPartPins().size() > largest->getPartPins().size()))
            largest = part;
    }
    return largest;
}

} // namespace

int main()
{
    GC_INIT();
    try {
        Storage *storage = nullptr;
        const double catalogueMs = medianMs(1, [&storage] { storage = buildCatalogue(); });
        Storage::setGlobal(storage);
        Part *part = largestPart(storage);

        ChipConfig project("Benchmark", part);
        for (ModuleConfig *config : project.getModuleConfigs())
            config->setEnabled(true);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("benchmark.zdc"));
        const int runs = 21;
        const double saveMs = medianMs(runs, [&] { saveChipConfig(file, &project); });
        const double loadMs = medianMs(runs, [&] { std::unique_ptr<ChipConfig>(loadChipConfig(file)); });
        std::size_t routed = 0;
        const double snapshotMs = medianMs(runs * 5, [&] {
            const AllConnections connections(&project);
            routed = 0;
            for (PartPin *partPin : part->getPartPins())
                routed += connections.getSignals(partPin).size();
        });

        std::printf("part %s: %zu modules, %zu pins, %zu routed signals\n", part->getName().c_str(),
                    part->getModules().size(), part->getPartPins().size(), routed);
        std::printf("catalogue build: %.2f ms\n", catalogueMs);
        std::printf("save project:    %.2f ms (goal under %.2f ms)\n", saveMs, catalogueMs / 10);
        std::printf("load project:    %.2f ms (goal under %.2f ms)\n", loadMs, catalogueMs / 10);
        std::printf("routing snapshot: %.3f ms (goal under 2 ms)\n", snapshotMs);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
