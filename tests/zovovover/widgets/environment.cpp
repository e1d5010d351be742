#include <gtest/gtest.h>

#include "definitionsenvironment.h"
#include "englishlocale.h"
#include "qtapplication.h"

// The environments every test of this program needs, registered once, in this order.
namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
::testing::Environment *const locale = ::testing::AddGlobalTestEnvironment(new EnglishLocaleEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

} // namespace
