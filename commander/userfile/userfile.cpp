#include "commander/userfile/userfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace commander {

namespace {

constexpr ushort EscapeBase = 0xDC00; // escaped byte b (0x80 to 0xFF) becomes U+DC00 + b

bool isEscape(ushort unit) { return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF; }

// Length of the valid UTF-8 sequence at data[i], or 0.
int validSequence(const QByteArray &data, int i, uint *codePoint)
{
    const uchar lead = uchar(data.at(i));
    int length = 0;
    uint value = 0;
    uint minimum = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > data.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(data.at(i + k));
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    QString name;
    for (int i = 0; i < bytes.size();) {
        uint codePoint = 0;
        const int length = validSequence(bytes, i, &codePoint);
        if (length == 0) {
            name += QChar(ushort(EscapeBase + uchar(bytes.at(i))));
            ++i;
            continue;
        }
        name += QString::fromUcs4(&codePoint, 1);
        i += length;
    }
    return name;
}

QByteArray fileNameBytes(const QString &name)
{
    QByteArray bytes;
    int runStart = 0;
    for (int i = 0; i <= name.size(); ++i) {
        // An escaped byte is a low surrogate that does not end a pair.
        const bool escape =
            i < name.size() && isEscape(name.at(i).unicode()) && !(i > 0 && name.at(i - 1).isHighSurrogate());
        if (i < name.size() && !escape)
            continue;
        bytes += QFile::encodeName(name.mid(runStart, i - runStart));
        if (escape)
            bytes += char(name.at(i).unicode() - EscapeBase);
        runStart = i + 1;
    }
    return bytes;
}

bool openRegularFile(QFile *file, const QString &name)
{
    if (name.startsWith(QLatin1String(":/"))) {
        file->setFileName(name);
        return file->open(QIODevice::ReadOnly);
    }
    const QByteArray path = fileNameBytes(name);
    if (path.isEmpty() || path.contains('\0'))
        return false;
    // Without O_NONBLOCK opening a FIFO would wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace commander
