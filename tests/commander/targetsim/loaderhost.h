// Drives a flash loader on the emulated target the way the commander's flash thread does:
// upload to RAM, start it, then erase and write through the mailbox, one probe call per
// register or memory access.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "loader_abi.h"
#include "simtarget.h"

class LoaderHost
{
public:
    explicit LoaderHost(SimTarget &target) : m_target(target) {}

    static QByteArray loaderImage(const char *resource);

    // Halts, masks interrupts, uploads the image to 0x20000000 and starts it.
    bool start(const QByteArray &image);
    // Polls the status word up to a million times; returns it (1 ready, 100.. errors, 0 time-out).
    uint32_t waitForLoader();
    // Erase, then one write per buffer, as the flash thread sends them. Returns the loader's
    // last status (1 on success).
    uint32_t program(uint32_t start, const QByteArray &data);
    uint32_t erase(uint32_t start, uint32_t length);
    uint32_t write(uint32_t start, const QByteArray &chunk);

    uint32_t mailbox(unsigned word);
    QByteArray read(uint32_t address, uint32_t length);
    uint64_t calls() const { return m_calls; }

private:
    void call() { ++m_calls, m_target.step(); }
    void writeWord(unsigned word, uint32_t value);

    SimTarget &m_target;
    uint64_t m_calls = 0;
};

QByteArray patternImage(int size, uint32_t seed);
