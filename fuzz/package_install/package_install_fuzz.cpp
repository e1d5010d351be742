// Feeds arbitrary bytes as a firmware package to the install's checks: manifest, entry paths, destinations.

#include "commander/install/packagecheck.h"
#include "commander/package/qcf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Runs the checks over one in-memory stream: the manifest against the board pattern, then the
// entries together, then each entry's destination by itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::FILE *sink = std::freopen("/dev/null", "w", stdout);
    (void)sink;
    if (size == 0)
        return 0;
    // Read mode means the stream never writes through the cast pointer.
    std::FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!stream)
        return 0;
    const QByteArray pattern = packagecheck::boardPattern(5121, 1);
    QByteArray manifest;
    if (packagecheck::readManifest(stream, &manifest))
        packagecheck::manifestNamesBoard(manifest, pattern);
    uint16_t count = 0;
    // Reading the manifest may have moved the stream, so counting starts again from the beginning.
    std::rewind(stream);
    if (qcf_count_files(&count, stream, 0) == 0) {
        packagecheck::checkEntries(stream, count, pattern);
        // Entry 0 is passed over, so a count of 0 or 1 leaves nothing to do here.
        for (uint32_t k = 1; k < count; ++k) {
            QcfFileHeader header;
            std::rewind(stream);
            if (qcf_seek_file(&header, uint16_t(k), stream, 0) != 0)
                break;
            std::string destination;
            // The path rules are checked only for entries that are selected for the board and for
            // which a destination could be formed.
            if (packagecheck::entrySelected(header, pattern) && packagecheck::entryDestination(header, &destination)) {
                // A destination never climbs out of its folder nor has empty parts.
                if (destination.find("\\..\\") != std::string::npos || destination.find("\\\\") != std::string::npos ||
                    destination.size() > 512)
                    std::abort();
                packagecheck::destinationFolder(destination);
            }
        }
    }
    std::fclose(stream);
    return 0;
}
