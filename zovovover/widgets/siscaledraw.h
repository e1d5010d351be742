#pragma once

#include <QList>
#include <QString>

#include <qwt_scale_draw.h>

// Writes the tick labels of a scale as SI value texts: 90.00 days, 500.0ms, 10.0nA.
class SIScaleDraw : public QwtScaleDraw
{
public:
    // The unit without prefix ("s", "A"); precision is the number of decimals of each label.
    SIScaleDraw(const QString &unit, int precision);

    void setPrecision(int precision);
    QwtText label(double value) const override;

    // On a horizontal scale, the major ticks whose labels are drawn in `font`: every one where they
    // fit side by side, otherwise every second, third, ... from the first, so that no two overlap.
    // The ticks and the grid keep every step.
    QList<double> labelledTicks(const QFont &font) const;

protected:
    void drawLabel(QPainter *painter, double value) const override;

private:
    QString m_unit;
    int m_precision;
};
