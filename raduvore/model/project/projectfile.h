#pragma once

#include <QString>

namespace chip_config {

class ChipConfig;

// Writes the project as an XML archive ("*.zdc"). Throws IOException when the file cannot be written.
void saveChipConfig(const QString &fileName, const ChipConfig *chipConfig);

// Reads a project of the global catalogue; the caller owns the result. Every failure is one
// IOException ("Loading file NAME failed: ..."; a file that cannot be opened keeps readFile's text).
ChipConfig *loadChipConfig(const QString &fileName);

} // namespace chip_config
