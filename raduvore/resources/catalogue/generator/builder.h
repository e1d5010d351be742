#pragma once

// Turns the catalogue description into the catalogue messages of the four files.

#include "description.h"

#include "storage.pb.h"

#include <string>
#include <vector>

namespace catalogue_gen {

struct CatalogueFile
{
    std::string name;
    chip_config::StorageDto storage;
};

std::vector<CatalogueFile> buildCatalogue(const Description &d);

chip_config::PackageDto buildPackage(const PackageDef &p);

// The message in its wire form, with a fixed field order, so equal messages give equal bytes.
std::string serialize(const chip_config::StorageDto &storage);

} // namespace catalogue_gen
