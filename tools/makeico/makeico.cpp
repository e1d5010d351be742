// makeico <icon.ico> <picture.png>...
// Writes one icon file holding each picture, in the given order, as a 32-bit image with alpha
// (a bottom-up device-independent bitmap followed by its AND mask). Pictures may be 1 to 256
// pixels on a side. Exits 1, naming the file, when a picture cannot be read or the icon cannot
// be written.

#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

void put16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// The image data of one icon entry: header, colours bottom-up, then the transparency mask.
QByteArray bitmap(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(2 * height)); // colours and mask
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // uncompressed
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            put32(out, line[x]); // B G R A in little-endian order
    }
    const int maskStride = ((width + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

int fail(const char *what, const QString &file)
{
    std::fprintf(stderr, "makeico: %s: %s\n", qPrintable(file), what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: makeico <icon.ico> <picture.png>...\n");
        return 2;
    }
    const QString output = QFile::decodeName(argv[1]);
    std::vector<QImage> pictures;
    for (int i = 2; i < argc; ++i) {
        const QString input = QFile::decodeName(argv[i]);
        QImage picture(input);
        if (picture.isNull())
            return fail("not a readable picture", input);
        if (picture.width() > 256 || picture.height() > 256)
            return fail("larger than 256 pixels", input);
        pictures.push_back(picture);
    }

    QByteArray directory;
    QByteArray data;
    put16(directory, 0);
    put16(directory, 1); // icon
    put16(directory, quint16(pictures.size()));
    const quint32 firstOffset = quint32(6 + 16 * pictures.size());
    for (const QImage &picture : pictures) {
        const QByteArray entry = bitmap(picture);
        directory.append(char(picture.width() == 256 ? 0 : picture.width()));
        directory.append(char(picture.height() == 256 ? 0 : picture.height()));
        directory.append(char(0)); // no palette
        directory.append(char(0));
        put16(directory, 1);  // planes
        put16(directory, 32); // bits per pixel
        put32(directory, quint32(entry.size()));
        put32(directory, firstOffset + quint32(data.size()));
        data.append(entry);
    }

    try {
        util::writeFile(output, (directory + data).toStdString());
    } catch (const util::IOException &e) {
        std::fprintf(stderr, "makeico: %s\n", e.what());
        return fail("the icon cannot be written", output);
    }
    return 0;
}
