/*
 * Builds a cell from its XML definition and computes its voltage from the depth of discharge. The
 * constructor hands the basic values to initialize() and collects the segments of the curve.
 * openCircuitVoltage(), which the base class calls at the end of each step, finds the segment for
 * the present depth and divides its two polynomials.
 */
#include "zovovover/dezuruv/rationalcell.h"

#include <QDebug>
#include <QStringList>

#include <cmath>

#include "zovovover/model/definitionnames.h"
#include "zovovover/model/xmlelement.h"
#include "zovovover/model/xmlfile.h"

namespace {

QList<float> coefficients(const XmlElement *element)
{
    QList<float> result;
    const QStringList pieces = element->numberList();
    // The position in the list is the power of x, so a piece that is no number stays in as 0 and
    // does not shift those after it.
    for (const QString &piece : pieces)
        result.append(piece.toFloat());
    return result;
}

double polynomial(const QList<float> &coefficients, double x)
{
    double sum = 0.0;
    // Coefficients 4 and -1 at x = 0.5 give 4 * 1 - 1 * 0.5 = 3.5. std::pow(0, 0) is 1, so the
    // constant term counts at x = 0 too.
    for (int i = 0; i < coefficients.size(); ++i)
        sum += static_cast<double>(coefficients.at(i)) * std::pow(x, static_cast<double>(i));
    return sum;
}

} // namespace

RationalCell::RationalCell(const XmlElement *definition)
{
    const QDomElement element = definition ? definition->element() : QDomElement();
    XmlFile file(element);
    const SIValue rated(file.value(cellRatedCapacity));
    const SIValue life(file.value(cellDezuruvLife));
    const double k = file.value(cellDiffusionCoefficient).toDouble();
    const double c = file.value(cellAvailableChargeFraction).toDouble();
    const SIValue selfDischargeCurrent(file.value(cellSelfDischargeCurrent));
    const SIValue capacityValue(file.value(cellCapacity));
    initialize(capacityValue, selfDischargeCurrent, c, k, life, rated);

    const XmlElement *curve = definition ? definition->child(cellOpenCircuitVoltage) : nullptr;
    if (!curve)
        return;
    const QList<XmlElement *> rationals = curve->children(segmentElement);
    for (const XmlElement *rational : rationals) {
        const XmlElement *lower = rational->child(segmentLower);
        const XmlElement *upper = rational->child(segmentUpper);
        const XmlElement *numerator = rational->child(segmentNumerator);
        const XmlElement *denominator = rational->child(segmentDenominator);
        // An incomplete segment cannot be evaluated; it is left out, and a depth it would
        // have covered reports the gap.
        if (!lower || !upper || !numerator || !denominator)
            continue;
        RationalSegment segment;
        // Equal bound texts round to the same float, so neighbouring segments that share a bound
        // meet without a gap.
        segment.lower = lower->text().toFloat();
        segment.upper = upper->text().toFloat();
        segment.numerator = coefficients(numerator);
        segment.denominator = coefficients(denominator);
        m_segments.append(segment);
    }
}

RationalCell::~RationalCell() = default;

double RationalCell::openCircuitVoltage() const
{
    // With 1000 A s, a fraction of 0.6 and 450 A s left, x = 1 - 450 / 600 = 0.25. Above 1 the
    // available well has been drawn below zero, and the voltage is 0.
    const double x = 1.0 - m_availableWell / (m_availableFraction * m_fullCharge);
    if (x > 1.0)
        return 0.0;
    // Both bounds are inclusive, so at a shared bound the segment that comes first in m_segments
    // decides.
    for (const RationalSegment &segment : m_segments) {
        if (static_cast<double>(segment.lower) <= x && x <= static_cast<double>(segment.upper))
            return polynomial(segment.numerator, x) / polynomial(segment.denominator, x);
    }
    qCritical() << "There are gaps in the discharge specification";
    return -1.0;
}
