#pragma once

#include <QString>

#include <string>

namespace chip_config {

class ChipConfig;

// The text saveChipConfig writes.
std::string projectFileText(const ChipConfig *chipConfig);

// loadChipConfig after the file is read: the project of the text, or one IOException naming fileName.
ChipConfig *loadChipConfigText(const std::string &text, const QString &fileName);

} // namespace chip_config
