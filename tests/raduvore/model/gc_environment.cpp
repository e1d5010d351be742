#include <gc/gc.h>
#include <gtest/gtest.h>

namespace {

// Starts the collector before the first test of every executable linking the fixture.
class GcEnvironment : public testing::Environment
{
public:
    void SetUp() override { GC_INIT(); }
};

const testing::Environment *const gcEnvironment = testing::AddGlobalTestEnvironment(new GcEnvironment);

} // namespace
