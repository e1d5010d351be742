/*
 * Collects the config children of an element as GmConfig objects, skips other tags, and deletes
 * the objects when it is itself destroyed.
 */
#include "raduvore/xo/gmprog.h"

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/xmlreading_p.h"

GmProg::GmProg(const QDomElement &element)
{
    xo_reading::forEachChildElement(element, [this](const QString &tag, const QDomElement &child) {
        if (tag == QLatin1String("config"))
            xo_reading::appendOwned(m_configs, child);
    });
}

GmProg::~GmProg() { qDeleteAll(m_configs); }

void GmProg::dump() const
{
    for (const GmConfig *config : m_configs)
        config->dump();
}
