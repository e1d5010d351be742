#pragma once
// Reader of the package container shared by firmware packages (.qxz) and recovery packages (.qxr): a plain
// sequence of entries, each a 1024-byte header followed by its payload, stored or a zlib stream. The
// functions read from the stream's current position; callers rewind before each call. Results: 0 success,
// or one of the codes below. Error lines go to standard output, detail lines only above the diagnostic level.

#include <cstdint>
#include <cstdio>

enum : int {
    QCF_OK = 0,
    QCF_READ_ERROR = 2,
    QCF_SEEK_ERROR = 3,
    QCF_SEEK_EOF = 4,
    QCF_HEADER_READ_ERROR = 6,
    QCF_HEADER_EOF = 7,
    QCF_NOT_FOUND = 8,
    QCF_NO_MEMORY = 9,
    QCF_STREAM_ERROR = 10,
    QCF_CRC_MISMATCH = 11,
    QCF_INIT_ERROR = 12,
    QCF_BUFFER_TOO_SMALL = 13,
};

enum : uint32_t {
    QCF_HEADER_SIZE = 1024,
    QCF_NAME_SIZE = 128,
    QCF_PATH_SIZE = 256,
    QCF_INPUT_BLOCK = 16384,
    // The largest image a caller allocates a buffer for.
    QCF_MAX_IMAGE_LENGTH = 64u * 1024 * 1024,
};

#pragma pack(push, 1)
// Little-endian on disk; this layout is read as is on a little-endian host.
struct QcfFileHeader
{
    char headerId[8]; // "QCF_FILE", no terminator
    uint32_t headerVersion;
    uint32_t compressedLength;
    uint32_t compressedCrc32;
    uint32_t compression; // 0 stored, else a zlib stream
    uint32_t imageCrc32;
    uint32_t imageLength;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t day;
    uint8_t month;
    int16_t year;
    int16_t versionMajor;
    int16_t versionMinor;
    int16_t versionPatch;
    int16_t build;
    uint8_t reserved1[2];
    char name[QCF_NAME_SIZE]; // ends at its 0 byte or at the field's end
    char path[QCF_PATH_SIZE];
    uint8_t reserved2[591];
};
#pragma pack(pop)

static_assert(sizeof(QcfFileHeader) == QCF_HEADER_SIZE, "the header is 1024 bytes");

// The diagnostic level (starts at 0) and the progress callback (none by default).
extern int qcf_debug_level;
using QcfProgressCallback = void (*)(int percent);
void qcf_set_progress_callback(QcfProgressCallback callback);

// Counts the entries up to the end of the file, which must come exactly where the last payload ends: a file
// that ends inside a header gives 7, inside a payload (or with a length past its end) 8. More than 65535
// entries fail with 6.
int qcf_count_files(uint16_t *count, std::FILE *stream, int verbosity);
// On 0 the header is filled, the entry's payload lies whole inside the file and the stream stands at its
// first byte. The same 7 and 8 as the count for a file that ends too soon on the way.
int qcf_seek_file(QcfFileHeader *header, uint16_t index, std::FILE *stream, int verbosity);
// Reads entry `index` into `buffer` (inflated when compressed, with an image CRC check).
int qcf_extract_to_memory(std::FILE *stream, uint16_t index, void *buffer, uint32_t capacity, uint32_t *produced,
                          int verbosity, bool progress);

// Whether a result of the count says the file ends inside an entry: a package cut short or with a length past
// its end, damaged rather than unreadable.
bool qcf_ends_inside_entry(int result);
// Reads entry `index` whole without keeping it: a stored payload, or a compressed one inflated as a stream
// in 16384-byte blocks from its compressedLength bytes, must give imageLength bytes with the image CRC-32.
// 0, or the seek's code, 8 for a payload cut short, 10 for a stream that does not end at imageLength bytes
// within its payload or is no zlib stream, 11 for a CRC mismatch.
int qcf_verify_file(std::FILE *stream, uint16_t index, int verbosity);

void qcf_print_header(const QcfFileHeader *header);
void qcf_dump_header_bytes(const QcfFileHeader *header);

// The payload length of the entry as stored in the file.
uint32_t qcf_payload_length(const QcfFileHeader *header);
// The name and the path up to their 0 byte or their field's end; `out` holds at least the field size + 1.
void qcf_name(const QcfFileHeader *header, char out[QCF_NAME_SIZE + 1]);
void qcf_path(const QcfFileHeader *header, char out[QCF_PATH_SIZE + 1]);
// Bytes from the stream's position to the end of the file, or -1 when the stream cannot tell.
int64_t qcf_bytes_left(std::FILE *stream);
// Whether a caller may allocate a buffer of imageLength for the entry whose payload starts at the stream's
// position: at most QCF_MAX_IMAGE_LENGTH, and for a stored entry no more than the bytes left in the file.
bool qcf_image_length_plausible(const QcfFileHeader *header, std::FILE *stream);
