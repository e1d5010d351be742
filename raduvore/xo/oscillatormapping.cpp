/*
 * Fills one row's texts from the child elements of its XML element and can write them to the debug
 * log.
 */
#include "raduvore/xo/oscillatormapping.h"

#include "raduvore/xo/xmlreading_p.h"
#include "raduvore/xo/xolog.h"

#include <QDebug>

OscillatorMapping::OscillatorMapping(const QDomElement &element)
{
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        // A repeated tag overwrites the earlier text, a missing one leaves it empty, and "Type"
        // would be ignored because case counts.
        if (tag == QLatin1String("type"))
            m_type = child.text();
        if (tag == QLatin1String("family"))
            m_family = child.text();
        if (tag == QLatin1String("revision"))
            m_revision = child.text();
        if (tag == QLatin1String("name"))
            m_name = child.text();
    });
}

OscillatorMapping::~OscillatorMapping() = default;

void OscillatorMapping::dump() const
{
    qCDebug(zkXo).nospace() << m_type << " ; " << m_family << " ; " << m_revision << " ; " << m_name;
}
