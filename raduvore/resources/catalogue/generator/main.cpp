// Writes the built-in catalogue files from their description.
//   catalogue_generator DESCRIPTION_FOLDER OUTPUT_FOLDER [--stats]

#include "builder.h"
#include "description.h"

#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QString>

#include <iostream>

namespace {

// Tallies one written file by walking its parts, then their modules, then the signals and
// locations of those modules, and prints the totals as one line on standard output. The byte count
// comes from the caller, since the storage is already serialized there.
void printStats(const catalogue_gen::CatalogueFile &file, std::size_t bytes)
{
    std::size_t modules = 0, signals = 0, off = 0, always = 0, locations = 0, partial = 0, empty = 0, connections = 0,
                unconnected = 0;
    for (const auto &part : file.storage.part()) {
        modules += part.module_size();
        for (const auto &module : part.module()) {
            signals += module.signal_size();
            for (const auto &signal : module.signal()) {
                off += signal.enabled_by_default() ? 0 : 1;
                always += signal.always_enabled() ? 1 : 0;
            }
            locations += module.configuration_size();
            for (const auto &location : module.configuration()) {
                connections += location.connection_size();
                // A location with fewer connections than the module has signals is partial. With 4
                // signals and no connection it counts as partial and as empty; in a module without
                // signals 0 < 0 fails, so it counts as empty alone.
                partial += location.connection_size() < module.signal_size() ? 1 : 0;
                empty += location.connection_size() == 0 ? 1 : 0;
                for (const auto &connection : location.connection())
                    unconnected += connection.has_pin_number() ? 0 : 1;
            }
        }
    }
    std::cout << file.name << ": " << bytes << " bytes, " << file.storage.part_size() << " parts, "
              << file.storage.package_size() << " packages, " << modules << " modules, " << signals << " signals ("
              << off << " off by default, " << always << " always on), " << locations << " locations (" << partial
              << " partial, " << empty << " empty), " << connections << " connections (" << unconnected
              << " without pin)\n";
}

} // namespace

// Exit codes: 2 for missing arguments, 1 for a failed description or write, 0 when the whole
// catalogue is written.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " DESCRIPTION_FOLDER OUTPUT_FOLDER [--stats]\n";
        return 2;
    }
    // The option is recognised as the third argument and nowhere else.
    const bool stats = argc > 3 && std::string(argv[3]) == "--stats";
    try {
        const auto description = catalogue_gen::readDescription(argv[1]);
        for (const auto &file : catalogue_gen::buildCatalogue(description)) {
            const std::string bytes = catalogue_gen::serialize(file.storage);
            const std::string path = std::string(argv[2]) + "/" + file.name;
            // Caught here because the path is known here; other exceptions go to the outer
            // handler. Files written before the failure stay in the output folder.
            try {
                util::writeFile(QString::fromLocal8Bit(path.c_str()), bytes);
            } catch (const util::IOException &e) {
                std::cerr << "cannot write " << path << ": " << e.what() << "\n";
                return 1;
            }
            if (stats)
                printStats(file, bytes.size());
        }
    } catch (const std::exception &e) {
        std::cerr << "catalogue: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
