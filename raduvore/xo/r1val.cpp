/*
 * Builds an R1Config for each "config" child, owns them until destruction and dumps them in order.
 */
#include "raduvore/xo/r1val.h"

#include "raduvore/xo/r1config.h"
#include "raduvore/xo/xmlreading_p.h"

R1Val::R1Val(const QDomElement &element)
{
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        // Repeated elements add up here instead of replacing one another.
        if (tag == QLatin1String("config"))
            xo_reading::appendOwned(m_configs, child);
    });
}

R1Val::~R1Val() { qDeleteAll(m_configs); }

void R1Val::dump() const
{
    for (const R1Config *config : m_configs)
        config->dump();
}
