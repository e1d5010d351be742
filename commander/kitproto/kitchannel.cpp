#include "kitproto/kitchannel.h"

#include "jlink/clock.h"
#include "jlink/probelibrary.h"

int kit_channel_write(uint32_t channel, const void *data, int count)
{
    return probeLibrary().emuComWrite(channel, static_cast<uint32_t>(count), data);
}

int kit_channel_read(uint32_t channel, void *buffer, int count)
{
    return probeLibrary().emuComRead(channel, static_cast<uint32_t>(count), buffer);
}

int kit_config_read(void *buffer, uint32_t offset, uint32_t count)
{
    return probeLibrary().readEmuConfigMem(buffer, offset, count);
}

int kit_config_write(const void *buffer, uint32_t offset, uint32_t count)
{
    return probeLibrary().writeEmuConfigMem(buffer, offset, count);
}

void kit_wait_ms(int milliseconds)
{
    commanderClock().sleepMs(milliseconds);
}
