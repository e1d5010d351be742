// The set-up of the view tests: one QApplication, HOME and the working folder in a temporary folder,
// the view catalogue installed as the global Storage.

#include "application.h"
#include "temporaryhome.h"
#include "views_catalogue.h"

#include <gtest/gtest.h>

namespace views_test {

namespace {

class ViewsEnvironment : public testing::Environment
{
public:
    void SetUp() override { views_catalogue::install(); }
};

const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
const testing::Environment *const homeEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::TemporaryHomeEnvironment);
const testing::Environment *const viewsEnvironment = testing::AddGlobalTestEnvironment(new ViewsEnvironment);

} // namespace

} // namespace views_test
