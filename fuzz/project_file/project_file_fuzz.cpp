// Fuzz target of the project file reader: any input either loads into a sound project or
// fails with one IOException.

#include "project_catalogue.h"

#include "raduvore/model/part.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/model/project/projectfile_p.h"
#include "util/exceptions.h"

#if defined(__SANITIZE_ADDRESS__)
#define PROJECT_FUZZ_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROJECT_FUZZ_LSAN 1
#endif
#endif
#ifdef PROJECT_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace chip_config;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "project file fuzz: %s\n", what);
    std::abort();
}

// What the views and the code generator do with a loaded project must not fail.
void exercise(const ChipConfig &project)
{
    const AllConnections connections(&project);
    for (PartPin *partPin : project.getPart()->getPartPins()) {
        connections.getSignals(partPin);
        project.getConnectedSignals(partPin);
    }
    project.getEnabledSignals();
    for (const ModuleConfig *config : project.getModuleConfigs())
        config->getEnabledSignals();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Catalogue objects live in the collector's heap, which the leak checker does not scan, so
    // what they own would count as leaked.
#ifdef PROJECT_FUZZ_LSAN
    __lsan_disable();
#endif
    project_catalogue::install();
#ifdef PROJECT_FUZZ_LSAN
    __lsan_enable();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    project_catalogue::install();
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::unique_ptr<ChipConfig> project;
    try {
        project.reset(loadChipConfigText(text, QStringLiteral("fuzz.zdc")));
    } catch (const util::IOException &) {
        return 0;
    }
    exercise(*project);
    // A loaded project saves and loads back to the same text.
    const std::string saved = projectFileText(project.get());
    std::unique_ptr<ChipConfig> again(loadChipConfigText(saved, QStringLiteral("again.zdc")));
    if (projectFileText(again.get()) != saved)
        fail("a saved project reads back differently");
    return 0;
}
