#pragma once
// The probe-library calls the kit protocol makes: the emulator channel, the probe's
// configuration memory and the wait between pings.

#include <cstdint>

// Bytes written or read, as the probe library reports them (0 or less: nothing moved).
int kit_channel_write(uint32_t channel, const void *data, int count);
int kit_channel_read(uint32_t channel, void *buffer, int count);
// The library's result: 0 on success.
int kit_config_read(void *buffer, uint32_t offset, uint32_t count);
int kit_config_write(const void *buffer, uint32_t offset, uint32_t count);
void kit_wait_ms(int milliseconds);
