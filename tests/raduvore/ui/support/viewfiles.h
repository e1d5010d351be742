#pragma once

// Files and buttons as the view tests look at them.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace views_test {

// The file's bytes; empty when it cannot be read.
QByteArray fileContents(const QString &path);

// The files of the folder, hidden ones included, by name.
QStringList folderEntries(const QString &folder);

// The push button of that text among the widget's children, or null.
QPushButton *findButton(QWidget *widget, const QString &text);

// Runs `childCase` of this test program, which exports a PDF over `target` and prints each entry of
// its stand-in's log as "log: <entry>", under a file-size limit of half the target's size; expects the
// failure reported as "The document could not be saved." and the target, alone in its folder, unchanged.
void expectFailedExportKeepsTheFile(const QString &childCase, const QString &target);

} // namespace views_test
