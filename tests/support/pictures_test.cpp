// The picture folder: pictures saved for a person to look at land in one folder and load back.

#include "pictures.h"

#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(PictureFolder, SavedPictureLoadsBackAtItsSize)
{
    // Two unequal sides, so a picture with width and height swapped would fail the size check.
    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QString path = zktest::savePicture(image, QStringLiteral("support/nested/sample"));
    ASSERT_FALSE(path.isEmpty());
    // The name was given without a suffix, so this path proves both the added ".png" and the
    // subfolders made on the way.
    EXPECT_EQ(path, QDir::cleanPath(zktest::picturesFolder() + QStringLiteral("/support/nested/sample.png")));

    const QImage loaded(path);
    EXPECT_EQ(loaded.size(), QSize(37, 21));
    EXPECT_EQ(loaded.pixelColor(5, 5), QColor(Qt::darkCyan));
}

TEST(PictureFolder, TestsFindItInTheirEnvironment)
{
    const QString folder = qEnvironmentVariable("ZK_PICTURES");
    // Started by hand without the variable, the executable fails here instead of testing the
    // fallback folder.
    ASSERT_FALSE(folder.isEmpty()) << "run through ctest";
    EXPECT_EQ(zktest::picturesFolder(), folder);
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/pictures")));
}

TEST(PictureFolder, WidgetIsSavedAsShown)
{
    // The label is not shown on a screen: grabbing it renders it at the size set by resize().
    QLabel label(QStringLiteral("picture folder"));
    label.resize(120, 30);
    const QString path = zktest::savePicture(&label, QStringLiteral("support/label.png"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/support/label.png")));
    EXPECT_EQ(QImage(path).size(), QSize(120, 30));
}

TEST(PictureFolder, NullImageIsReportedNotWritten)
{
    // A null image has no pixels to encode, so the empty path is the only sign of failure the
    // caller gets.
    EXPECT_TRUE(zktest::savePicture(QImage(), QStringLiteral("support/empty")).isEmpty());
}

} // namespace
