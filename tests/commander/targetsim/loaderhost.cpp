/*
 * Runs a loader image in the emulated target's RAM and drives it through mailbox words. start()
 * has to succeed before program(), which waits until the loader reports ready, asks it for its
 * buffer size, erases the range and then sends the data one buffer at a time. The target is
 * stepped by call() after the probe accesses, so each polling read also gives the loader time to
 * finish its work.
 */
#include "loaderhost.h"

#include <QFile>

QByteArray LoaderHost::loaderImage(const char *resource)
{
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool LoaderHost::start(const QByteArray &image)
{
    if (m_target.halt() != 0)
        return false;
    call();
    uint32_t special = 0;
    m_target.readReg(SimTarget::RegSpecial, special);
    // The value read before keeps the other bits; only the interrupt mask in bit 0 is added.
    m_target.writeReg(SimTarget::RegSpecial, special | 1u);
    for (int offset = 0; offset < image.size(); offset += 256) {
        QByteArray piece = image.mid(offset, 256);
        // mid() cuts the last piece short: 600 bytes go up as 256, 256 and 88.
        if (m_target.writeMemory(LOADER_LOAD_ADDRESS + offset, piece.constData(), piece.size()) != 0)
            return false;
        call();
    }
    uint32_t sp = 0, pc = 0;
    // The image starts with its vector table: stack pointer first, entry address second.
    if (m_target.read32(LOADER_LOAD_ADDRESS + 4, pc) != 0 || m_target.read32(LOADER_LOAD_ADDRESS, sp) != 0)
        return false;
    m_target.writeReg(SimTarget::RegPc, pc);
    m_target.writeReg(SimTarget::RegSp, sp);
    call();
    m_target.goIntDis();
    call();
    return true;
}

uint32_t LoaderHost::mailbox(unsigned word)
{
    uint32_t value = 0;
    m_target.read32(LOADER_MAILBOX_ADDRESS + 4 * word, value);
    call();
    return value;
}

void LoaderHost::writeWord(unsigned word, uint32_t value)
{
    m_target.write32(LOADER_MAILBOX_ADDRESS + 4 * word, value);
    call();
}

uint32_t LoaderHost::waitForLoader()
{
    for (int i = 0; i < 1000000; ++i) {
        uint32_t status = mailbox(LOADER_MB_STATUS);
        if (status != LOADER_STATUS_BUSY)
            return status;
    }
    return LOADER_STATUS_BUSY;
}

uint32_t LoaderHost::erase(uint32_t start, uint32_t length)
{
    // Busy goes in first, so that waitForLoader() can't take the previous command's ready for this
    // result. The command goes last, when address and length are in place.
    writeWord(LOADER_MB_STATUS, LOADER_STATUS_BUSY);
    writeWord(LOADER_MB_FLASH_ADDRESS, start);
    writeWord(LOADER_MB_LENGTH, length);
    writeWord(LOADER_MB_COMMAND, LOADER_CMD_ERASE);
    return waitForLoader();
}

uint32_t LoaderHost::write(uint32_t start, const QByteArray &chunk)
{
    uint32_t buffer = mailbox(LOADER_MB_BUFFER_ADDRESS);
    writeWord(LOADER_MB_STATUS, LOADER_STATUS_BUSY);
    m_target.writeMemory(buffer, chunk.constData(), chunk.size());
    call();
    writeWord(LOADER_MB_FLASH_ADDRESS, start);
    writeWord(LOADER_MB_LENGTH, chunk.size());
    writeWord(LOADER_MB_COMMAND, LOADER_CMD_WRITE);
    return waitForLoader();
}

uint32_t LoaderHost::program(uint32_t start, const QByteArray &data)
{
    uint32_t status = waitForLoader();
    if (status != LOADER_STATUS_READY)
        return status;
    uint32_t bufferSize = mailbox(LOADER_MB_BUFFER_SIZE);
    // With a size of 0 the loop below would never advance.
    if (bufferSize == 0)
        return 0;
    status = erase(start, data.size());
    for (int offset = 0; status == LOADER_STATUS_READY && offset < data.size(); offset += bufferSize)
        status = write(start + offset, data.mid(offset, bufferSize));
    return status;
}

QByteArray LoaderHost::read(uint32_t address, uint32_t length)
{
    QByteArray bytes(length, '\0');
    if (m_target.readMemory(address, bytes.data(), length) != 0)
        return {};
    call();
    return bytes;
}

QByteArray patternImage(int size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    // Xorshift stays at 0 once its state is 0, so bit 0 is forced on; seeds 6 and 7 therefore give
    // the same bytes.
    uint32_t x = seed | 1u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}
