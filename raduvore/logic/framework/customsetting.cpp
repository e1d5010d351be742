/*
 * Holds a setting's key and label and turns its editor's changes into a signal that carries the
 * setting.
 */
#include "raduvore/logic/framework/customsetting.h"

#include "raduvore/logic/framework/logicerror.h"

namespace chip_config {

CustomSetting::CustomSetting(const std::string &key, const std::string &label) : m_key(key), m_labelText(label) {}

CustomSetting::~CustomSetting() = default;

StoredText CustomSetting::checkStored(const std::string &) const { return StoredText::valid(); }

void CustomSetting::valueChanged()
{
    // The argument picks the signal; without it the call would be this slot again.
    runReportingErrors([this] { Q_EMIT valueChanged(this); });
}

} // namespace chip_config
