/*
 * Reads a row's frequency limit and two resistance corners from its child elements and can log
 * them.
 */
#include "raduvore/xo/routconfig.h"

#include "raduvore/xo/xmlreading_p.h"
#include "raduvore/xo/xolog.h"

#include <QDebug>

RoutConfig::RoutConfig(const QDomElement &element)
{
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        // The 1e9 default survives only when the element is absent; one whose text is no number
        // sets 0.
        if (tag == QLatin1String("frequency"))
            m_frequency = xo_reading::number(child);
        if (tag == QLatin1String("max"))
            m_max = xo_reading::number(child);
        if (tag == QLatin1String("min"))
            m_min = xo_reading::number(child);
    });
}

RoutConfig::~RoutConfig() = default;

void RoutConfig::dump() const
{
    qCDebug(zkXo).nospace() << "Frequency: " << m_frequency << " : " << m_min << ", " << m_max;
}
