/*
 * Turns display register values into a frame buffer description and paints a 16-bit test pattern
 * into memory laid out that way. drawPattern() takes each pixel from patternPixel() and stores it
 * low byte first.
 */
#include "simdisplay.h"

#include "loader_abi.h"

namespace simdisplay {

std::optional<FrameBuffer> frameBuffer(uint32_t control, uint32_t frameBase, uint32_t stride, uint32_t size)
{
    FrameBuffer buffer;
    switch (control & EBI_TFTCTRL_DD_MASK) {
    case EBI_TFTCTRL_DD_INTERNAL: buffer.address = frameBase; break;
    case EBI_TFTCTRL_DD_EXTERNAL: {
        const uint32_t bank = (control >> EBI_TFTCTRL_BANK_SHIFT) & EBI_TFTCTRL_BANK_MASK;
        buffer.address = EBI_BANK0_BASE + bank * EBI_BANK_SIZE + frameBase;
        break;
    }
    default: return std::nullopt;
    }
    // The size fields hold the dimension minus one, so a field of 0 means one pixel.
    buffer.width = (size & EBI_TFTSIZE_HSIZE_MASK) + 1;
    buffer.height = ((size >> EBI_TFTSIZE_VSIZE_SHIFT) & EBI_TFTSIZE_VSIZE_MASK) + 1;
    buffer.stride = stride;
    buffer.rgb555 = (control & EBI_TFTCTRL_RGB555) != 0;
    return buffer;
}

uint16_t patternPixel(const FrameBuffer &buffer, uint32_t x, uint32_t y)
{
    // The border has to come first: it catches a width or height of 1, which would make the
    // divisions below divide by zero.
    if (x == 0 || y == 0 || x + 1 == buffer.width || y + 1 == buffer.height)
        return 0xFFFF;
    if (x == y)
        return 0x001F;
    // At x 160, y 120 of 320 by 240 this gives red 15, green 31 and blue 8: 0x7BE8, or 0x3DE8 in
    // RGB555, where green drops to 15.
    const uint32_t red = x * 31 / (buffer.width - 1);
    const uint32_t green = y * 63 / (buffer.height - 1);
    const uint32_t blue = (x + 3 * y) & 0x1F;
    if (buffer.rgb555)
        return static_cast<uint16_t>((red << 10) | ((green >> 1) << 5) | blue);
    return static_cast<uint16_t>((red << 11) | (green << 5) | blue);
}

void drawPattern(const FrameBuffer &buffer, uint8_t *memory)
{
    for (uint32_t y = 0; y < buffer.height; ++y) {
        uint8_t *line = memory + buffer.lineBytes() * y;
        for (uint32_t x = 0; x < buffer.width; ++x) {
            const uint16_t pixel = patternPixel(buffer, x, y);
            line[2 * x] = static_cast<uint8_t>(pixel);
            line[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
        }
    }
}

} // namespace simdisplay
