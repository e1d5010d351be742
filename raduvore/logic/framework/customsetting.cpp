#include "raduvore/logic/framework/customsetting.h"

#include "raduvore/logic/framework/logicerror.h"

namespace chip_config {

CustomSetting::CustomSetting() = default;

CustomSetting::~CustomSetting() = default;

void CustomSetting::valueChanged()
{
    runReportingErrors([this] { Q_EMIT valueChanged(this); });
}

} // namespace chip_config
