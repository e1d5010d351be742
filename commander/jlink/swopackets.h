#pragma once
// The SWO stream of the target's instrumentation trace in UART mode: text travels as one-byte packets of
// stimulus port 0 (header 0x01, then the character); every other byte is skipped.

#include <QtGlobal>

namespace jlink {

constexpr quint8 StimulusPort0Byte = 0x01;

// Calls `character(c)` for each payload byte other than 0 in data[0, count), in order, while it returns true.
// Returns the bytes consumed: up to the end, or up to the character `character` refused, but never a header
// in the last position, whose payload has not arrived yet: it stays in the probe for the next read.
template<typename Sink>
quint32 decodeSwoPackets(const quint8 *data, quint32 count, Sink character)
{
    quint32 p = 0;
    while (p < count) {
        if (data[p] != StimulusPort0Byte) {
            ++p;
            continue;
        }
        if (p + 1 == count)
            break;
        const quint8 c = data[p + 1];
        p += 2;
        if (c != 0 && !character(c))
            break;
    }
    return p;
}

} // namespace jlink
