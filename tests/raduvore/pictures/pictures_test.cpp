// Every picture the configurator names loads at its size and shows something; a sheet of them at
// tool bar size is left in the picture folder for a person to look at.

#include "application.h"
#include "pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

struct Picture
{
    const char *resource;
    int width;
    int height; // 0: set by the drawing's aspect ratio
};

void PrintTo(const Picture &p, std::ostream *os) { *os << p.resource; }

const Picture pictures[] = {
    {":/res/filenew.png", 64, 64},   {":/res/fileopen.png", 64, 64},
    {":/res/filesave.png", 64, 64},  {":/res/turn.png", 64, 64},
    {":/res/fileprint.png", 64, 64}, {":/res/exportpdf.png", 64, 64},
    {":/res/zkp3.png", 64, 64},      {":/res/zkp3_2.png", 64, 64},
    {":/res/zkp3_1.png", 64, 64},    {":/res/zkp4.png", 64, 64},
    {":/res/logo.png", 480, 0},      {":/mod/k512_pc_common/icons/raduvore256.png", 256, 256},
};

class ConfiguratorPicture : public testing::TestWithParam<Picture>
{};

TEST_P(ConfiguratorPicture, LoadsAtItsSizeAndIsNotBlank)
{
    const QPixmap pixmap(QString::fromLatin1(GetParam().resource));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.width(), GetParam().width);
    if (GetParam().height) {
        EXPECT_EQ(pixmap.height(), GetParam().height);
    } else {
        EXPECT_GT(pixmap.height(), 0);
    }

    // Opaque pixels in more than one colour: a drawing, not an empty or a filled square.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ++opaque;
                colours.insert(pixel);
            }
        }
    }
    EXPECT_GT(opaque, image.width() * image.height() / 20);
    EXPECT_GE(colours.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Resources, ConfiguratorPicture, testing::ValuesIn(pictures));

TEST(ConfiguratorPictures, SheetAtToolBarSize)
{
    // Top: every picture 24 pixels high on the tool bar's grey, as the tool bar shows the icons.
    // Below: the logo on the main window's gradient and the about icon, at their own size.
    const int cell = 32;
    const QPixmap logo(QStringLiteral(":/res/logo.png"));
    const QPixmap about(QStringLiteral(":/mod/k512_pc_common/icons/raduvore256.png"));
    QImage sheet(logo.width() + about.width() + 3 * 8, cell + 8 + qMax(logo.height(), about.height()) + 16,
                 QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(0, 0, sheet.width(), cell, QColor(0xF8, 0xF8, 0xF8));
    int x = 4;
    for (const Picture &p : pictures) {
        const QPixmap pixmap = QPixmap(QString::fromLatin1(p.resource)).scaledToHeight(24, Qt::SmoothTransformation);
        painter.drawPixmap(x, 4, pixmap);
        x += pixmap.width() + 8;
    }
    const QRect window(0, cell + 8, sheet.width(), sheet.height() - cell - 8);
    QLinearGradient gradient(window.topLeft(), window.bottomRight());
    gradient.setColorAt(0, QColor(0x38, 0xAC, 0xEC));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(window, gradient);
    painter.drawPixmap(8, window.top() + 8, logo);
    painter.drawPixmap(16 + logo.width(), window.top() + 8, about);
    painter.end();

    EXPECT_GT(x, 12 * 24);
    EXPECT_FALSE(zktest::savePicture(sheet, QStringLiteral("icons")).isEmpty());
}

} // namespace
