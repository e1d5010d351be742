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
    explicit LoaderHost(SimTarget &target) : target_(target) {}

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
    uint64_t calls() const { return calls_; }

private:
    void call() { ++calls_, target_.step(); }
    void writeWord(unsigned word, uint32_t value);

    SimTarget &target_;
    uint64_t calls_ = 0;
};

QByteArray patternImage(int size, uint32_t seed);
