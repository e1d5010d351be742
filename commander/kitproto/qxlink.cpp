/*
 * Frames, sends, receives and parses the messages exchanged with a kit's board controller. A
 * request becomes a header and the bytes of its segments, written to the kit channel. A received
 * message is taken in stages: its header fills a QxlinkReader, then the payload is read through
 * qxlink_read, which counts the remaining bytes down. The channel is one stream, so a message has
 * to be consumed to its end before the next header is read; that is why the error paths drain what
 * is left. Acknowledgement checks, table-driven item parsing and handler dispatch are all built on
 * that reader.
 */
#include "commander/kitproto/qxlink.h"

#include "commander/jlink/probelibrary.h"
#include "commander/kitproto/kitchannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by destination, 0 or 1. Only the pointer is stored, so a registered table has to stay
// alive while messages are dispatched.
const QxlinkHandler *handlerTables[2] = {nullptr, nullptr};

void diagnostic(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Sums the first nine header bytes modulo 256; the tenth is left out because it holds the result.
// Start byte 1, type 0x0102, length 2 and zeros elsewhere give 1 + 2 + 1 + 2 = 6.
uint8_t headerChecksum(const uint8_t *header)
{
    unsigned sum = 0;
    for (int i = 0; i < QXLINK_HEADER_SIZE - 1; ++i)
        sum += header[i];
    return static_cast<uint8_t>(sum);
}

uint32_t segmentCount(const QxlinkSegment &segment) { return segment.count & 0xFFFF; }

// Adds up in 32 bits so the senders can see a total above 0xFFFF before it is cut to the 16-bit
// header field. Even 65535 segments of 65535 bytes do not overflow it.
uint32_t payloadLength(const QxlinkRequest *request)
{
    uint32_t total = 0;
    for (int i = 0; i < request->segmentCount; ++i)
        total += segmentCount(request->segments[i]);
    return total;
}

void writeHeader(uint8_t *header, const QxlinkRequest *request, uint16_t length)
{
    header[0] = 1;
    qxlink_set_u16(header + 1, request->address);
    qxlink_set_u16(header + 3, request->destination);
    qxlink_set_u16(header + 5, request->type);
    qxlink_set_u16(header + 7, length);
    // Comes last because the checksum covers every byte written above.
    header[9] = headerChecksum(header);
}

// Numbers need their exact size, since readValue takes a fixed 2 or 4 bytes and must end at the
// next item. With capacity 16 and a terminator, a caller's buffer accepts at most 15 bytes, while
// a buffer the parser allocates accepts 16 because it gets one byte extra.
bool sizeFits(const QxlinkItemDescriptor &row, uint16_t length)
{
    switch (row.kind & QXLINK_KIND_MASK) {
    case QXLINK_KIND_U16: return length == 2;
    case QXLINK_KIND_U32: return length == 4;
    case QXLINK_KIND_BYTES:
        // A caller's buffer must also hold the terminating 0 when one is asked for.
        if (row.destination && (row.kind & QXLINK_ITEM_TERMINATE))
            return length < row.capacity;
        return length <= row.capacity;
    default: return false;
    }
}

// Reads one item's value into its row; false when the channel gives less than the item holds.
bool readValue(QxlinkReader *reader, QxlinkItemDescriptor &row, uint16_t length)
{
    const bool terminate = (row.kind & QXLINK_ITEM_TERMINATE) != 0;
    if (!row.destination) {
        const size_t size = static_cast<size_t>(length) + (terminate ? 1 : 0);
        // At least one byte is asked for, because malloc(0) may return null and an empty item
        // would then look like a failed allocation.
        row.destination = std::malloc(std::max<size_t>(size, 1));
        if (!row.destination)
            return false;
        // Marked before the read, so that freeRows also releases the buffer when the read fails.
        row.state |= QXLINK_STATE_ALLOCATED;
    }
    switch (row.kind & QXLINK_KIND_MASK) {
    case QXLINK_KIND_U16: {
        uint8_t bytes[2];
        if (qxlink_read(reader, bytes, 2) != 2)
            return false;
        const uint16_t value = qxlink_get_u16(bytes);
        // Copied as bytes because the destination is an untyped pointer whose alignment is not
        // known here.
        std::memcpy(row.destination, &value, sizeof value);
        return true;
    }
    case QXLINK_KIND_U32: {
        uint8_t bytes[4];
        if (qxlink_read(reader, bytes, 4) != 4)
            return false;
        const uint32_t value = qxlink_get_u32(bytes);
        std::memcpy(row.destination, &value, sizeof value);
        return true;
    }
    default: {
        uint8_t *data = static_cast<uint8_t *>(row.destination);
        if (length > 0 && qxlink_read(reader, data, length) != length)
            return false;
        if (terminate)
            data[length] = 0;
        return true;
    }
    }
}

// Frees only buffers the parser allocated; a caller's own destination keeps its pointer. When
// freeKept is false a QXLINK_ITEM_KEEP buffer survives, but the row's pointer to it is cleared all
// the same. Clearing the state makes a second call do nothing.
void freeRows(QxlinkItemDescriptor *table, int rows, bool freeKept)
{
    for (int i = 0; i < rows; ++i) {
        QxlinkItemDescriptor &row = table[i];
        if (row.state & QXLINK_STATE_ALLOCATED) {
            if (freeKept || !(row.kind & QXLINK_ITEM_KEEP))
                std::free(row.destination);
            row.destination = nullptr;
        }
        row.state = 0;
        row.receivedLength = 0;
    }
}

} // namespace

uint16_t qxlink_get_u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t qxlink_get_u32(const uint8_t *p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the
    // sign bit of an int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void qxlink_set_u16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void qxlink_set_u32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void qxlink_build_header(uint8_t *header, const QxlinkRequest *request)
{
    writeHeader(header, request, static_cast<uint16_t>(payloadLength(request)));
}

int qxlink_check_header(QxlinkReader *reader, const uint8_t *header)
{
    // The reader is filled only once the header is accepted. Any start byte other than 0 passes,
    // although writeHeader itself writes 1.
    if (header[0] == 0 || header[9] != headerChecksum(header))
        return -1;
    reader->address = qxlink_get_u16(header + 1);
    reader->destination = qxlink_get_u16(header + 3);
    reader->type = qxlink_get_u16(header + 5);
    reader->remaining = qxlink_get_u16(header + 7);
    return 0;
}

int qxlink_send(const QxlinkRequest *request)
{
    const uint32_t length = payloadLength(request);
    // A longer payload cannot be described by the header; sending it would break the channel.
    if (length > QXLINK_MAX_PAYLOAD)
        return -1;
    // One buffer per message, sized to it: the whole message goes out in one write.
    uint8_t *buffer = static_cast<uint8_t *>(std::malloc(QXLINK_HEADER_SIZE + length));
    if (!buffer)
        return -1;
    qxlink_build_header(buffer, request);
    uint8_t *p = buffer + QXLINK_HEADER_SIZE;
    for (int i = 0; i < request->segmentCount; ++i) {
        const QxlinkSegment &segment = request->segments[i];
        const uint32_t count = segmentCount(segment);
        if (!segment.data || count == 0)
            continue;
        std::memcpy(p, segment.data, count);
        p += count;
    }
    const int total = static_cast<int>(p - buffer);
    const int written = kit_channel_write(jlink::KitChannel, buffer, total);
    std::free(buffer);
    // A short write counts as a failure, because the receiver would be left waiting for the rest
    // of the message.
    return written == total ? 0 : -1;
}

// Unlike qxlink_send it allocates nothing: the header and the word go out in one write, then each
// segment in a write of its own.
int qxlink_send_with_word(const QxlinkRequest *request, uint16_t word)
{
    // The word belongs to the payload, so the segments together may hold at most 65533 bytes.
    const uint32_t length = payloadLength(request) + 2;
    if (length > QXLINK_MAX_PAYLOAD)
        return -1;
    uint8_t first[QXLINK_HEADER_SIZE + 2];
    writeHeader(first, request, static_cast<uint16_t>(length));
    qxlink_set_u16(first + QXLINK_HEADER_SIZE, word);
    if (kit_channel_write(jlink::KitChannel, first, sizeof first) != int(sizeof first))
        return -1;
    for (int i = 0; i < request->segmentCount; ++i) {
        const QxlinkSegment &segment = request->segments[i];
        const int count = static_cast<int>(segmentCount(segment));
        if (!segment.data || count == 0)
            continue;
        if (kit_channel_write(jlink::KitChannel, segment.data, count) != count)
            return -1;
    }
    return 0;
}

// The put functions return the position just after what they wrote, so calls can be chained. The
// caller provides the room: 3 bytes for the header plus the value. A u16 item with tag 4 and value
// 0x0102 becomes 04 02 00 02 01.
uint8_t *qxlink_put_item_header(uint8_t *p, uint8_t tag, uint16_t length)
{
    p[0] = tag;
    qxlink_set_u16(p + 1, length);
    return p + QXLINK_ITEM_HEADER_SIZE;
}

uint8_t *qxlink_put_u16_item(uint8_t *p, uint8_t tag, uint16_t value)
{
    p = qxlink_put_item_header(p, tag, 2);
    qxlink_set_u16(p, value);
    return p + 2;
}

uint8_t *qxlink_put_u32_item(uint8_t *p, uint8_t tag, uint32_t value)
{
    p = qxlink_put_item_header(p, tag, 4);
    qxlink_set_u32(p, value);
    return p + 4;
}

uint8_t *qxlink_put_bytes_item(uint8_t *p, uint8_t tag, uint16_t length, const void *bytes)
{
    p = qxlink_put_item_header(p, tag, length);
    if (length > 0)
        std::memcpy(p, bytes, length);
    return p + length;
}

int qxlink_read_header(QxlinkReader *reader)
{
    uint8_t header[QXLINK_HEADER_SIZE];
    const int count = kit_channel_read(jlink::KitChannel, header, QXLINK_HEADER_SIZE);
    // Silence is reported by the result alone; the texts below are for bytes that arrived but do
    // not form a header.
    if (count <= 0)
        return -1;
    if (count != QXLINK_HEADER_SIZE) {
        diagnostic("Partial data received, out of sync problem?\nTry resetting target\n");
        return -1;
    }
    if (qxlink_check_header(reader, header) != 0) {
        diagnostic("Invalid header received, out of sync problem?\nTry resetting target\n");
        return -1;
    }
    return 0;
}

int qxlink_read(QxlinkReader *reader, void *buffer, int count)
{
    // Clipping to the remaining count keeps a read from running into the next message: with 5
    // bytes left, a request for 100 reads 5.
    const int wanted = std::min<int>(std::max(count, 0), reader->remaining);
    if (wanted == 0)
        return 0;
    const int got = kit_channel_read(jlink::KitChannel, buffer, wanted);
    // The count follows what was really consumed, so the rest can still be drained.
    if (got > 0)
        reader->remaining = static_cast<uint16_t>(reader->remaining - std::min(got, wanted));
    return got;
}

// Works through a small stack buffer, so 250 bytes go as 100, 100 and 50. The target is fixed
// before the loop because each read lowers the reader's remaining count.
int qxlink_discard(QxlinkReader *reader, int count)
{
    const int wanted = std::min<int>(std::max(count, 0), reader->remaining);
    uint8_t scratch[QXLINK_DISCARD_CHUNK];
    int dropped = 0;
    while (dropped < wanted) {
        const int chunk = std::min<int>(QXLINK_DISCARD_CHUNK, wanted - dropped);
        const int got = qxlink_read(reader, scratch, chunk);
        if (got > 0)
            dropped += got;
        // A short or failed read ends the loop, which would otherwise spin on a channel that gives
        // nothing.
        if (got < chunk)
            break;
    }
    return dropped;
}

void qxlink_discard_rest(QxlinkReader *reader) { qxlink_discard(reader, reader->remaining); }

int qxlink_wait_ack(uint16_t expectedType, QxlinkReader *reader)
{
    if (qxlink_read_header(reader) != 0)
        return -1;
    // Type 0x0001 is the ACK and 0x0002 the NACK. Both begin their payload with the type of the
    // request they answer.
    if (reader->type != 0x0001 && reader->type != 0x0002) {
        std::printf("QXLINK: Received 0x%04x, expected ACK/NACK\n", reader->type);
        std::fflush(stdout);
        // Dropping the payload keeps it from being taken for the header of the next reply.
        qxlink_discard_rest(reader);
        return -1;
    }
    uint8_t acknowledged[2];
    if (qxlink_read(reader, acknowledged, 2) != 2) {
        diagnostic("QXLINK: Missing type payload in ACK/NACK\n");
        qxlink_discard_rest(reader);
        return -1;
    }
    const uint16_t type = qxlink_get_u16(acknowledged);
    if (type != expectedType) {
        std::printf("QXLINK: ACK/NACK on wrong msg. Got 0x%04x, got 0x%04x\n", type, expectedType);
        std::fflush(stdout);
        qxlink_discard_rest(reader);
        return -1;
    }
    return reader->type == 0x0001 ? 1 : 0;
}

// Walks the payload item by item and stores each one in the row with the same tag. Unknown tags
// are skipped; a repeated tag, a size that does not fit, a short read or an absent required item
// fails the whole reply.
int qxlink_parse_items(QxlinkReader *reader, QxlinkItemDescriptor *table, int rows)
{
    // Without a usable table each item is dropped, and the result is 0.
    if (rows < 0 || (rows > 0 && !table))
        rows = 0;
    for (int i = 0; i < rows; ++i) {
        // Stale bits would make a first item look repeated, or make freeRows release a buffer the
        // parser did not allocate.
        table[i].state = 0;
        table[i].receivedLength = 0;
    }
    int found = 0;
    bool failed = false;
    while (reader->remaining > 0 && !failed) {
        uint8_t itemHeader[QXLINK_ITEM_HEADER_SIZE];
        if (qxlink_read(reader, itemHeader, QXLINK_ITEM_HEADER_SIZE) != QXLINK_ITEM_HEADER_SIZE) {
            failed = true;
            break;
        }
        const uint8_t tag = itemHeader[0];
        const uint16_t length = qxlink_get_u16(itemHeader + 1);
        // Checked before any buffer is allocated or read, so an item cannot claim more than its
        // message holds.
        if (length > reader->remaining) {
            failed = true;
            break;
        }
        QxlinkItemDescriptor *row = nullptr;
        for (int i = 0; i < rows && !row; ++i) {
            if (table[i].tag == tag)
                row = &table[i];
        }
        if (!row) {
            // An item this reply does not use is read and dropped.
            if (length > 0 && qxlink_discard(reader, length) != length)
                failed = true;
            continue;
        }
        // A second item with the same tag would overwrite the value already stored.
        if ((row->state & QXLINK_STATE_FOUND) || !sizeFits(*row, length)) {
            failed = true;
            break;
        }
        row->receivedLength = length;
        // The data is left for the caller to take with qxlink_read, receivedLength bytes long.
        // Parsing stops here, so required items have to arrive ahead of this one.
        if (row->kind & QXLINK_ITEM_NO_READ) {
            row->state |= QXLINK_STATE_FOUND;
            ++found;
            break;
        }
        if (!readValue(reader, *row, length)) {
            failed = true;
            break;
        }
        row->state |= QXLINK_STATE_FOUND;
        ++found;
    }
    // Reached with all items read or at a no-read item; each row not marked optional must have
    // been found by now.
    for (int i = 0; i < rows && !failed; ++i) {
        if (!(table[i].state & QXLINK_STATE_FOUND) && !(table[i].kind & QXLINK_ITEM_OPTIONAL))
            failed = true;
    }
    if (!failed)
        return found;
    qxlink_discard_rest(reader);
    // The caller never saw these buffers, so kept ones are freed as well.
    freeRows(table, rows, true);
    return -1;
}

// Kept buffers are not freed but their pointers are cleared, so copy them out of the table before
// calling this.
void qxlink_free_items(QxlinkItemDescriptor *table, int rows) { freeRows(table, rows, false); }

int qxlink_register_handlers(int destination, const QxlinkHandler *table)
{
    if (destination < 0 || destination > 1)
        return -1;
    handlerTables[destination] = table;
    return 0;
}

// Returns the handler's own result, 0 for a message nobody handles, and -1 when no valid header
// came.
int qxlink_dispatch()
{
    QxlinkReader reader{};
    if (qxlink_read_header(&reader) != 0)
        return -1;
    const QxlinkHandler *table = reader.destination <= 1 ? handlerTables[reader.destination] : nullptr;
    if (!table)
        diagnostic("QXLINK: Destination not defined\n");
    for (const QxlinkHandler *row = table; row && row->handler; ++row) {
        if (row->type == reader.type) {
            const int result = row->handler(&reader);
            // A handler may leave payload unread; whatever remains is dropped before the next
            // message.
            qxlink_discard_rest(&reader);
            return result;
        }
    }
    std::printf("QXLINK: Discarding message: Type 0x%04x, dest %u\n", reader.type, unsigned(reader.destination));
    std::fflush(stdout);
    qxlink_discard_rest(&reader);
    return 0;
}
