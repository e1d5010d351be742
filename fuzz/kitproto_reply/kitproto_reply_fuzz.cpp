// Feeds arbitrary bytes as the kit's answers to every command that parses a reply.

#include "commander/jlink/noprobelibrary.h"
#include "commander/kitproto/qxlink_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A probe whose kit channel answers with the fuzz input and accepts every write.
class ReplayChannel : public jlink::NoProbeLibrary
{
public:
    // Keeps the pointer without copying, so the input must outlive the channel's use.
    ReplayChannel(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    int emuComWrite(quint32, quint32 count, const void *) override { return int(count); }

    // Hands out the next bytes of the input and returns how many. With 5 bytes left, a request for
    // 8 copies 5, and the next request gets 0.
    int emuComRead(quint32, quint32 count, void *buffer) override
    {
        // m_position never passes m_size, so the unsigned difference cannot wrap.
        const size_t n = count < m_size - m_position ? count : m_size - m_position;
        if (n > 0)
            std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return int(n);
    }

    // Draws on the same position as emuComRead, so it shifts what later commands see. A short read
    // fails but still uses up its bytes.
    int readEmuConfigMem(quint8 *buffer, quint32, quint32 count) override
    {
        return emuComRead(0, count, buffer) == int(count) ? 0 : -1;
    }
    int writeEmuConfigMem(const quint8 *, quint32, quint32) override { return 0; }

    bool exhausted() const { return m_position >= m_size; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

int echoHandler(QxlinkReader *reader)
{
    uint8_t scratch[16];
    return qxlink_read(reader, scratch, sizeof scratch);
}

} // namespace

// Runs the commands one after another over a single stream, so each one parses what the earlier
// ones left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool quiet = (std::freopen("/dev/null", "w", stdout) != nullptr);
    (void)quiet;
    auto channel = std::make_shared<ReplayChannel>(data, size);
    jlink::setProbeLibrary(channel);

    uint16_t words[11] = {};
    uint32_t serial = 0;
    QxlinkBoardInfoDestinations items{};
    // items holds only pointers; the values land in words and serial.
    for (int i = 0; i < 11; ++i)
        items.words[i] = &words[i];
    items.serialNumber = &serial;
    qxlink_board_info(0, 0, &items);

    QxlinkDirEntry *list = qxlink_list_dir(0, 0, "FLASH");
    qxlink_print_dir(list);
    qxlink_free_dir(list);

    uint8_t attribute = 0;
    qxlink_stat(0, 0, "\\FLASH", &attribute);
    uint32_t word = 0;
    qxlink_query_word(0, 0, &word);
    const uint8_t chunk[8] = {};
    qxlink_write_file(0, 0, "\\FLASH\\A.BIN", true, 0, chunk, sizeof chunk);
    qxlink_get_mode(0, 0);
    qxlink_boot_result(0, 0);
    qxlink_debug_unlock(0, 0);
    kit_read_address_mode();

    // The table is passed without a length, so the entry with a null handler marks its end.
    static const QxlinkHandler handlers[] = {{0x0400, echoHandler}, {0, nullptr}};
    qxlink_register_handlers(0, handlers);
    // The limit of 64 ends the loop even when a dispatch takes no bytes and the channel is never
    // exhausted.
    for (int i = 0; i < 64 && !channel->exhausted(); ++i)
        qxlink_dispatch();
    // The handlers and the channel are global state: both are withdrawn so that the next input
    // starts without them.
    qxlink_register_handlers(0, nullptr);

    jlink::setProbeLibrary(nullptr);
    return 0;
}
