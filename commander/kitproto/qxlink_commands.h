#pragma once
// The QXLINK messages the commander sends to a kit's board controller, the file-system helpers
// built on them, and the kit probe's addressing mode in its configuration memory.
// Every message function takes the header's address and destination words first.

#include "commander/kitproto/qxlink.h"

enum : uint16_t {
    QXLINK_ACK = 0x0001,
    QXLINK_NACK = 0x0002,
    QXLINK_KIT_RESET = 0x0010,
    QXLINK_GET_MODE = 0x0011,
    QXLINK_PING = 0x0012,
    QXLINK_BOOT = 0x0013,
    QXLINK_FILE_WRITE = 0x0100,
    QXLINK_FILE_DELETE = 0x0101,
    QXLINK_MKDIR = 0x0102,
    QXLINK_DIR_LIST = 0x0103,
    QXLINK_RMDIR = 0x0104,
    QXLINK_FILE_STAT = 0x0105,
    QXLINK_BOARD_INFO = 0x0107,
    QXLINK_DEBUG_UNLOCK = 0x0301,
    QXLINK_SET_DEBUG_MODE = 0x0303,
    QXLINK_QUERY_WORD = 0x0304,
    QXLINK_SET_WORD = 0x0305,
};

enum : int {
    QXLINK_MAX_PATH = 512,
    QXLINK_MAX_NAME = 512,
    QXLINK_FIRST_CHUNK = 0xDE,
    QXLINK_HOST_FILE_PIECE = 400,
    QXLINK_MIN_MESSAGE_SIZE = 500,
    QXLINK_CHUNK_MARGIN = 50,
    QXLINK_WAIT_TRIES = 300,
    QXLINK_WAIT_STEP_MS = 100,
    // Answers of qxlink_get_mode.
    QXLINK_MODE_NO_ANSWER = 1,
    QXLINK_MODE_BOOT_MONITOR = 3,
    QXLINK_MODE_APPLICATION = 4,
    QXLINK_MODE_NOT_SENT = 5,
    // Upper bounds of the loops over kit answers.
    QXLINK_MAX_DIR_ENTRIES = 0x10000,
    QXLINK_MAX_TREE_LISTINGS = 10000,
};

enum : uint8_t { QXLINK_ATTR_FOLDER = 0x10 };

enum : int { QXLINK_BOARD_INFO_ITEMS = 12 };

// One entry of a kit folder listing; the caller frees the list with qxlink_free_dir.
struct QxlinkDirEntry
{
    QxlinkDirEntry *next;
    uint32_t size;
    uint8_t attribute;
    char *name; // null in the only node of an empty listing
};

// Where qxlink_board_info stores items 0-10 (u16) and item 11 (u32).
struct QxlinkBoardInfoDestinations
{
    uint16_t *words[11];
    uint32_t *serialNumber;
};

int qxlink_kit_reset(uint16_t address, uint16_t destination);
int qxlink_get_mode(uint16_t address, uint16_t destination);
int qxlink_ping(uint16_t address, uint16_t destination);
int qxlink_wait_for_kit(uint16_t address, uint16_t destination);
int qxlink_boot(uint16_t address, uint16_t destination, const char *path);
int qxlink_boot_result(uint16_t address, uint16_t destination);
int qxlink_write_file(uint16_t address, uint16_t destination, const char *path, bool firstChunk, uint32_t offset,
                      const void *data, uint16_t length);
int qxlink_write_buffer(uint16_t address, uint16_t destination, const void *data, uint32_t length, const char *path,
                        uint16_t maxMessageSize);
int qxlink_write_host_file(uint16_t address, uint16_t destination, const char *hostFile, const char *kitPath);
int qxlink_delete_file(uint16_t address, uint16_t destination, const char *path);
int qxlink_mkdir(uint16_t address, uint16_t destination, const char *path);
int qxlink_rmdir(uint16_t address, uint16_t destination, const char *path);
int qxlink_stat(uint16_t address, uint16_t destination, const char *path, uint8_t *attribute);
QxlinkDirEntry *qxlink_list_dir(uint16_t address, uint16_t destination, const char *path);
void qxlink_free_dir(QxlinkDirEntry *list);
void qxlink_print_dir(const QxlinkDirEntry *list);
int qxlink_board_info(uint16_t address, uint16_t destination, const QxlinkBoardInfoDestinations *items);
int qxlink_debug_unlock(uint16_t address, uint16_t destination);
int qxlink_debug_unlock_ack(uint16_t address, uint16_t destination);
int qxlink_set_debug_mode(uint16_t address, uint16_t destination, uint16_t mode);
int qxlink_query_word(uint16_t address, uint16_t destination, uint32_t *value);
int qxlink_set_word(uint16_t address, uint16_t destination, uint16_t value);
// A new text (free it with std::free): the folder, a backslash where needed, the name.
char *qxlink_join_path(const char *folder, const char *name);
int qxlink_mkdir_path(uint16_t address, uint16_t destination, const char *path);
int qxlink_remove_tree(uint16_t address, uint16_t destination, const char *path);

// 0-3: that USB address with serial-number addressing off; 4: serial-number addressing on.
int kit_write_address_mode(int value);
// 0-3 the USB address, 4 serial-number addressing, -1 for a failed read or other contents.
int kit_read_address_mode();
