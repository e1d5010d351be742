#pragma once
// Framing of the QXLINK protocol spoken with a kit's board controller over the probe's
// emulator channel: a 10-byte header (start byte, address, destination, type, payload length,
// checksum), then tag-length-value items. All numbers on the channel are little-endian.
// Procedural on purpose: plain records and free functions shared by the pages, the workers
// and the command line.

#include <cstddef>
#include <cstdint>

enum : int {
    QXLINK_HEADER_SIZE = 10,
    QXLINK_ITEM_HEADER_SIZE = 3,
    QXLINK_MAX_PAYLOAD = 0xFFFF,
    QXLINK_DISCARD_CHUNK = 100,
};

// A run of payload bytes; a long item goes as two segments, its item header and its data.
struct QxlinkSegment
{
    uint32_t count; // only the low 16 bits are used
    const void *data;
};

struct QxlinkRequest
{
    uint16_t address;
    uint16_t destination;
    uint16_t type;
    uint16_t segmentCount;
    const QxlinkSegment *segments;
};

// The message being received: filled from its header, counts down as payload is consumed.
struct QxlinkReader
{
    uint16_t address;
    uint16_t destination;
    uint16_t type;
    uint16_t remaining;
};

enum : uint8_t {
    QXLINK_KIND_BYTES = 0,
    QXLINK_KIND_U16 = 1,
    QXLINK_KIND_U32 = 2,
    QXLINK_KIND_MASK = 0x07,
    QXLINK_ITEM_OPTIONAL = 0x08,
    QXLINK_ITEM_TERMINATE = 0x10, // store a 0 byte after the data
    QXLINK_ITEM_KEEP = 0x20,      // the caller takes over a buffer the parser allocated
    QXLINK_ITEM_NO_READ = 0x40,   // only note the item; its data stays in the channel

    QXLINK_STATE_FOUND = 0x01,
    QXLINK_STATE_ALLOCATED = 0x02,
};

// One row of a reply table. Tables are constants that callers copy, then fill in destinations.
struct QxlinkItemDescriptor
{
    void *destination; // null: the parser allocates
    uint8_t tag;
    uint8_t kind;
    uint16_t capacity; // bytes, for byte strings
    uint16_t receivedLength;
    uint8_t state;
};

using QxlinkHandlerFunction = int (*)(QxlinkReader *reader);

// One row of a handler table for unsolicited messages; a row with a null handler ends it.
struct QxlinkHandler
{
    uint16_t type;
    QxlinkHandlerFunction handler;
};

uint16_t qxlink_get_u16(const uint8_t *p);
uint32_t qxlink_get_u32(const uint8_t *p);
void qxlink_set_u16(uint8_t *p, uint16_t value);
void qxlink_set_u32(uint8_t *p, uint32_t value);

// Writes the header; the payload length is the sum of the segments' counts, truncated to 16 bits.
void qxlink_build_header(uint8_t *header, const QxlinkRequest *request);
// 0 and the reader filled, or -1 for a zero start byte or a wrong checksum.
int qxlink_check_header(QxlinkReader *reader, const uint8_t *header);
// Writes the whole message in one channel write: 0, or -1.
int qxlink_send(const QxlinkRequest *request);
// Sends a u16 word as the first two payload bytes ahead of the segments: 0, or -1.
int qxlink_send_with_word(const QxlinkRequest *request, uint16_t word);

uint8_t *qxlink_put_item_header(uint8_t *p, uint8_t tag, uint16_t length);
uint8_t *qxlink_put_u16_item(uint8_t *p, uint8_t tag, uint16_t value);
uint8_t *qxlink_put_u32_item(uint8_t *p, uint8_t tag, uint32_t value);
uint8_t *qxlink_put_bytes_item(uint8_t *p, uint8_t tag, uint16_t length, const void *bytes);

int qxlink_read_header(QxlinkReader *reader);
// Reads up to count bytes of the payload: the number the channel gave, 0 when nothing is left.
int qxlink_read(QxlinkReader *reader, void *buffer, int count);
// Drops up to count payload bytes; stops early when the channel runs dry.
int qxlink_discard(QxlinkReader *reader, int count);
// Drops whatever is left of the message being read.
void qxlink_discard_rest(QxlinkReader *reader);
// 1 ACK, 0 NACK, -1 error. After 1 or 0 the reader's remaining bytes are the reply items.
int qxlink_wait_ack(uint16_t expectedType, QxlinkReader *reader);
// Number of items stored, or -1 (then the message is dropped and the table freed).
int qxlink_parse_items(QxlinkReader *reader, QxlinkItemDescriptor *table, int rows);
void qxlink_free_items(QxlinkItemDescriptor *table, int rows);

int qxlink_register_handlers(int destination, const QxlinkHandler *table);
int qxlink_dispatch();
