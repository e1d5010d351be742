/*
 * Draws a picture, read anew from its path at each repaint, over the normal background and passes
 * resizes on as a signal.
 */
#include "zovovover/ui/logomdiarea.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

LogoMdiArea::LogoMdiArea(const QString &logoPath, QWidget *parent) : QMdiArea(parent), m_logoPath(logoPath) {}

QPoint LogoMdiArea::logoPosition(const QSize &area, const QSize &picture)
{
    // A 200x100 picture in an 800x600 area lands at (300, 250).
    return QPoint((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2);
}

void LogoMdiArea::paintEvent(QPaintEvent *event)
{
    // The base class paints the background, so it must go first or it would cover the logo.
    QMdiArea::paintEvent(event);
    QFile file(m_logoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Could not open logo";
        return;
    }
    file.close();
    const QImage image(m_logoPath);
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.drawImage(logoPosition(size(), image.size()), image);
}

void LogoMdiArea::resizeEvent(QResizeEvent *event)
{
    QMdiArea::resizeEvent(event);
    emit sizeChanged(viewport()->size());
}
