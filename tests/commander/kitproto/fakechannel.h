#pragma once
// A probe library whose emulator channel is a script: what the commander writes is recorded,
// what it reads comes from a queue of bytes the test provides.

#include "commander/jlink/noprobelibrary.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

class FakeChannel : public jlink::NoProbeLibrary
{
public:
    // Installed as the process-wide library for its lifetime.
    FakeChannel()
    {
        jlink::setProbeLibrary(std::shared_ptr<jlink::ProbeLibrary>(this, [](jlink::ProbeLibrary *) {}));
    }
    ~FakeChannel() override { jlink::setProbeLibrary(nullptr); }

    int emuComWrite(quint32 channel, quint32 count, const void *data) override
    {
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        m_writes.push_back(Bytes(bytes, bytes + count));
        m_channels.push_back(channel);
        if (m_shortWrites)
            return int(count) - 1;
        if (m_responder)
            feed(m_responder(m_writes.back()));
        return int(count);
    }

    int emuComRead(quint32 channel, quint32 count, void *data) override
    {
        ++m_reads;
        if (channel != 0x10000)
            return 0;
        uint8_t *out = static_cast<uint8_t *>(data);
        uint32_t n = 0;
        while (n < count && !m_input.empty()) {
            out[n++] = m_input.front();
            m_input.pop_front();
        }
        return int(n);
    }

    int readEmuConfigMem(quint8 *buffer, quint32 offset, quint32 count) override
    {
        if (m_configFails || offset + count > m_config.size())
            return -1;
        std::copy(m_config.begin() + offset, m_config.begin() + offset + count, buffer);
        return 0;
    }

    int writeEmuConfigMem(const quint8 *buffer, quint32 offset, quint32 count) override
    {
        ++m_configWrites;
        if (m_configFails || offset + count > m_config.size())
            return -1;
        std::copy(buffer, buffer + count, m_config.begin() + offset);
        return 0;
    }

    void feed(const Bytes &bytes) { m_input.insert(m_input.end(), bytes.begin(), bytes.end()); }

    std::vector<Bytes> m_writes;
    std::vector<uint32_t> m_channels;
    std::deque<uint8_t> m_input;
    bool m_shortWrites = false;
    // Answers each written message at once, when set.
    std::function<Bytes(const Bytes &)> m_responder;
    Bytes m_config = Bytes(8, 0xFF);
    bool m_configFails = false;
    int m_configWrites = 0;
    int m_reads = 0;
};

// A received message as the kit would send it, with its checksum computed here.
inline Bytes kitMessage(uint16_t type, const Bytes &payload, uint16_t destination = 0)
{
    // Sized first and copied into: GCC 12 takes insert() after a short brace-initialised vector for an
    // out-of-bounds write.
    const uint8_t header[] = {1,
                              0,
                              0,
                              uint8_t(destination),
                              uint8_t(destination >> 8),
                              uint8_t(type),
                              uint8_t(type >> 8),
                              uint8_t(payload.size()),
                              uint8_t(payload.size() >> 8),
                              0};
    Bytes m(sizeof header + payload.size());
    std::copy(std::begin(header), std::end(header), m.begin());
    std::copy(payload.begin(), payload.end(), m.begin() + sizeof header);
    unsigned sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += m[i];
    m[9] = uint8_t(sum);
    return m;
}

inline Bytes item(uint8_t tag, const Bytes &data)
{
    Bytes b(3 + data.size());
    b[0] = tag;
    b[1] = uint8_t(data.size());
    b[2] = uint8_t(data.size() >> 8);
    std::copy(data.begin(), data.end(), b.begin() + 3);
    return b;
}

inline Bytes u16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

inline Bytes u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    size_t size = 0;
    for (const Bytes &p : parts)
        size += p.size();
    Bytes all(size);
    auto out = all.begin();
    for (const Bytes &p : parts)
        out = std::copy(p.begin(), p.end(), out);
    return all;
}

// An acknowledgement (ACK 1 or NACK 2) of a message type, followed by reply items.
inline Bytes ackMessage(uint16_t ackType, uint16_t acknowledged, const Bytes &items = {})
{
    return kitMessage(ackType, concat({u16(acknowledged), items}));
}

// The items of a written request, by tag, in order.
struct WrittenItem
{
    uint8_t tag;
    Bytes data;
};

inline std::vector<WrittenItem> writtenItems(const Bytes &message)
{
    std::vector<WrittenItem> items;
    size_t p = 10;
    while (p + 3 <= message.size()) {
        const size_t length = message[p + 1] | (message[p + 2] << 8);
        items.push_back(
            {message[p], Bytes(message.begin() + p + 3, message.begin() + std::min(message.size(), p + 3 + length))});
        p += 3 + length;
    }
    return items;
}

inline uint16_t writtenType(const Bytes &message) { return uint16_t(message.at(5) | (message.at(6) << 8)); }
