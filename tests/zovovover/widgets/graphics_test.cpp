/*
 * Loads the program's pictures from the Qt resources and checks that they are there, have the
 * expected size and show something. The icon is read entry by entry through QImageReader, because
 * one .ico file holds several sizes. The energy mode pictures are compared with each other and
 * with the decoration a new State returns, which ties the resource to what the model shows.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QVariant>

#include <memory>

#include "zovovover/model/state.h"

namespace {

struct Picture
{
    const char *path;
    int width;
    int height;
};

// Names a failing case by its resource path.
void PrintTo(const Picture &p, std::ostream *os) { *os << p.path; }

class ProgramPicture : public ::testing::TestWithParam<Picture>
{};

TEST_P(ProgramPicture, LoadsAtItsSize)
{
    const Picture &p = GetParam();
    const QImage image(QString::fromLatin1(p.path));
    // A QImage that cannot be loaded is null and reports no error by itself.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(p.width, p.height));
    // Something is drawn: not every pixel is the same.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Compares with the top left pixel and leaves both loops at the first difference; only a
    // picture of one colour is scanned to its end.
    bool varies = false;
    for (int y = 0; y < argb.height() && !varies; ++y) {
        for (int x = 0; x < argb.width() && !varies; ++x)
            varies = argb.pixel(x, y) != argb.pixel(0, 0);
    }
    EXPECT_TRUE(varies);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, ProgramPicture,
    ::testing::Values(Picture{":/graphics/EM0.png", 84, 78}, Picture{":/graphics/EM1.png", 84, 78},
                      Picture{":/graphics/EM2.png", 84, 78}, Picture{":/graphics/EM3.png", 84, 78},
                      Picture{":/graphics/EM4.png", 84, 78}, Picture{":/graphics/ADD_EM.png", 84, 78},
                      Picture{":/graphics/dezuruv3.png", 645, 292}, Picture{":/graphics/arrows.png", 62, 66},
                      Picture{":/graphics/logo.png", 367, 99}, Picture{":/graphics/edit.png", 256, 256},
                      Picture{":/graphics/graph.png", 256, 256}, Picture{":/graphics/filenew.png", 256, 256},
                      Picture{":/graphics/fileopen.png", 256, 256}, Picture{":/graphics/filesave.png", 256, 256},
                      Picture{":/icons/dezuruv256.png", 256, 256}, Picture{":/graphics/play.png", 32, 32}));

TEST(ProgramIcon, HoldsNineSizes)
{
    QImageReader reader(QStringLiteral(":/icons/dezuruv256.ico"), "ico");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.imageCount(), 9);
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // Selects the entry by its index, so each read decodes the size that belongs to i.
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.width(), image.height());
        sizes.append(image.width());
        // The corners are transparent and the middle is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << image.width();
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << image.width();
    }
    // Also fixes the order of the entries in the file, from small to large.
    EXPECT_EQ(sizes, (QList<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

TEST(EnergyModePictures, TellTheModesApart)
{
    QList<QImage> images;
    // Images of different formats compare as unequal even when they look the same. One common
    // format makes the comparison below depend on the pixels.
    for (int i = 0; i <= 4; ++i)
        images.append(QImage(QStringLiteral(":/graphics/EM%1.png").arg(i)).convertToFormat(QImage::Format_ARGB32));
    for (int i = 0; i < images.size(); ++i) {
        // Starts behind i, so each of the ten pairs is compared once and no picture with itself.
        for (int j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images.at(i), images.at(j)) << "EM" << i << " and EM" << j;
    }
}

TEST(EnergyModePictures, NewStateShowsItsModesPicture)
{
    State state(QStringLiteral("EM0"), QStringLiteral("Pellow"), QStringLiteral("State 1"), 1.0, false, 0.001);
    const QVariant decoration = state.data(Qt::DecorationRole);
    // Without this check, a decoration of another type would turn into a null pixmap below.
    ASSERT_TRUE(decoration.canConvert<QPixmap>());
    // A pixmap may hold its pixels in another format than the file, so both sides are converted
    // before they are compared.
    const QImage shown = decoration.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, QImage(QStringLiteral(":/graphics/EM0.png")).convertToFormat(QImage::Format_ARGB32));
}

} // namespace
