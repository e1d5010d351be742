/*
 * Turns each kit command into one QXLINK request and its reply: files, folders, board information,
 * debug access and boot. A command typically collects items in a RequestBuilder, sends them, waits
 * for the acknowledgement of the same type and parses the reply items through a small table.
 * Larger operations, such as writing a buffer, listing a folder or removing a tree, repeat these
 * single exchanges. Requests share one channel, so each reply has to be taken off before the next
 * request; the commands that only send leave that to a later call. Two functions at the end work
 * on the probe's configuration memory instead.
 */
#include "commander/kitproto/qxlink_commands.h"

#include "commander/kitproto/kitchannel.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A null path is refused here too, so callers need no check of their own. The limit does not count
// the terminating 0.
bool pathFits(const char *path) { return path && std::strlen(path) <= QXLINK_MAX_PATH; }

// Collects the segments of one request; items are written into a small owned scratch area,
// long texts and data are referenced in place.
class RequestBuilder
{
public:
    RequestBuilder(uint16_t address, uint16_t destination, uint16_t type)
    {
        m_request.address = address;
        m_request.destination = destination;
        m_request.type = type;
        m_request.segmentCount = 0;
        // The request points into this same object, so a builder is used where it was made and not
        // copied.
        m_request.segments = m_segments;
    }

    void addU16(uint8_t tag, uint16_t value)
    {
        uint8_t *start = m_scratch + m_used;
        m_used += static_cast<int>(qxlink_put_u16_item(start, tag, value) - start);
        // Three bytes of item header and two of value; the u32 item below takes 3 + 4 = 7 and the
        // single byte 3 + 1 = 4.
        add(start, 5);
    }

    void addU32(uint8_t tag, uint32_t value)
    {
        uint8_t *start = m_scratch + m_used;
        m_used += static_cast<int>(qxlink_put_u32_item(start, tag, value) - start);
        add(start, 7);
    }

    void addByte(uint8_t tag, uint8_t value)
    {
        uint8_t *start = m_scratch + m_used;
        m_used += static_cast<int>(qxlink_put_bytes_item(start, tag, 1, &value) - start);
        add(start, 4);
    }

    // Item header here, data in place.
    void addBytes(uint8_t tag, const void *data, uint16_t length)
    {
        uint8_t *start = m_scratch + m_used;
        m_used += static_cast<int>(qxlink_put_item_header(start, tag, length) - start);
        add(start, QXLINK_ITEM_HEADER_SIZE);
        // The data is only referenced, so it has to stay valid until send(). An empty item
        // consists of its header alone.
        if (length > 0)
            add(data, length);
    }

    // The terminating 0 is not sent. The length is cut to 16 bits, so callers check a path with
    // pathFits first.
    void addText(uint8_t tag, const char *text) { addBytes(tag, text, static_cast<uint16_t>(std::strlen(text))); }

    int send() const { return qxlink_send(&m_request); }

private:
    void add(const void *data, uint32_t count) { m_segments[m_request.segmentCount++] = QxlinkSegment{count, data}; }

    QxlinkRequest m_request;
    // Neither array is checked for room when items are added. The largest request built here, a
    // file write, takes 6 of the 12 segments and 4 + 7 + 3 + 3 = 17 of the 64 scratch bytes; check
    // both when adding items.
    QxlinkSegment m_segments[12];
    uint8_t m_scratch[64];
    int m_used = 0;
};

// A request without items is a header with payload length 0.
int sendEmpty(uint16_t address, uint16_t destination, uint16_t type)
{
    return RequestBuilder(address, destination, type).send();
}

// Waits for the acknowledgement of a request: true for an ACK, with the reader at its items; a NACK's
// items are taken off the channel so the next request is answered in step.
bool acknowledged(uint16_t type, QxlinkReader *reader)
{
    // An error needs no draining here, because qxlink_wait_ack has already dropped what was left
    // of a message it rejects.
    const int ack = qxlink_wait_ack(type, reader);
    if (ack == 0)
        qxlink_discard_rest(reader);
    return ack == 1;
}

// Waits for the acknowledgement and drops any items it carries: 1 ACK, 0 NACK, -1 error.
int ackAndDrain(uint16_t type)
{
    QxlinkReader reader{};
    const int ack = qxlink_wait_ack(type, &reader);
    if (ack >= 0)
        qxlink_discard_rest(&reader);
    return ack;
}

// Sends a request with one path item and answers 0 for an ACK, -1 otherwise.
int pathCommand(uint16_t address, uint16_t destination, uint16_t type, const char *path)
{
    if (!pathFits(path))
        return -1;
    RequestBuilder request(address, destination, type);
    request.addText(0, path);
    if (request.send() != 0)
        return -1;
    return ackAndDrain(type) == 1 ? 0 : -1;
}

// 0 ACK, 1 NACK or no valid answer, -1 not sent.
int wordCommand(uint16_t address, uint16_t destination, uint16_t type, uint16_t value)
{
    RequestBuilder request(address, destination, type);
    request.addU16(0, value);
    if (request.send() != 0)
        return -1;
    return ackAndDrain(type) == 1 ? 0 : 1;
}

// Parses one required u32 reply item into value: true when it came.
bool parseU32Item(QxlinkReader *reader, uint8_t tag, uint32_t *value)
{
    // The row points straight at the caller's variable, so nothing is allocated and the table
    // needs no freeing.
    QxlinkItemDescriptor table[] = {{value, tag, QXLINK_KIND_U32, 4, 0, 0}};
    return qxlink_parse_items(reader, table, 1) >= 0;
}

// Leaves out "." and "..", which would lead qxlink_remove_tree back into the same folder or up to
// its parent.
bool isNamedFolder(const QxlinkDirEntry *entry)
{
    return entry->name && (entry->attribute & QXLINK_ATTR_FOLDER) && std::strcmp(entry->name, ".") != 0 &&
           std::strcmp(entry->name, "..") != 0;
}

char *copyText(const char *text)
{
    const size_t length = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

// Returns once the request is sent and does not wait for a reply.
int qxlink_kit_reset(uint16_t address, uint16_t destination)
{
    return sendEmpty(address, destination, QXLINK_KIT_RESET);
}

// The acknowledgement itself is the answer: an ACK means the boot monitor, a NACK the application.
// Failing to send and getting no valid answer have results of their own.
int qxlink_get_mode(uint16_t address, uint16_t destination)
{
    if (sendEmpty(address, destination, QXLINK_GET_MODE) != 0)
        return QXLINK_MODE_NOT_SENT;
    switch (ackAndDrain(QXLINK_GET_MODE)) {
    case 1: return QXLINK_MODE_BOOT_MONITOR;
    case 0: return QXLINK_MODE_APPLICATION;
    default: return QXLINK_MODE_NO_ANSWER;
    }
}

// Result 0 is an ACK, 1 no valid answer, 2 a NACK and -1 a request that was not sent.
int qxlink_ping(uint16_t address, uint16_t destination)
{
    if (sendEmpty(address, destination, QXLINK_PING) != 0)
        return -1;
    switch (ackAndDrain(QXLINK_PING)) {
    case 1: return 0;
    case 0: return 2;
    default: return 1;
    }
}

// Waits before each ping, so even a kit that is ready costs one step. Any ping result other than 0
// counts as not ready yet, and 6 is returned when the tries run out.
int qxlink_wait_for_kit(uint16_t address, uint16_t destination)
{
    for (int attempt = 0; attempt < QXLINK_WAIT_TRIES; ++attempt) {
        kit_wait_ms(QXLINK_WAIT_STEP_MS);
        if (qxlink_ping(address, destination) == 0)
            return 0;
    }
    return 6;
}

// Only sends. The acknowledgement stays on the channel, and qxlink_boot_result has to collect it
// before another request is made.
int qxlink_boot(uint16_t address, uint16_t destination, const char *path)
{
    if (!pathFits(path))
        return -1;
    RequestBuilder request(address, destination, QXLINK_BOOT);
    request.addText(0, path);
    return request.send() == 0 ? 0 : -1;
}

// Takes the reply to an earlier qxlink_boot. The address and destination are not compared; the
// reply is matched by its message type alone.
int qxlink_boot_result(uint16_t address, uint16_t destination)
{
    (void)address;
    (void)destination;
    QxlinkReader reader{};
    if (!acknowledged(QXLINK_BOOT, &reader)) {
        return -1;
    }
    uint32_t result = 0;
    if (!parseU32Item(&reader, 1, &result))
        return -1;
    return static_cast<int>(result);
}

// Sends flag, offset, path and data as items 0 to 3 and returns the byte count from reply item 4.
// That count may be smaller than length, which is not treated as an error here, so callers have to
// compare the two.
int qxlink_write_file(uint16_t address, uint16_t destination, const char *path, bool firstChunk, uint32_t offset,
                      const void *data, uint16_t length)
{
    if (!pathFits(path) || (length > 0 && !data))
        return -1;
    RequestBuilder request(address, destination, QXLINK_FILE_WRITE);
    request.addByte(0, firstChunk ? QXLINK_FIRST_CHUNK : 0);
    request.addU32(1, offset);
    request.addText(2, path);
    request.addBytes(3, data, length);
    if (request.send() != 0)
        return -1;
    QxlinkReader reader{};
    if (!acknowledged(QXLINK_FILE_WRITE, &reader)) {
        return -1;
    }
    uint32_t written = 0;
    if (!parseU32Item(&reader, 4, &written))
        return -1;
    // A kit cannot have written more than it was sent.
    if (written > length)
        return -1;
    return static_cast<int>(written);
}

// Splits the data into chunks that leave QXLINK_CHUNK_MARGIN bytes of each message for the other
// items. With a chunk of 1000, 2500 bytes go out at offsets 0, 1000 and 2000, the last one 500
// long. The result is the number of bytes the kit accepted.
int qxlink_write_buffer(uint16_t address, uint16_t destination, const void *data, uint32_t length, const char *path,
                        uint16_t maxMessageSize)
{
    const uint16_t chunk = static_cast<uint16_t>(maxMessageSize - QXLINK_CHUNK_MARGIN);
    // The subtraction above wraps round when maxMessageSize is below the margin, so the size
    // itself is tested as well. The INT_MAX limit lets the total fit the int result.
    if (chunk == 0 || maxMessageSize <= QXLINK_CHUNK_MARGIN || length > uint32_t(INT_MAX) || (length > 0 && !data))
        return -1;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    uint32_t offset = 0;
    uint32_t remaining = length;
    bool first = true;
    // The body runs before the end test, so a length of 0 still sends one empty first chunk.
    for (;;) {
        const uint16_t n = static_cast<uint16_t>(remaining < chunk ? remaining : chunk);
        const int written = qxlink_write_file(address, destination, path, first, offset, bytes + offset, n);
        if (written < 0)
            return -1;
        offset += static_cast<uint32_t>(written);
        first = false;
        // A short write ends the transfer without an error, and the caller sees it as a result
        // below length. When remaining equals n, this was the last chunk.
        if (written != n || remaining == n)
            break;
        remaining -= n;
    }
    return static_cast<int>(offset);
}

// Sends the host file piece by piece and finishes with an empty write at the final offset. For an
// empty file that closing write is also the first chunk. Unlike qxlink_write_buffer, a short write
// is a failure here.
int qxlink_write_host_file(uint16_t address, uint16_t destination, const char *hostFile, const char *kitPath)
{
    std::FILE *file = hostFile ? std::fopen(hostFile, "rb") : nullptr;
    if (!file) {
        std::printf("Unable to open '%s'\n", hostFile ? hostFile : "");
        std::fflush(stdout);
        return -1;
    }
    uint8_t piece[QXLINK_HOST_FILE_PIECE];
    uint32_t sent = 0;
    bool first = true;
    int result = 0;
    for (;;) {
        const size_t got = std::fread(piece, 1, sizeof piece, file);
        if (got == 0) {
            // A read of nothing means either an error or the end of the file; only the end sends
            // the closing empty write.
            if (std::ferror(file))
                result = -1;
            else if (qxlink_write_file(address, destination, kitPath, first, sent, piece, 0) != 0)
                result = -1;
            break;
        }
        const int written =
            qxlink_write_file(address, destination, kitPath, first, sent, piece, static_cast<uint16_t>(got));
        if (written != static_cast<int>(got)) {
            result = -1;
            break;
        }
        sent += static_cast<uint32_t>(got);
        first = false;
    }
    std::fclose(file);
    return result;
}

int qxlink_delete_file(uint16_t address, uint16_t destination, const char *path)
{
    return pathCommand(address, destination, QXLINK_FILE_DELETE, path);
}

int qxlink_mkdir(uint16_t address, uint16_t destination, const char *path)
{
    return pathCommand(address, destination, QXLINK_MKDIR, path);
}

int qxlink_rmdir(uint16_t address, uint16_t destination, const char *path)
{
    return pathCommand(address, destination, QXLINK_RMDIR, path);
}

// The attribute pointer may be null when the caller only wants to know whether the path exists.
int qxlink_stat(uint16_t address, uint16_t destination, const char *path, uint8_t *attribute)
{
    if (!pathFits(path))
        return -1;
    RequestBuilder request(address, destination, QXLINK_FILE_STAT);
    request.addText(0, path);
    if (request.send() != 0)
        return -1;
    QxlinkReader reader{};
    if (!acknowledged(QXLINK_FILE_STAT, &reader)) {
        return -1;
    }
    uint8_t value = 0;
    QxlinkItemDescriptor table[] = {{&value, 1, QXLINK_KIND_BYTES, 1, 0, 0}};
    // The size check in the parser also lets an empty byte string through, so the length is tested
    // here.
    if (qxlink_parse_items(&reader, table, 1) < 0 || table[0].receivedLength != 1)
        return -1;
    if (attribute)
        *attribute = value;
    return 0;
}

// Asks for one entry per request, counting the index up, until an ACK arrives without items. Null
// means failure; an empty folder gives a single node without a name. The caller releases the list
// with qxlink_free_dir.
QxlinkDirEntry *qxlink_list_dir(uint16_t address, uint16_t destination, const char *path)
{
    if (!pathFits(path))
        return nullptr;
    QxlinkDirEntry *head = nullptr;
    QxlinkDirEntry *current = nullptr;
    // The entry index is 16 bits wide, which bounds a listing.
    for (uint32_t index = 0; index < QXLINK_MAX_DIR_ENTRIES; ++index) {
        RequestBuilder request(address, destination, QXLINK_DIR_LIST);
        request.addText(0, path);
        request.addU16(4, static_cast<uint16_t>(index));
        QxlinkReader reader{};
        if (request.send() != 0 || !acknowledged(QXLINK_DIR_LIST, &reader)) {
            qxlink_discard_rest(&reader);
            break;
        }
        // The first node is made on the first ACK, before the end of the list is tested, so an
        // empty folder still returns a list.
        if (!head) {
            head = static_cast<QxlinkDirEntry *>(std::calloc(1, sizeof(QxlinkDirEntry)));
            if (!head) {
                qxlink_discard_rest(&reader);
                break;
            }
            current = head;
        }
        if (reader.remaining == 0)
            return head;
        // A new node is added only when the current one is filled, so the first entry goes into
        // the head and no empty node trails the list.
        if (current->name) {
            QxlinkDirEntry *node = static_cast<QxlinkDirEntry *>(std::calloc(1, sizeof(QxlinkDirEntry)));
            if (!node) {
                qxlink_discard_rest(&reader);
                break;
            }
            current->next = node;
            current = node;
        }
        // Attribute and size are written straight into the node. The name has no destination, so
        // the parser allocates it with room for the terminating 0.
        QxlinkItemDescriptor table[] = {
            {&current->attribute, 1, QXLINK_KIND_BYTES, 1, 0, 0},
            {&current->size, 2, QXLINK_KIND_U32, 4, 0, 0},
            {nullptr, 3, QXLINK_KIND_BYTES | QXLINK_ITEM_TERMINATE | QXLINK_ITEM_KEEP, QXLINK_MAX_NAME, 0, 0},
        };
        if (qxlink_parse_items(&reader, table, 3) < 0)
            break;
        // Taken before the table is freed: that call leaves the kept buffer alone but clears the
        // pointer to it.
        current->name = static_cast<char *>(table[2].destination);
        qxlink_free_items(table, 3);
    }
    // Reached after a failure or when the index range is used up; a partial listing is released
    // rather than returned.
    qxlink_free_dir(head);
    return nullptr;
}

void qxlink_free_dir(QxlinkDirEntry *list)
{
    while (list) {
        // Read first, because the node is gone after the free.
        QxlinkDirEntry *next = list->next;
        std::free(list->name);
        std::free(list);
        list = next;
    }
}

void qxlink_print_dir(const QxlinkDirEntry *list)
{
    for (; list; list = list->next) {
        // Skips the nameless node that stands for an empty folder.
        if (!list->name)
            continue;
        if (list->attribute & QXLINK_ATTR_FOLDER)
            std::printf("%-8s  %s\n", "<DIR>", list->name);
        else
            std::printf("%8u  %s\n", unsigned(list->size), list->name);
    }
    std::fflush(stdout);
}

// Asks for the board record and stores its items where the caller's destinations point. For a null
// destination the parser allocates a buffer, which is released again before returning.
int qxlink_board_info(uint16_t address, uint16_t destination, const QxlinkBoardInfoDestinations *items)
{
    if (!items || sendEmpty(address, destination, QXLINK_BOARD_INFO) != 0)
        return -1;
    QxlinkReader reader{};
    if (!acknowledged(QXLINK_BOARD_INFO, &reader)) {
        std::puts("No reply.");
        std::fflush(stdout);
        return -1;
    }
    QxlinkItemDescriptor table[QXLINK_BOARD_INFO_ITEMS];
    for (int i = 0; i < 11; ++i) {
        // The tag equals the row index. Words 0 to 5 are required; words 6 to 10 and the serial
        // number in row 11 may be absent.
        const uint8_t optional = i >= 6 ? QXLINK_ITEM_OPTIONAL : 0;
        table[i] = {
            items->words[i], static_cast<uint8_t>(i), static_cast<uint8_t>(QXLINK_KIND_U16 | optional), 2, 0, 0};
    }
    table[11] = {items->serialNumber, 11, QXLINK_KIND_U32 | QXLINK_ITEM_OPTIONAL, 4, 0, 0};
    if (qxlink_parse_items(&reader, table, QXLINK_BOARD_INFO_ITEMS) < 0)
        return -1;
    // Noted before qxlink_free_items, which clears the state bits.
    const bool variantMissing = !(table[9].state & QXLINK_STATE_FOUND);
    qxlink_free_items(table, QXLINK_BOARD_INFO_ITEMS);
    // An absent word 9 is reported as 0xFFFF; the caller's variables for other absent items keep
    // their earlier values.
    if (variantMissing && items->words[9])
        *items->words[9] = 0xFFFF;
    return 0;
}

int qxlink_debug_unlock(uint16_t address, uint16_t destination)
{
    if (sendEmpty(address, destination, QXLINK_DEBUG_UNLOCK) != 0)
        return -1;
    // Only the kit's acknowledgement counts: a refusal, or no reply within the kit wait, is a failure. The
    // reply is taken off the channel so the next request is answered in step.
    return qxlink_debug_unlock_ack(address, destination) == 1 ? 0 : -1;
}

// Returns the raw outcome, 1 for ACK, 0 for NACK and -1 for an error, which qxlink_debug_unlock
// folds into 0 or -1.
int qxlink_debug_unlock_ack(uint16_t address, uint16_t destination)
{
    (void)address;
    (void)destination;
    return ackAndDrain(QXLINK_DEBUG_UNLOCK);
}

int qxlink_set_debug_mode(uint16_t address, uint16_t destination, uint16_t mode)
{
    return wordCommand(address, destination, QXLINK_SET_DEBUG_MODE, mode);
}

// Result 1 is a request not sent, 2 a NACK or no valid acknowledgement, and -1 an ACK without a
// usable item. The value is cleared first and set only on success, so it reads 0 after any
// failure.
int qxlink_query_word(uint16_t address, uint16_t destination, uint32_t *value)
{
    uint32_t word = 0;
    if (value)
        *value = 0;
    if (sendEmpty(address, destination, QXLINK_QUERY_WORD) != 0)
        return 1;
    QxlinkReader reader{};
    if (!acknowledged(QXLINK_QUERY_WORD, &reader)) {
        return 2;
    }
    if (!parseU32Item(&reader, 0, &word))
        return -1;
    if (value)
        *value = word;
    return 0;
}

int qxlink_set_word(uint16_t address, uint16_t destination, uint16_t value)
{
    return wordCommand(address, destination, QXLINK_SET_WORD, value);
}

// Puts a backslash between the parts unless the folder is empty or already ends in one: "a" and
// "b" give "a\b", an empty folder gives just "b". The caller frees the result; null means a null
// argument or no memory.
char *qxlink_join_path(const char *folder, const char *name)
{
    if (!folder || !name)
        return nullptr;
    const size_t folderLength = std::strlen(folder);
    const size_t nameLength = std::strlen(name);
    const bool separator = folderLength > 0 && folder[folderLength - 1] != '\\';
    char *joined = static_cast<char *>(std::malloc(folderLength + (separator ? 1 : 0) + nameLength + 1));
    if (!joined)
        return nullptr;
    char *p = joined;
    std::memcpy(p, folder, folderLength);
    p += folderLength;
    if (separator)
        *p++ = '\\';
    // One byte more than the name, to bring its terminating 0 along.
    std::memcpy(p, name, nameLength + 1);
    return joined;
}

// Creates each missing folder along the path: for "a\b\c" it looks at "a", then "a\b", then
// "a\b\c". Parents have to come first, and a part that exists but is not a folder stops it.
int qxlink_mkdir_path(uint16_t address, uint16_t destination, const char *path)
{
    if (!pathFits(path) || path[0] == '\0')
        return -1;
    char prefix[QXLINK_MAX_PATH + 1];
    const size_t length = std::strlen(path);
    // Runs up to and including the terminating 0, which closes the last part just as a backslash
    // closes the others.
    for (size_t i = 0; i <= length; ++i) {
        if (path[i] != '\\' && path[i] != '\0')
            continue;
        // A leading backslash has no name before it, so there is no prefix to create.
        if (i == 0)
            continue;
        std::memcpy(prefix, path, i);
        prefix[i] = '\0';
        uint8_t attribute = 0;
        if (qxlink_stat(address, destination, prefix, &attribute) == 0) {
            if (!(attribute & QXLINK_ATTR_FOLDER))
                return -1;
        } else if (qxlink_mkdir(address, destination, prefix) != 0) {
            return -1;
        }
    }
    return 0;
}

// Empties and removes a folder without recursion. Each pass walks from the top into the first
// subfolder, deleting files on the way, removes the folder that has no subfolder left and starts
// again at the top. For t\a\b the passes remove b, a and t, using 3 + 2 + 1 = 6 listings.
int qxlink_remove_tree(uint16_t address, uint16_t destination, const char *path)
{
    if (!pathFits(path))
        return -1;
    const bool root = std::strcmp(path, "\\") == 0;
    // The root becomes an empty path, so names joined to it get no leading backslash. It is
    // emptied but not removed itself.
    const char *top = root ? "" : path;
    if (!root) {
        uint8_t attribute = 0;
        if (qxlink_stat(address, destination, top, &attribute) != 0 || !(attribute & QXLINK_ATTR_FOLDER))
            return -1;
    }
    // A kit that keeps answering with entries it does not remove must not hold us forever.
    int listings = 0;
    for (;;) {
        char *current = copyText(top);
        if (!current)
            return -1;
        for (;;) {
            // Counts over the whole call, not per pass, so deep trees use the allowance up faster
            // than flat ones.
            if (++listings > QXLINK_MAX_TREE_LISTINGS) {
                std::free(current);
                return -1;
            }
            QxlinkDirEntry *list = qxlink_list_dir(address, destination, current);
            if (!list) {
                std::free(current);
                return -1;
            }
            bool failed = false;
            for (const QxlinkDirEntry *entry = list; entry && !failed; entry = entry->next) {
                if (!entry->name || (entry->attribute & QXLINK_ATTR_FOLDER))
                    continue;
                char *file = qxlink_join_path(current, entry->name);
                failed = !file || qxlink_delete_file(address, destination, file) != 0;
                std::free(file);
            }
            const QxlinkDirEntry *folder = list;
            while (folder && !isNamedFolder(folder))
                folder = folder->next;
            // Joined before the list is freed, because the folder entry and its name belong to
            // that list.
            char *next = (!failed && folder) ? qxlink_join_path(current, folder->name) : nullptr;
            qxlink_free_dir(list);
            // A folder without a joined path means the memory ran out; going on would take the
            // current folder for one without subfolders.
            if (failed || (folder && !next)) {
                std::free(next);
                std::free(current);
                return -1;
            }
            // No subfolder is left and the files are deleted, so the current folder is ready to be
            // removed.
            if (!next)
                break;
            std::free(current);
            current = next;
        }
        // Compared while current is still allocated; it tells whether this pass removed the top
        // folder and the work is finished.
        const bool atTop = std::strcmp(current, top) == 0;
        const int removed = current[0] != '\0' ? qxlink_rmdir(address, destination, current) : 0;
        std::free(current);
        if (removed != 0)
            return -1;
        if (atTop)
            return 0;
    }
}

// Stores the mode in two bytes: 0 to 3 go into the first with the second 0, and 4 becomes 0 and 1.
int kit_write_address_mode(int value)
{
    if (value < 0 || value > 4)
        return -1;
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 3), static_cast<uint8_t>((value >> 2) & 1)};
    return kit_config_write(bytes, 0, 2);
}

// Reverses kit_write_address_mode, reading 0xFF in either byte as 0. So FF FF gives 0, 02 00 gives
// 2, and 00 01 or 00 02 gives 4. Other pairs, such as 01 01, give -1, as does a failed read.
int kit_read_address_mode()
{
    uint8_t bytes[2] = {0, 0};
    if (kit_config_read(bytes, 0, 2) != 0)
        return -1;
    const int address = bytes[0] == 0xFF ? 0 : bytes[0];
    if (bytes[1] == 0 || bytes[1] == 0xFF)
        return address <= 3 ? address : -1;
    return (address == 0 && (bytes[1] == 1 || bytes[1] == 2)) ? 4 : -1;
}
