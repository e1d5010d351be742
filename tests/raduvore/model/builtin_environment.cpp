#include "raduvore/model/storage.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

namespace {

// Static data, so the collector sees the catalogue.
chip_config::Storage *builtIn = nullptr;

// Starts the collector and makes the built-in catalogue the global one before the first test of every
// executable linking the environment.
class BuiltInCatalogueEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        GC_INIT();
        builtIn = chip_config::loadStorage();
        chip_config::Storage::setGlobal(builtIn);
    }
};

const testing::Environment *const builtInEnvironment =
    testing::AddGlobalTestEnvironment(new BuiltInCatalogueEnvironment);

} // namespace
