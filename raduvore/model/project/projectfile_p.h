#pragma once

#include "raduvore/model/project/projectfile.h"

#include <QString>

#include <cstddef>
#include <string>

namespace chip_config {

class ChipConfig;

// The text saveChipConfig writes.
std::string projectFileText(const ChipConfig *chipConfig);

// What reading one project text did, for the tests of its cost.
struct LoadCounts
{
    std::size_t reallocations = 0; // times the room for the constructed objects grew
    std::size_t listLookups = 0;   // look-ups of a listed configuration among those listed before
    std::size_t listedItems = 0;   // configurations taken into the module and pin lists
};

// loadChipConfig after the file is read: the project of the text, or one IOException naming fileName.
// counts, when given, receives what the reading did, also when it fails.
ChipConfig *loadChipConfigText(const std::string &text, const QString &fileName, LoadCounts *counts = nullptr,
                               const ProjectCheck &check = ProjectCheck());

} // namespace chip_config
