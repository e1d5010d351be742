#pragma once

// Pictures that tests leave for a person to look at, all in one folder of the build tree.

#include <QString>

class QImage;
class QWidget;

namespace zktest {

// $ZK_PICTURES (set for every test by zk_add_test), else "pictures" beside the test executable's folder.
QString picturesFolder();

// Writes `image` as PNG under `name` (subfolders allowed; ".png" is added when missing) in the picture
// folder and prints the path. Returns the path, or an empty text when the file could not be written.
QString savePicture(const QImage &image, const QString &name);

// The same for what `widget` shows.
QString savePicture(QWidget *widget, const QString &name);

} // namespace zktest
