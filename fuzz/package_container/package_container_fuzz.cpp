// Feeds arbitrary bytes as a package container: count, seek, extract and verify every entry, print and dump a
// header.

#include "commander/package/qcf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t MaxBuffer = 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::FILE *sink = std::freopen("/dev/null", "w", stdout);
    (void)sink;
    if (size == 0)
        return 0;
    std::FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!stream)
        return 0;
    uint16_t count = 0;
    qcf_count_files(&count, stream, 9);
    for (uint32_t i = 0; i <= count; ++i) {
        QcfFileHeader header;
        std::rewind(stream);
        if (qcf_seek_file(&header, uint16_t(i), stream, 0) != 0)
            continue;
        if (i == 0) {
            qcf_print_header(&header);
            qcf_dump_header_bytes(&header);
        }
        // One byte short of the image now and then, to take the refusal too.
        uint32_t capacity = header.imageLength < MaxBuffer ? header.imageLength : MaxBuffer;
        if (i % 2 == 1 && capacity > 0)
            --capacity;
        void *buffer = std::malloc(capacity ? capacity : 1);
        uint32_t produced = 0;
        std::rewind(stream);
        qcf_extract_to_memory(stream, uint16_t(i), buffer, capacity, &produced, 0, false);
        std::free(buffer);
        if (produced > capacity)
            std::abort();
        std::rewind(stream);
        qcf_verify_file(stream, uint16_t(i), 0);
    }
    std::fclose(stream);
    return 0;
}
