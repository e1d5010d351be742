#pragma once

#include <QStringList>

namespace chip_config {

class StorageDto;

// "storage.bin" and the four built-in catalogue files, in merge order.
QStringList catalogueFileList();

// Reads each file (or the same-named file of the working folder) and appends its parts and
// packages to storage; the first part and the first package of each name win.
// Throws IOException when a file cannot be read or parsed.
void mergeStorageFiles(StorageDto &storage, const QStringList &entries);

} // namespace chip_config
