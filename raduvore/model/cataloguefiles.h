#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace chip_config {

class StorageDto;

// "storage.bin" and the four built-in catalogue files, in merge order.
QStringList catalogueFileList();

// The file each merged part and package was read from (the name read), index for index.
struct CatalogueOrigins
{
    std::vector<std::string> parts;
    std::vector<std::string> packages;
};

// Reads each file (or the same-named file of the working folder) and appends its parts and
// packages to storage; the first part and the first package of each name win. origins, when
// given, receives the file of each.
// Throws IOException when a file cannot be read or parsed.
void mergeStorageFiles(StorageDto &storage, const QStringList &entries, CatalogueOrigins *origins = nullptr);

} // namespace chip_config
