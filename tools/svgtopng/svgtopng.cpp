// svgtopng <width> <height or 0> <drawing.svg> <picture.png>
// Renders the drawing at that size on a transparent background. With height 0 the drawing's aspect
// ratio sets the height. Exits 1, naming the file, when the drawing does not parse or the picture
// cannot be written.

#include "util/exceptions.h"
#include "util/fileutil.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int fail(const char *what, const QString &file)
{
    std::fprintf(stderr, "svgtopng: %s: %s\n", qPrintable(file), what);
    return 1;
}

bool parseSize(const char *text, int *value)
{
    bool ok = false;
    *value = QString::fromLatin1(text).toInt(&ok);
    return ok && *value >= 0 && *value <= 8192;
}

} // namespace

int main(int argc, char **argv)
{
    // Needs no display; the platform is only there for fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    int width = 0;
    int height = 0;
    if (argc != 5 || !parseSize(argv[1], &width) || width == 0 || !parseSize(argv[2], &height)) {
        std::fprintf(stderr, "usage: svgtopng <width> <height or 0> <drawing.svg> <picture.png>\n");
        return 2;
    }
    const QString input = QFile::decodeName(argv[3]);
    const QString output = QFile::decodeName(argv[4]);

    QSvgRenderer renderer;
    if (!renderer.load(input) || !renderer.isValid())
        return fail("not a readable SVG drawing", input);
    const QSizeF box = renderer.viewBoxF().size();
    if (box.isEmpty())
        return fail("the drawing has no size", input);
    if (height == 0)
        height = std::max(1, int(std::lround(width * box.height() / box.width())));

    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();

    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return fail("the picture cannot be encoded", output);
    try {
        util::writeFile(output, encoded.toStdString());
    } catch (const util::IOException &e) {
        std::fprintf(stderr, "svgtopng: %s\n", e.what());
        return fail("the picture cannot be written", output);
    }
    return 0;
}
