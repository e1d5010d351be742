/*
 * Draws one picture per cell in a grid that starts at the top left corner. The counts are only
 * stored when they change; each paint computes the tiles anew from the widget's current size, so
 * resizing needs no extra handling.
 */
#include "zovovover/widgets/dezuruvwidget.h"

#include <QPainter>

#include <algorithm>

DezuruvWidget::DezuruvWidget(int series, int parallels, QWidget *parent) :
    QWidget(parent), m_picture(QStringLiteral(":/graphics/dezuruv3.png")), m_seriesCount(series),
    m_parallelCount(parallels)
{
    setMinimumSize(150, 150);
    update();
}

QVector<QRect> DezuruvWidget::tiles(const QSize &area, const QSize &picture, int series, int parallels)
{
    QVector<QRect> result;
    // Also keeps the divisions below from a zero height or count, as with a picture that failed to
    // load.
    if (series < 1 || parallels < 1 || picture.isEmpty())
        return result;
    const double aspect = double(picture.width()) / double(picture.height());
    const int m = std::max(series, parallels);
    const int width = area.width();
    const int height = area.height();
    int tileWidth = 0;
    int tileHeight = 0;
    // True when width is the limiting side. For 300x150 and a 100x200 picture, 150 * 0.5 = 75
    // fits, so height limits: 3 in series and 2 parallel give m = 3 and tiles of 25x50.
    if (height * aspect > width) {
        tileWidth = int(double(width) / m);
        tileHeight = int(width / (aspect * m));
    } else {
        tileWidth = int(height * aspect / m);
        tileHeight = int(double(height) / m);
    }
    for (int i = 0; i < series; ++i) {
        for (int j = 0; j < parallels; ++j)
            result.append(QRect(i * tileWidth, j * tileHeight, tileWidth, tileHeight));
    }
    return result;
}

void DezuruvWidget::updateConfiguration(int series, int parallels)
{
    m_seriesCount = series;
    m_parallelCount = parallels;
    update();
}

void DezuruvWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect &tile : tiles(size(), m_picture.size(), m_seriesCount, m_parallelCount))
        painter.drawPixmap(tile, m_picture);
}
