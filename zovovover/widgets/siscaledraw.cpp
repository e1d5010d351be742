#include "zovovover/widgets/siscaledraw.h"

#include <qwt_text.h>

#include "zovovover/model/sivalue.h"

SIScaleDraw::SIScaleDraw(const QString &unit, int precision) : unit(unit), precision(precision) {}

void SIScaleDraw::setPrecision(int newPrecision)
{
    precision = newPrecision;
    // Labels written with the old precision are cached.
    invalidateCache();
}

QwtText SIScaleDraw::label(double value) const { return QwtText(SIValue(value, unit).toString(precision)); }
