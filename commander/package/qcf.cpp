/*
 * Reads a package laid out as a run of entries, each a 1024-byte header followed directly by its
 * payload, stored or zlib-compressed. There is no table of contents, so counting and seeking walk
 * from the stream's current position, header by header, skipping payloads by the length each
 * header gives. Extraction and verification both seek first, which leaves the stream at the start
 * of the wanted payload, then branch on the header's compression field. The stream position is
 * thus shared state, and a caller must put it back at the package's start before another walk. The
 * debug level and progress callback are process-wide.
 */
#include "commander/package/qcf.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Headers are read straight into the struct with no byte swapping, so a big-endian build would
// misread every multi-byte length and CRC.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the header is read in the host's byte order");

// Threshold for detailLine: a line appears when this is at least the line's own level, so 5 shows
// sizes and CRCs and 9 adds each inflated block. It is separate from the verbosity arguments,
// which control header printing.
int qcf_debug_level = 0;

namespace {

// Null means no reporting. It is called only from extractCompressed, so stored images report no
// progress.
QcfProgressCallback progressCallback = nullptr;
constexpr uint32_t MaxEntries = 0xFFFF;

// The attribute lets the compiler check the arguments against the format string.
void errorLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

void errorLine(const char *format, ...)
{
    std::fputs("ERROR: ", stdout);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void detailLine(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

void detailLine(int level, const char *format, ...)
{
    if (qcf_debug_level < level)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// Reads one header; the result is the number of bytes that came (a header counts only when all 1024 did).
size_t readHeader(QcfFileHeader *header, std::FILE *stream, int verbosity)
{
    // An element size of 1 makes fread return a byte count, so callers can tell a clean end (0
    // bytes) from a header cut short.
    const size_t got = std::fread(header, 1, QCF_HEADER_SIZE, stream);
    if (got != QCF_HEADER_SIZE)
        return got;
    if (verbosity > 6)
        qcf_print_header(header);
    if (verbosity > 8)
        qcf_dump_header_bytes(header);
    return got;
}

// The code for a header that did not come whole: 7 when the file ends inside it (or before it), else 6.
int headerFailure(std::FILE *stream) { return std::feof(stream) ? QCF_HEADER_EOF : QCF_HEADER_READ_ERROR; }

// Where the file ends, or -1 when the stream cannot tell; the stream keeps its position.
off_t fileEnd(std::FILE *stream)
{
    const off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(stream);
    // A successful seek also clears the stream's end-of-file flag, so feof must be tested before
    // this function is called, not after.
    return fseeko(stream, here, SEEK_SET) == 0 ? end : -1;
}

// Whether the entry's whole payload lies between the stream's position and `end`: 0 when it does, 8 when
// the file ends first, 3 when the stream cannot tell.
int payloadInFile(const QcfFileHeader *header, std::FILE *stream, off_t end)
{
    const off_t here = ftello(stream);
    if (end < 0 || here < 0)
        return QCF_SEEK_ERROR;
    // The length is compared in 64 bits, so a large unsigned 32-bit length cannot turn negative.
    // In a 1500-byte file with one header read, 476 bytes remain: a payload of 476 passes, one of
    // 477 gives QCF_NOT_FOUND.
    return end < here || int64_t(qcf_payload_length(header)) > int64_t(end - here) ? QCF_NOT_FOUND : QCF_OK;
}

// Skips a payload known to lie inside the file.
bool skipPayload(const QcfFileHeader *header, std::FILE *stream)
{
    return fseeko(stream, off_t(qcf_payload_length(header)), SEEK_CUR) == 0;
}

// Length of a fixed-size text field that has no terminator when it is completely full; in that
// case the result is the field size itself.
size_t boundedLength(const char *field, size_t size)
{
    const void *zero = std::memchr(field, 0, size);
    return zero ? size_t(static_cast<const char *>(zero) - field) : size;
}

int checkCrc(uint32_t computed, uint32_t stored)
{
    detailLine(5, "Calculated CRC32 = %08Xh\n\r", computed);
    if (computed == stored)
        return QCF_OK;
    errorLine("crc32 = %08Xh   ucCRC32 = %08Xh\n\r", computed, stored);
    return QCF_CRC_MISMATCH;
}

// Expects the stream at the payload and a buffer of at least imageLength bytes, which
// qcf_extract_to_memory has checked. On a short read the bytes that did arrive stay in the buffer
// and are counted in produced.
int extractStored(std::FILE *stream, const QcfFileHeader &header, uint8_t *buffer, uint32_t *produced)
{
    const size_t got = std::fread(buffer, 1, header.imageLength, stream);
    detailLine(5, "fread() returned; %d\n\r", int(got));
    *produced = uint32_t(got);
    return got < header.imageLength ? QCF_NOT_FOUND : QCF_OK;
}

// Inflates directly into the caller's buffer, refilling one input block whenever zlib has used it
// up. Input is read in whole blocks without regard to compressedLength, so the stream may end up
// beyond this payload, inside later entries; the end marker in the zlib data is what stops the
// inflating.
int extractCompressed(std::FILE *stream, const QcfFileHeader &header, uint8_t *buffer, uint32_t capacity,
                      uint32_t *produced, bool progress)
{
    uint8_t *input = static_cast<uint8_t *>(std::malloc(QCF_INPUT_BLOCK));
    if (!input) {
        errorLine("Failed to allocated space for in buffers\n\r");
        return QCF_NO_MEMORY;
    }
    detailLine(5, "Allocated space for input buffer;  size = %d\n\r", int(QCF_INPUT_BLOCK));
    detailLine(5, "Provided space for output buffer; size = %d\n\r", int(capacity));

    z_stream z;
    // Zeroed allocator fields make zlib use its own allocator, and inflateInit_ requires next_in
    // and avail_in to be set beforehand.
    std::memset(&z, 0, sizeof z);
    z.next_out = buffer;
    z.avail_out = capacity;
    // zlib compares the first character of this version text and the struct size with its own, and
    // refuses to initialise if either differs.
    const int init = inflateInit_(&z, "1.2.5", int(sizeof(z_stream)));
    if (init != Z_OK) {
        errorLine("Failed to initialize decompression stream. (%d)\n\r", init);
        std::free(input);
        return QCF_INIT_ERROR;
    }

    int result = QCF_OK;
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            const size_t got = std::fread(input, 1, QCF_INPUT_BLOCK, stream);
            detailLine(5, "fread() returned; %d\n\r", int(got));
            detailLine(9, "%d bytes read\n\r", int(got));
            if (got == 0) {
                // Running out of file is not an error here: the loop ends and the CRC check below
                // judges what was produced.
                if (std::feof(stream))
                    break;
                *produced = uint32_t(z.total_out);
                inflateEnd(&z);
                std::free(input);
                return QCF_READ_ERROR;
            }
            z.next_in = input;
            z.avail_in = uInt(got);
        }
        const int ret = inflate(&z, Z_SYNC_FLUSH);
        detailLine(9, "Inflated block; ain = %d [%d]   aout = %d [%d] \n\r", int(z.avail_in), int(z.total_in),
                   int(z.avail_out), int(z.total_out));
        // The product is formed in 64 bits because total_out times 100 passes 32 bits at about 43
        // MB. The length test avoids dividing by zero for an empty image.
        if (progress && progressCallback && header.imageLength > 0)
            progressCallback(int(uint64_t(z.total_out) * 100 / header.imageLength));
        if (ret == Z_STREAM_END)
            break;
        if (ret != Z_OK) {
            errorLine("\n\rStream error: zret: %d msg: %s\n\r", ret, z.msg ? z.msg : "");
            result = QCF_STREAM_ERROR;
            break;
        }
    }

    // Reached with QCF_OK after the stream's end, after the end of the file, or once the output
    // buffer is full. The CRC covers exactly the bytes produced, so an incomplete image shows up
    // as a mismatch.
    if (result == QCF_OK) {
        result = checkCrc(uint32_t(crc32(0L, buffer, uInt(z.total_out))), header.imageCrc32);
    }
    *produced = uint32_t(z.total_out);
    inflateEnd(&z);
    std::free(input);
    return result;
}

// Reads a stored payload in blocks and compares its CRC-32.
int verifyStored(std::FILE *stream, const QcfFileHeader &header, uint8_t *block)
{
    // Gives zlib's starting value, to which each block is then added. An image of length 0 skips
    // the loop and compares this value alone.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uint32_t left = header.imageLength; left > 0;) {
        // The last read is cut to what remains, so two and a half blocks are read as one, one and
        // a half, and the next entry's header is left unread.
        const size_t want = left < QCF_INPUT_BLOCK ? left : QCF_INPUT_BLOCK;
        const size_t got = std::fread(block, 1, want, stream);
        crc = crc32(crc, block, uInt(got));
        if (got != want)
            return std::feof(stream) ? QCF_NOT_FOUND : QCF_READ_ERROR;
        left -= uint32_t(got);
    }
    return checkCrc(uint32_t(crc), header.imageCrc32);
}

// Inflates a compressed payload, no more than its compressedLength bytes, block by block into one reused
// output block: the stream must end, and its image must have imageLength bytes and the image CRC-32.
int verifyCompressed(std::FILE *stream, const QcfFileHeader &header, uint8_t *input, uint8_t *output)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    const int init = inflateInit_(&z, "1.2.5", int(sizeof(z_stream)));
    if (init != Z_OK) {
        errorLine("Failed to initialize decompression stream. (%d)\n\r", init);
        return QCF_INIT_ERROR;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    uint32_t inputLeft = header.compressedLength;
    int result = QCF_OK;
    for (;;) {
        if (z.avail_in == 0 && inputLeft > 0) {
            // Bounded by compressedLength, so bytes of the next entry are never fed to zlib, even
            // if this stream lacks its end marker.
            const size_t want = inputLeft < QCF_INPUT_BLOCK ? inputLeft : QCF_INPUT_BLOCK;
            const size_t got = std::fread(input, 1, want, stream);
            if (got != want) {
                result = std::feof(stream) ? QCF_NOT_FOUND : QCF_READ_ERROR;
                break;
            }
            inputLeft -= uint32_t(got);
            z.next_in = input;
            z.avail_in = uInt(got);
        }
        // The same block is reused on every pass, since its contents matter only for the CRC.
        // Fresh output space each time also means that Z_BUF_ERROR can only come from a lack of
        // input.
        z.next_out = output;
        z.avail_out = QCF_INPUT_BLOCK;
        const int ret = inflate(&z, Z_NO_FLUSH);
        crc = crc32(crc, output, uInt(QCF_INPUT_BLOCK - z.avail_out));
        // More image than the header claims: no need to inflate the rest.
        if (z.total_out > header.imageLength) {
            result = QCF_STREAM_ERROR;
            break;
        }
        if (ret == Z_STREAM_END) {
            // A stream that ends early is rejected even before its CRC is compared: 900 bytes
            // where the header claims 1000 gives QCF_STREAM_ERROR.
            if (z.total_out != header.imageLength)
                result = QCF_STREAM_ERROR;
            break;
        }
        // The payload ran out before the stream ended.
        if (ret == Z_BUF_ERROR && z.avail_in == 0 && inputLeft == 0) {
            result = QCF_STREAM_ERROR;
            break;
        }
        if (ret != Z_OK) {
            errorLine("\n\rStream error: zret: %d msg: %s\n\r", ret, z.msg ? z.msg : "");
            result = QCF_STREAM_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    return result == QCF_OK ? checkCrc(uint32_t(crc), header.imageCrc32) : result;
}

} // namespace

// Replaces the earlier callback; null turns reporting off. The callback receives a percentage.
void qcf_set_progress_callback(QcfProgressCallback callback) { progressCallback = callback; }

// Number of bytes the entry occupies after its header, and so the distance to the next header. Any
// nonzero compression value selects the compressed length.
uint32_t qcf_payload_length(const QcfFileHeader *header)
{
    return header->compression != 0 ? header->compressedLength : header->imageLength;
}

// Counts from the stream's current position. On failure, count holds the number of complete
// entries found before the problem.
int qcf_count_files(uint16_t *count, std::FILE *stream, int verbosity)
{
    *count = 0;
    // Must precede fileEnd, whose seeks clear the flag. A stream already at its end counts as zero
    // entries.
    if (std::feof(stream))
        return QCF_OK;
    uint32_t entries = 0;
    QcfFileHeader header;
    const off_t end = fileEnd(stream);
    for (;;) {
        // The package ends cleanly only where the last payload ends; anything less than a header there is a
        // package cut short, never a shorter one.
        const size_t got = readHeader(&header, stream, verbosity);
        if (got == 0 && std::feof(stream))
            return QCF_OK;
        if (got != QCF_HEADER_SIZE)
            return headerFailure(stream);
        const int inFile = payloadInFile(&header, stream, end);
        if (inFile != QCF_OK)
            return inFile;
        if (!skipPayload(&header, stream))
            return std::feof(stream) ? QCF_NOT_FOUND : QCF_SEEK_ERROR;
        // The count is 16 bits wide: one entry more cannot be counted.
        if (entries == MaxEntries)
            return QCF_HEADER_READ_ERROR;
        *count = uint16_t(++entries);
    }
}

// On success the header is filled in and the stream stands at the first payload byte, as the
// extract and verify functions require. On failure the header may hold a different entry or a
// partial read.
int qcf_seek_file(QcfFileHeader *header, uint16_t index, std::FILE *stream, int verbosity)
{
    const off_t end = fileEnd(stream);
    for (uint32_t i = 0;; ++i) {
        if (readHeader(header, stream, verbosity) != QCF_HEADER_SIZE)
            return headerFailure(stream);
        // The entry's payload must be there whole, the one sought as much as those skipped.
        const int inFile = payloadInFile(header, stream, end);
        if (inFile != QCF_OK)
            return inFile;
        if (i == index)
            return QCF_OK;
        if (!skipPayload(header, stream))
            return std::feof(stream) ? QCF_SEEK_EOF : QCF_SEEK_ERROR;
        // Landing exactly on the end means the index is past the last entry. With two entries and
        // index 2, skipping the second gives QCF_NOT_FOUND here rather than QCF_HEADER_EOF from
        // another header read.
        if (ftello(stream) == end)
            return QCF_NOT_FOUND;
    }
}

int qcf_extract_to_memory(std::FILE *stream, uint16_t index, void *buffer, uint32_t capacity, uint32_t *produced,
                          int verbosity, bool progress)
{
    *produced = 0;
    QcfFileHeader header;
    const int sought = qcf_seek_file(&header, index, stream, verbosity);
    if (sought != QCF_OK)
        return sought;
    // Tested for both kinds of payload before anything is written, so on this failure the buffer
    // is untouched and produced stays 0.
    if (capacity < header.imageLength) {
        errorLine("User provided too small buffer (%u, required %u)\n\r", capacity, header.imageLength);
        return QCF_BUFFER_TOO_SMALL;
    }
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    if (header.compression == 0)
        return extractStored(stream, header, bytes, produced);
    return extractCompressed(stream, header, bytes, capacity, produced, progress);
}

// QCF_NOT_FOUND also results from an index past the last entry, so the answer is meaningful only
// for an index known to exist.
bool qcf_ends_inside_entry(int result) { return result == QCF_HEADER_EOF || result == QCF_NOT_FOUND; }

// Checks an image without holding it whole in memory, so its cost does not grow with imageLength.
int qcf_verify_file(std::FILE *stream, uint16_t index, int verbosity)
{
    QcfFileHeader header;
    const int sought = qcf_seek_file(&header, index, stream, verbosity);
    if (sought != QCF_OK)
        return sought;
    // One allocation serves as two blocks: the first for input, the second for inflated output. A
    // stored payload uses only the first.
    uint8_t *blocks = static_cast<uint8_t *>(std::malloc(2 * QCF_INPUT_BLOCK));
    if (!blocks) {
        errorLine("Failed to allocated space for in buffers\n\r");
        return QCF_NO_MEMORY;
    }
    const int result = header.compression == 0 ? verifyStored(stream, header, blocks)
                                               : verifyCompressed(stream, header, blocks, blocks + QCF_INPUT_BLOCK);
    std::free(blocks);
    return result;
}

void qcf_print_header(const QcfFileHeader *h)
{
    char name[QCF_NAME_SIZE + 1];
    char path[QCF_PATH_SIZE + 1];
    // The fixed-size fields may lack a terminator, so they are copied into terminated buffers
    // before printing; the header ID is limited to eight characters by its format instead.
    qcf_name(h, name);
    qcf_path(h, path);
    std::printf("---------------------- QCF file header ---------------------\n");
    std::printf("Header ID               : %.8s\n", h->headerId);
    std::printf("Header Version          : %d\n", int(h->headerVersion));
    std::printf("Image compressed length : %d\n", int(h->compressedLength));
    std::printf("Image compressed CRC32  : %08x\n", unsigned(h->compressedCrc32));
    std::printf("Compression             : %d\n", int(h->compression));
    std::printf("Image length            : %d\n", int(h->imageLength));
    std::printf("Image CRC32             : %08x\n", unsigned(h->imageCrc32));
    std::printf("File version            : %d.%d.%d\n", int(h->versionMajor), int(h->versionMinor),
                int(h->versionPatch));
    std::printf("File build              : %d\n", int(h->build));
    std::printf("File creation time      : %02d:%02d:%02d\n", int(h->hour), int(h->minute), int(h->second));
    std::printf("File creation date      : %02d.%02d.%04d\n", int(h->day), int(h->month), int(h->year));
    std::printf("File path               : %s\n", path);
    std::printf("File name               : %s\n", name);
    std::printf("--------------------- /QCF file header ---------------------\n");
    std::fflush(stdout);
}

void qcf_dump_header_bytes(const QcfFileHeader *header)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(header);
    std::printf("------------------ QCF header binary contents ------------------\n");
    for (uint32_t row = 0; row < QCF_HEADER_SIZE; row += 16) {
        char text[17];
        std::printf("0x%04X : ", unsigned(row));
        for (uint32_t i = 0; i < 16; ++i) {
            const uint8_t b = bytes[row + i];
            std::printf("%02X ", unsigned(b));
            // Control characters and bytes above 0x7F become dots so they cannot upset the text
            // column: 0x41 shows as A, 0x0A as a dot.
            text[i] = b < 0x20 || b > 0x7F ? '.' : char(b);
        }
        text[16] = '\0';
        std::printf("          %s\n\r", text);
    }
    std::printf("\n\r");
    std::printf("----------------- /QCF header binary contents ------------------\n");
    std::fflush(stdout);
}

// The output needs one byte more than the field, so that a completely full name still gets its
// terminator.
void qcf_name(const QcfFileHeader *header, char out[QCF_NAME_SIZE + 1])
{
    const size_t n = boundedLength(header->name, QCF_NAME_SIZE);
    std::memcpy(out, header->name, n);
    out[n] = '\0';
}

void qcf_path(const QcfFileHeader *header, char out[QCF_PATH_SIZE + 1])
{
    const size_t n = boundedLength(header->path, QCF_PATH_SIZE);
    std::memcpy(out, header->path, n);
    out[n] = '\0';
}

// The position is left unchanged. The result is -1 when the stream cannot tell, and 0 when it
// already stands at or past the end.
int64_t qcf_bytes_left(std::FILE *stream)
{
    const off_t here = ftello(stream);
    const off_t end = fileEnd(stream);
    if (here < 0 || end < 0)
        return -1;
    return end > here ? int64_t(end - here) : 0;
}

// A check to make before allocating imageLength bytes. Call it with the stream just after the
// header, because a stored image is measured against the bytes left from there.
bool qcf_image_length_plausible(const QcfFileHeader *header, std::FILE *stream)
{
    if (header->imageLength > QCF_MAX_IMAGE_LENGTH)
        return false;
    // A compressed image may be larger than the rest of the file, so only the fixed upper limit
    // applies to it.
    if (header->compression != 0)
        return true;
    const int64_t left = qcf_bytes_left(stream);
    return left >= 0 && int64_t(header->imageLength) <= left;
}
