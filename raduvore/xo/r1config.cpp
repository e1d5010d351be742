/*
 * Reads one option's code text and resistance from its child elements and can log both.
 */
#include "raduvore/xo/r1config.h"

#include "raduvore/xo/xmlreading_p.h"
#include "raduvore/xo/xolog.h"

#include <QDebug>

R1Config::R1Config(const QDomElement &element)
{
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        if (tag == QLatin1String("code"))
            m_code = xo_reading::codeText(child);
        // A missing element and a text that is no number both end as 0.
        if (tag == QLatin1String("r1"))
            m_r1 = xo_reading::number(child);
    });
}

R1Config::~R1Config() = default;

void R1Config::dump() const { qCDebug(zkXo).nospace() << m_code << " ; " << m_r1; }
