#pragma once
// Opening a file the user named on a page.

#include <QString>

#include <memory>

class QFile;
class QWidget;

// Opens `path` read-only when it is a regular file; otherwise warns with `failure` (the page's translated
// "Failed to open file:\n%1", filled with the path here) and gives null. A FIFO, folder or device is refused
// before it is opened, so nothing blocks.
std::unique_ptr<QFile> openPageFile(QWidget *parent, const QString &path, const QString &failure);
