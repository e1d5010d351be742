#include <gtest/gtest.h>

#include "application.h"
#include "definitionsenvironment.h"
#include "englishlocale.h"
#include "zovovover/ui/componentpanels.h"

// The environments every test of this program needs, registered once, in this order.
namespace {

// Components build their settings panels as the program's do.
class ComponentPanelsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { installComponentPanels(); }
    void TearDown() override { installSettingsPanelBuilder(nullptr); }
};

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const locale = ::testing::AddGlobalTestEnvironment(new EnglishLocaleEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);
::testing::Environment *const panels = ::testing::AddGlobalTestEnvironment(new ComponentPanelsEnvironment);

} // namespace
