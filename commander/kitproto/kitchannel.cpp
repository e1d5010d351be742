/*
 * Forwards the kit protocol's channel, configuration memory and wait calls to the process-wide
 * probe library and clock, which are looked up anew on each call.
 */
#include "commander/kitproto/kitchannel.h"

#include "commander/clock/clock.h"
#include "commander/jlink/probelibrary.h"

int kit_channel_write(uint32_t channel, const void *data, int count)
{
    // The cast below would turn a negative count into a huge unsigned one.
    if (count < 0)
        return -1;
    return jlink::probeLibrary().emuComWrite(channel, static_cast<quint32>(count), data);
}

int kit_channel_read(uint32_t channel, void *buffer, int count)
{
    // Zero is answered here as well, without reaching the probe.
    if (count <= 0)
        return 0;
    return jlink::probeLibrary().emuComRead(channel, static_cast<quint32>(count), buffer);
}

int kit_config_read(void *buffer, uint32_t offset, uint32_t count)
{
    return jlink::probeLibrary().readEmuConfigMem(static_cast<quint8 *>(buffer), offset, count);
}

int kit_config_write(const void *buffer, uint32_t offset, uint32_t count)
{
    return jlink::probeLibrary().writeEmuConfigMem(static_cast<const quint8 *>(buffer), offset, count);
}

void kit_wait_ms(int milliseconds) { commander::clock().sleepMs(milliseconds); }
