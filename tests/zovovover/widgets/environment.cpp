#include <gtest/gtest.h>

#include "application.h"
#include "componentpanelsenvironment.h"
#include "definitionsenvironment.h"
#include "englishlocale.h"

// The environments every test of this program needs, registered once, in this order.
namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const locale = ::testing::AddGlobalTestEnvironment(new EnglishLocaleEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);
::testing::Environment *const panels = ::testing::AddGlobalTestEnvironment(new ComponentPanelsEnvironment);

} // namespace
