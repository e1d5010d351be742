// The display controller's frame buffer as the emulated target holds it: where the controller's registers
// put it, and the test pattern it is filled with.
#pragma once

#include <cstdint>
#include <optional>

namespace simdisplay {

struct FrameBuffer
{
    uint32_t address = 0; // of the first pixel
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0; // bytes skipped after each line
    bool rgb555 = false;

    uint64_t lineBytes() const { return uint64_t(width) * 2 + stride; }
    // From the first pixel to the end of the last line's pixels.
    uint64_t bytes() const { return lineBytes() * (height - 1) + uint64_t(width) * 2; }
};

// The frame buffer the register values describe; none while direct drive is off or in the undefined mode 3.
std::optional<FrameBuffer> frameBuffer(uint32_t control, uint32_t frameBase, uint32_t stride, uint32_t size);

// The test pattern in the buffer's pixel format: a white (0xFFFF) border, a blue (0x001F) diagonal from the
// top left, and inside them red rising to the right, green rising downwards and a blue ripple that moves
// by three pixels per line, so no two lines are alike.
uint16_t patternPixel(const FrameBuffer &buffer, uint32_t x, uint32_t y);

// Writes the pattern as little-endian pixels into `memory`, which holds buffer.bytes() bytes from the
// first pixel; the stride bytes are left alone.
void drawPattern(const FrameBuffer &buffer, uint8_t *memory);

} // namespace simdisplay
