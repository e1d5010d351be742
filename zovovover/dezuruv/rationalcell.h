#pragma once

#include <QList>

#include "zovovover/dezuruv/dezuruvcell.h"

class XmlElement;

// One piece of the open-circuit voltage: N(x) / D(x) for lower <= x <= upper, x being the depth
// of discharge of the available well. Single precision, as read from the definition.
struct RationalSegment
{
    float lower = 0.0f;
    float upper = 0.0f;
    QList<float> numerator;
    QList<float> denominator;
};

// A cell built from a "batterycell" definition, with a piecewise rational voltage curve.
class RationalCell : public DezuruvCell
{
public:
    explicit RationalCell(const XmlElement *definition);
    ~RationalCell() override;

    double openCircuitVoltage() const override;
    const QList<RationalSegment> &voltageSegments() const { return m_segments; }

private:
    // Segments in reverse file order: the last "rational" element first.
    QList<RationalSegment> m_segments;
};
