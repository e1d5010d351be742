/*
 * Picks the picture folder from the environment or from the executable's own place, and writes
 * images below it as PNG files. The widget form renders the widget to an image and passes it to
 * the image form, where naming, folder creation and error reporting take place.
 */
#include "pictures.h"

#include "programrun.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace zktest {

QString picturesFolder()
{
    const QString folder = qEnvironmentVariable("ZK_PICTURES");
    if (!folder.isEmpty())
        return folder;
    return QFileInfo(selfPath()).dir().absoluteFilePath(QStringLiteral("../pictures"));
}

QString savePicture(const QImage &image, const QString &name)
{
    QString relative = name;
    if (!relative.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        relative += QLatin1String(".png");
    const QString path = QDir::cleanPath(QDir(picturesFolder()).absoluteFilePath(relative));
    // The tests run left to right, so a null image stops here before a folder is made for it.
    if (image.isNull() || !QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "picture not written: %s\n", qPrintable(path));
        return QString();
    }
    std::printf("picture: %s\n", qPrintable(path));
    std::fflush(stdout);
    return path;
}

QString savePicture(QWidget *widget, const QString &name) { return savePicture(widget->grab().toImage(), name); }

} // namespace zktest
