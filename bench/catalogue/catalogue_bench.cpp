// Prints the time to build the whole catalogue (merge of the catalogue files and construction of
// every catalogue object) and the time of a bare parse of the same bytes, and their ratio.
// Without the built-in catalogue files in the build, generated files of about the same size are
// placed in the working folder, where they stand in for the built-in ones.

#include "bench/benchtiming.h"
#include "catalogue_fixture.h"

#include "raduvore/model/cataloguefiles.h"
#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "util/fileutil.h"

#include "storage.pb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gc/gc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using bench::Clock;
using bench::dropDebugMessages;
using bench::median;
using bench::millisecondsSince;

int main(int argc, char **argv)
{
    GC_INIT();
    // readFile reports every file it reads; keep the figures readable.
    qInstallMessageHandler(dropDebugMessages);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "cannot make a working folder\n");
        return 1;
    }
    const char *const names[] = {"pellow.bin", "brannock.bin", "cardle.bin", "ferrow.bin"};
#ifndef ZK_BUILTIN_CATALOGUE
    // Part counts of the four series files.
    const int partCounts[] = {31, 100, 35, 60};
    const char *const series[] = {"KP", "BP", "CP", "FP"};
    for (int i = 0; i < 4; ++i)
        catalogue_fixture::writeDto(QString::fromLatin1(names[i]),
                                    catalogue_fixture::generatedCatalogue(series[i], partCounts[i], i + 1));
    std::printf("catalogue: generated stand-ins for the four built-in files\n");
#else
    std::printf("catalogue: the four built-in files\n");
#endif

    std::vector<std::string> files;
    size_t totalBytes = 0;
    for (const char *name : names) {
        QString path = QString::fromLatin1(name);
        if (!QFile::exists(path))
            path = QStringLiteral(":/binaries/") + path;
        files.push_back(util::readFile(path));
        totalBytes += files.back().size();
    }

    try {
        std::vector<double> build;
        std::vector<double> parse;
        std::vector<double> merge;
        std::vector<double> read;
        size_t parts = 0;
        for (int round = 0; round < rounds; ++round) {
            // Collect the previous round's catalogue outside the timed section.
            GC_gcollect();
            Clock::time_point start = Clock::now();
            chip_config::Storage *storage = chip_config::loadStorage();
            build.push_back(millisecondsSince(start));
            parts = storage->getParts().size();

            start = Clock::now();
            {
                chip_config::StorageDto merged;
                chip_config::mergeStorageFiles(merged, chip_config::catalogueFileList());
                merge.push_back(millisecondsSince(start));
            }

            start = Clock::now();
            for (const std::string &bytes : files) {
                chip_config::StorageDto dto;
                if (!dto.ParseFromString(bytes)) {
                    std::fprintf(stderr, "a catalogue file does not parse\n");
                    return 1;
                }
            }
            parse.push_back(millisecondsSince(start));

            start = Clock::now();
            for (const char *name : names) {
                QString path = QString::fromLatin1(name);
                if (!QFile::exists(path))
                    path = QStringLiteral(":/binaries/") + path;
                util::readFile(path);
            }
            read.push_back(millisecondsSince(start));
        }
        const double buildMs = median(build);
        const double parseMs = median(parse);
        std::printf("catalogue files: %zu bytes, %zu parts\n", totalBytes, parts);
        std::printf("build catalogue (loadStorage): %.2f ms (median of %d)\n", buildMs, rounds);
        std::printf("  of which merging the files:  %.2f ms\n", median(merge));
        std::printf("  of which reading the files:  %.2f ms\n", median(read));
        std::printf("bare protobuf parse:           %.2f ms (median of %d)\n", parseMs, rounds);
        std::printf("ratio build / parse:           %.2f (goal at most 2.00)\n", buildMs / parseMs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
