#pragma once

#include <QString>

#include <functional>

namespace chip_config {

class ChipConfig;

// Writes the project as an XML archive ("*.zdc"). Throws IOException when the file cannot be written.
void saveChipConfig(const QString &fileName, const ChipConfig *chipConfig);

// Reads a project of the global catalogue; the caller owns the result. Every failure is one
// IOException ("Loading file NAME failed: ..."; a file that cannot be opened keeps readFile's text).
ChipConfig *loadChipConfig(const QString &fileName);

// What a caller checks of a project once it is read, such as its stored settings against their logics; an
// exception it raises refuses the file as a reading failure does.
using ProjectCheck = std::function<void(ChipConfig &)>;
ChipConfig *loadChipConfig(const QString &fileName, const ProjectCheck &check);

} // namespace chip_config
