/*
 * Loads the mapping rows once, at construction; find then scans them and hands out pointers that
 * dangle once the destructor has run.
 */
#include "raduvore/xo/oscillatormapper.h"

#include "raduvore/xo/oscillatormapping.h"
#include "raduvore/xo/xmlreading_p.h"

OscillatorMapper::OscillatorMapper() : OscillatorMapper(QStringLiteral(":/configuration/xomapping.xml")) {}

OscillatorMapper::OscillatorMapper(const QString &path)
{
    xo_reading::readRecords(path, QStringLiteral("xomapping"), QStringLiteral("mapping"), m_mappings);
}

OscillatorMapper::~OscillatorMapper() { qDeleteAll(m_mappings); }

QList<OscillatorMapping *> OscillatorMapper::find(const QString &family, const QString &type) const
{
    QList<OscillatorMapping *> result;
    for (OscillatorMapping *mapping : m_mappings) {
        // Both sides are lowered, so "lfxo" finds a row written "LFXO"; rows differing only in
        // revision all match, and no match gives an empty list.
        if (family.toLower() == mapping->family().toLower() && type.toLower() == mapping->type().toLower())
            result.append(mapping);
    }
    return result;
}
