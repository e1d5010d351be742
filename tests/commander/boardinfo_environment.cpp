// Installs the identity library's board-information factory, as zKCommander's main does, for test
// programs whose kit connections read board information.

#include "commander/identity/boardinfo.h"

#include <gtest/gtest.h>

namespace {

class BoardInfoEnvironment : public testing::Environment
{
public:
    void SetUp() override { commander::installBoardInfoFactory(); }
};

const testing::Environment *const boardInfoEnvironment = testing::AddGlobalTestEnvironment(new BoardInfoEnvironment);

} // namespace
