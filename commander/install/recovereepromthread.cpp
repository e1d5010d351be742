/*
 * Turns a three-entry package into a new one on a worker thread, in three steps that each run only
 * if the one before succeeded. The split step leaves its results in members: the inner package in
 * the temporary file m_input, the third entry's stored bytes in m_recoveryEntry and the serial in
 * m_serial. The rebuild step then copies from m_input and m_recoveryEntry into the output.
 * Failures inside the steps are reported through errorEncountered; recoverFileReady follows only a
 * complete rebuild.
 */
#include "commander/install/recovereepromthread.h"

#include "commander/identity/boardinfo.h"
#include "commander/install/packagecheck.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/package/qcf.h"
#include "commander/userfile/userfile.h"

#include <QFile>
#include <QTemporaryFile>

#include <new>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t RecoveryEntries = 3;
// Least length accepted for the first entry; it keeps the fixed reads of bytes 0 to 7 in
// splitPackage inside the image.
constexpr uint32_t IdentityRecordSize = 40;

// A stream of its own over a duplicate of the file's handle; the file stays open.
std::FILE *streamOver(QFile *file)
{
    // fclose() on the stream closes only the duplicate. The duplicate shares its file position
    // with the QFile, so callers rewind before they read.
    const int fd = file->handle() >= 0 ? ::dup(file->handle()) : -1;
    if (fd < 0)
        return nullptr;
    std::FILE *stream = ::fdopen(fd, "rb");
    // A failed fdopen() does not take over the descriptor, so it has to be closed here.
    if (!stream)
        ::close(fd);
    return stream;
}

// Closes the stream on each return path of the function that holds it.
struct StreamCloser
{
    std::FILE *stream;
    ~StreamCloser()
    {
        if (stream)
            std::fclose(stream);
    }
};

bool readBytes(std::FILE *stream, uint64_t length, std::vector<char> *bytes)
{
    // An allocation that fails becomes an ordinary read failure, which the caller reports with its
    // own text.
    try {
        bytes->assign(size_t(length), '\0');
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Zero bytes count as success without a call to fread(), since data() of an empty vector may
    // be null. A short read is a failure.
    return length == 0 || std::fread(bytes->data(), 1, size_t(length), stream) == size_t(length);
}

// Little-endian: the bytes 34 12 give 0x1234.
quint16 u16At(const std::vector<uint8_t> &b, size_t at) { return quint16(b[at] | b[at + 1] << 8); }

// Low half first: 78 56 34 12 gives 0x5678 | 0x1234 << 16 = 0x12345678. The upper half is widened
// before the shift, so its top bit does not land in a signed int.
quint32 u32At(const std::vector<uint8_t> &b, size_t at)
{
    return quint32(u16At(b, at)) | quint32(u16At(b, at + 2)) << 16;
}

} // namespace

RecoverEepromThread::RecoverEepromThread(const QString &path, QFile *output, ConnectionManager *connection,
                                         QObject *parent) :
    QThread(parent),
    m_path(path), m_output(output), m_connection(connection)
{}

RecoverEepromThread::~RecoverEepromThread() = default;

void RecoverEepromThread::error(const QString &text) { emit errorEncountered(text); }

void RecoverEepromThread::run()
{
    // An exception that left run() would end the program, so it becomes an error signal instead.
    try {
        if (openPackages() && splitPackage() && rebuildPackage())
            emit recoverFileReady(int(m_serial));
    } catch (const std::exception &e) {
        error(QString::fromLocal8Bit(e.what()));
    }
    // Both files go on success and on failure alike, and the temporary one is removed from disk
    // with its object. The output belongs to the caller and stays open.
    m_input.reset();
    m_recovery.reset();
}

bool RecoverEepromThread::openPackages()
{
    // Only a regular file: a FIFO or a device would block the reads or never end.
    m_recovery = std::make_unique<QFile>();
    if (!commander::openRegularFile(m_recovery.get(), m_path)) {
        error(tr("Failed to open file: %1").arg(m_path));
        return false;
    }
    m_input = std::make_unique<QTemporaryFile>();
    if (!m_input->open()) {
        error(tr("Failed to open temporary input package file"));
        return false;
    }
    // A null output is reported the same way as one that fails to open.
    if (!m_output || !m_output->open(QIODevice::ReadWrite)) {
        error(tr("Failed to open temporary output package file"));
        return false;
    }
    return true;
}

bool RecoverEepromThread::splitPackage()
{
    std::FILE *stream = streamOver(m_recovery.get());
    if (!stream) {
        error(tr("Failed to get file descriptor from recovery archive"));
        return false;
    }
    StreamCloser closer{stream};
    std::rewind(stream);
    uint16_t count = 0;
    const int counted = qcf_count_files(&count, stream, 0);
    if (counted != QCF_OK) {
        error(qcf_ends_inside_entry(counted) ? tr("Inconsistent package")
                                             : tr("Failed to get file count from recovery package"));
        return false;
    }
    // The loop below gives each index a fixed meaning, so no other count can be accepted.
    if (count != RecoveryEntries) {
        error(tr("Invalid recovery package - wrong file count"));
        return false;
    }
    // All three entries read whole before any is used; the recovery entry is copied as stored, unread.
    if (!packagecheck::proveEntries(stream, count)) {
        error(tr("Inconsistent package"));
        return false;
    }
    const int64_t fileSize = int64_t(m_recovery->size());
    // Sum of the sizes, header and payload, of the entries already passed. With stored payloads of
    // 40 and 1000 bytes the third entry starts at 2 * QCF_HEADER_SIZE + 1040.
    uint64_t offset = 0;
    for (uint16_t i = 0; i < RecoveryEntries; ++i) {
        QcfFileHeader header;
        std::rewind(stream);
        if (qcf_seek_file(&header, i, stream, 0) != QCF_OK) {
            error(tr("Inconsistent package"));
            return false;
        }
        // Offsets follow the container's rule for each entry, so stored entries work too.
        const uint64_t entrySize = uint64_t(QCF_HEADER_SIZE) + qcf_payload_length(&header);
        if (i == 2) {
            std::vector<char> raw;
            // The bound is checked before the read, so a length from the header cannot ask for a
            // buffer larger than the file. The copy includes the entry's header, so it can go into
            // another package as it is.
            if (offset + entrySize > uint64_t(fileSize) || fseeko(stream, off_t(offset), SEEK_SET) != 0 ||
                !readBytes(stream, entrySize, &raw)) {
                error(tr("Inconsistent package"));
                return false;
            }
            m_recoveryEntry = QByteArray(raw.data(), int(raw.size()));
            break;
        }
        // Has to come before the allocation below, whose size is taken from the header.
        if (!qcf_image_length_plausible(&header, stream) || (i == 0 && header.imageLength < IdentityRecordSize)) {
            error(tr("Inconsistent package"));
            return false;
        }
        // At least one byte, so that data() is a valid pointer for an empty image too.
        std::vector<uint8_t> image(header.imageLength > 0 ? header.imageLength : 1);
        uint32_t produced = 0;
        std::rewind(stream);
        if (qcf_extract_to_memory(stream, i, image.data(), header.imageLength, &produced, 0, false) != QCF_OK ||
            produced != header.imageLength) {
            error(tr("Inconsistent package"));
            return false;
        }
        offset += entrySize;
        if (i == 0) {
            // Identity record layout as read here: board number in bytes 0 and 1, variant in byte
            // 2, serial number in bytes 4 to 7.
            BoardInfo *info = m_connection->getBoardInfo();
            info->setBoardOverride(u16At(image, 0));
            info->setVariantOverride(image[2]);
            m_serial = u32At(image, 4);
        } else {
            const qint64 written = m_input->write(reinterpret_cast<const char *>(image.data()), produced);
            // rebuildPackage() reads through a descriptor of its own and would miss bytes still
            // held in the QFile's buffer, hence the flush.
            if (written != qint64(produced) || !m_input->flush()) {
                error(tr("Failed writing contents to temporary input package"));
                return false;
            }
        }
    }
    return true;
}

bool RecoverEepromThread::rebuildPackage()
{
    std::FILE *stream = streamOver(m_input.get());
    if (!stream) {
        error(tr("Failed to get file descriptor from temporary input package"));
        return false;
    }
    StreamCloser closer{stream};
    // The shared position is still at the end of what splitPackage() wrote.
    std::rewind(stream);
    uint16_t count = 0;
    const int counted = qcf_count_files(&count, stream, 0);
    if (counted != QCF_OK) {
        error(qcf_ends_inside_entry(counted) ? tr("Inconsistent package")
                                             : tr("Failed to get file count from temporary input package"));
        return false;
    }
    // The inner package comes from the recovery package: each of its entries reads whole before it is used.
    if (!packagecheck::proveEntries(stream, count)) {
        error(tr("Inconsistent package"));
        return false;
    }
    const uint64_t inputSize = uint64_t(m_input->size());
    uint64_t head = 0;
    // Adds up all entries but the last: with three, indexes 0 and 1. With a single entry head
    // stays 0 and the recovery entry goes first.
    for (int i = 0; i + 1 < int(count); ++i) {
        QcfFileHeader header;
        std::rewind(stream);
        if (qcf_seek_file(&header, uint16_t(i), stream, 0) != QCF_OK) {
            error(tr("Inconsistent temporary package"));
            return false;
        }
        head += uint64_t(QCF_HEADER_SIZE) + qcf_payload_length(&header);
    }
    // Keeps the unsigned inputSize - head below from wrapping round.
    if (head > inputSize) {
        error(tr("Inconsistent temporary package"));
        return false;
    }
    const QString readFailed = tr("Could not read from temporary file (step %1)");
    const QString writeFailed = tr("Could not write to temporary file (step %1)");
    std::vector<char> bytes;
    std::rewind(stream);
    if (!readBytes(stream, head, &bytes)) {
        error(readFailed.arg(1));
        return false;
    }
    if (m_output->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        error(writeFailed.arg(2));
        return false;
    }
    if (m_output->write(m_recoveryEntry) != m_recoveryEntry.size()) {
        error(writeFailed.arg(3));
        return false;
    }
    // Goes on from where the first read stopped, so there must be no seek between the two. The
    // file has to end exactly here; a further byte would mean that the size taken above no longer
    // holds.
    if (!readBytes(stream, inputSize - head, &bytes) || std::fgetc(stream) != EOF) {
        error(readFailed.arg(4));
        return false;
    }
    // Flushed so that the whole package has left the QFile's buffer before recoverFileReady is
    // sent.
    if (m_output->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !m_output->flush()) {
        error(writeFailed.arg(5));
        return false;
    }
    return true;
}
