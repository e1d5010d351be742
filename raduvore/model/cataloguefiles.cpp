/*
 * Merges several serialized catalogues into one storage message, where earlier files take
 * precedence over later ones. Because catalogueFileList() names storage.bin first, its parts and
 * packages replace built-in ones of the same name. Parts and packages are filtered separately, so
 * a part and a package may share a name.
 */
#include "raduvore/model/cataloguefiles.h"

#include "util/exceptions.h"
#include "util/fileutil.h"

#include "storage.pb.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <unordered_set>

namespace chip_config {

QStringList catalogueFileList()
{
    return {QStringLiteral("storage.bin"), QStringLiteral(":/binaries/pellow.bin"),
            QStringLiteral(":/binaries/brannock.bin"), QStringLiteral(":/binaries/cardle.bin"),
            QStringLiteral(":/binaries/ferrow.bin")};
}

void mergeStorageFiles(StorageDto &storage, const QStringList &entries, CatalogueOrigins *origins)
{
    // Both sets start empty on each call, so names that storage held before the call are not
    // considered.
    std::unordered_set<std::string> partNames;
    std::unordered_set<std::string> packageNames;
    for (QString entry : entries) {
        const QString base = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
        // A file in the working folder replaces the built-in one: ":/binaries/pellow.bin" becomes
        // "pellow.bin" if that exists. Without such a file storage.bin is skipped, while the
        // others are read from their resource path.
        if (QFileInfo::exists(QDir::current().filePath(base)))
            entry = base;
        else if (entry == QLatin1String("storage.bin"))
            continue;
        const std::string bytes = util::readFile(entry);
        const std::string name = entry.toLatin1().toStdString();
        StorageDto file;
        // Entries of the files merged before stay in storage when this throws.
        if (!file.ParseFromString(bytes))
            throw util::IOException("Failed to parse " + name);
        // The parsed file is dropped afterwards, so its kept entries are moved, not copied.
        for (PartDto &part : *file.mutable_part()) {
            // The name has to be read before the swap, which leaves the empty new message in its
            // place.
            if (partNames.insert(part.name()).second) {
                storage.add_part()->Swap(&part);
                if (origins)
                    origins->parts.push_back(name);
            }
        }
        for (PackageDto &package : *file.mutable_package()) {
            if (packageNames.insert(package.name()).second) {
                storage.add_package()->Swap(&package);
                if (origins)
                    origins->packages.push_back(name);
            }
        }
    }
}

} // namespace chip_config
