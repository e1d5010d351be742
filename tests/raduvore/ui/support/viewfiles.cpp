/*
 * Gives the view tests file, folder and button lookups, and a check that a failed PDF export
 * leaves the old file intact. That check runs the export in a child process, so the file-size
 * limit does not touch the calling test.
 */
#include "viewfiles.h"

#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace views_test {

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList folderEntries(const QString &folder)
{
    // Hidden files are listed so that a leftover temporary file with a leading dot shows up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QPushButton *findButton(QWidget *widget, const QString &text)
{
    for (QPushButton *candidate : widget->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void expectFailedExportKeepsTheFile(const QString &childCase, const QString &target)
{
    const QByteArray old = fileContents(target);
    // A missing target reads as 0 bytes and stops here. From 2001 bytes on, the limit below is at
    // least 1000 bytes.
    ASSERT_GT(old.size(), 2000);
    zktest::RunOptions options;
    options.environment[QStringLiteral("ZK_EXPORT_TARGET")] = target;
    options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
    const zktest::ProgramRun run = zktest::runChildCase(childCase, old.size() / 2, options);
    EXPECT_TRUE(run.finished && !run.crashed) << run;
    // The reason names the file: the size limit stops the save path's write.
    EXPECT_TRUE(run.out.contains(
        ("log: showError The document could not be saved.\nCould not write file " + target + " due to File too large | ")
            .toUtf8()))
        << run;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes, not the PDF bytes.
    const QByteArray now = fileContents(target);
    EXPECT_TRUE(now == old) << now.size() << " bytes, were " << old.size();
    EXPECT_EQ(folderEntries(QFileInfo(target).path()), QStringList{QFileInfo(target).fileName()});
}

} // namespace views_test
