// The process-wide catalogue before anything installs it; no other test of this executable sets it.

#include "catalogue_fixture.h"

#include "raduvore/model/module.h"
#include "raduvore/model/package.h"
#include "raduvore/model/storage.h"

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

using catalogue_fixture::errorText;

TEST(GlobalStorage, UnsetGlobalThrows)
{
    EXPECT_EQ(errorText([] { Storage::getGlobal(); }), "IllegalStateException: No global Storage has been set");
    EXPECT_EQ(errorText([] { Module::fromId("UVK32KP200F16@USART1"); }),
              "IllegalStateException: No global Storage has been set");
    // The "@" is looked for before the global.
    EXPECT_EQ(errorText([] { Pin::fromId("QFN32"); }),
              "IllegalArgumentException: The argument QFN32 is not a valid ID; does not contain @");
}

} // namespace
