#include "raduvore/logic/framework/customlogic.h"

namespace chip_config {

CustomLogic::CustomLogic(CustomLogicDelegate *delegate, ModuleConfig *moduleConfig)
    : delegate(delegate)
    , moduleConfig(moduleConfig)
{
}

CustomLogic::~CustomLogic() = default;

} // namespace chip_config
