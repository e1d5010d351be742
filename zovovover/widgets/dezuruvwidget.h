#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QVector>
#include <QWidget>

// Draws a battery pack as a grid of cell pictures: one column per cell in series, one row per
// parallel string.
class DezuruvWidget : public QWidget
{
    Q_OBJECT

public:
    DezuruvWidget(int series, int parallels, QWidget *parent = nullptr);

    int series() const { return m_seriesCount; }
    int parallels() const { return m_parallelCount; }

    // The tiles of the grid in an area of the given size, column by column: each keeps the
    // picture's proportions, and as many as the larger count fit along the limiting side. None
    // when a count is below 1.
    static QVector<QRect> tiles(const QSize &area, const QSize &picture, int series, int parallels);

public slots:
    void updateConfiguration(int series, int parallels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    int m_seriesCount;
    int m_parallelCount;
};
