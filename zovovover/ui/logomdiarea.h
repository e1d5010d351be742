#pragma once

#include <QMdiArea>
#include <QPoint>
#include <QSize>
#include <QString>

// The tabbed workspace: paints the logo centred over its background and reports its viewport's
// size after every resize.
class LogoMdiArea : public QMdiArea
{
    Q_OBJECT
public:
    LogoMdiArea(const QString &logoPath, QWidget *parent = nullptr);

    // Top-left corner of a picture centred in an area, in whole pixels; negative when it is larger.
    static QPoint logoPosition(const QSize &area, const QSize &picture);

signals:
    void sizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_logoPath;
};
