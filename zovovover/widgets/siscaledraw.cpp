/*
 * Formats tick values as SI texts and thins out labels that would collide. Width measuring and
 * drawing both go through label(), so precision and unit affect which ticks labelledTicks() picks,
 * and drawLabel() asks it before painting each one.
 */
#include "zovovover/widgets/siscaledraw.h"

#include <QFontMetricsF>
#include <QPainter>

#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>

#include "zovovover/model/sivalue.h"

SIScaleDraw::SIScaleDraw(const QString &unit, int precision) : m_unit(unit), m_precision(precision) {}

void SIScaleDraw::setPrecision(int newPrecision)
{
    m_precision = newPrecision;
    // Labels written with the old precision are cached.
    invalidateCache();
}

QwtText SIScaleDraw::label(double value) const { return QwtText(SIValue(value, m_unit).toString(m_precision)); }

QList<double> SIScaleDraw::labelledTicks(const QFont &font) const
{
    QList<double> ticks = scaleDiv().ticks(QwtScaleDiv::MajorTick);
    if (orientation() != Qt::Horizontal || ticks.size() < 2)
        return ticks;
    double widest = 0.0;
    for (double tick : qAsConst(ticks))
        widest = std::max(widest, labelSize(font, tick).width());
    // Room between two labels: one average character.
    const double needed = widest + QFontMetricsF(font).averageCharWidth();
    double spacing = 0.0;
    for (int i = 1; i < ticks.size(); ++i) {
        // Gaps are measured in paint coordinates, since equal steps in value need not be equally
        // far apart on the scale.
        const double gap = std::abs(scaleMap().transform(ticks.at(i)) - scaleMap().transform(ticks.at(i - 1)));
        spacing = i == 1 ? gap : std::min(spacing, gap);
    }
    // The negated test also catches a spacing of zero, which would otherwise be the divisor below.
    if (!(spacing > 0.0) || spacing >= needed)
        return ticks;
    // With 56 needed and a spacing of 20, 2.8 rounds up to 3: ticks 0, 3, 6 keep their labels.
    const int every = static_cast<int>(std::ceil(needed / spacing));
    QList<double> shown;
    for (int i = 0; i < ticks.size(); i += every)
        shown.append(ticks.at(i));
    return shown;
}

void SIScaleDraw::drawLabel(QPainter *painter, double value) const
{
    if (labelledTicks(painter->font()).contains(value))
        QwtScaleDraw::drawLabel(painter, value);
}
