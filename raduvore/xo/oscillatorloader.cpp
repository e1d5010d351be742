/*
 * Parses the data file once, in the constructor; names and find then only scan the list, whose
 * records the destructor deletes.
 */
#include "raduvore/xo/oscillatorloader.h"

#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/xmlreading_p.h"

OscillatorLoader::OscillatorLoader(const QString &path)
{
    // A parse failure throws before the first record is appended, so none is left without an
    // owner.
    xo_reading::readRecords(path, QStringLiteral("xodata"), QStringLiteral("oscillator"), m_oscillators);
}

OscillatorLoader::~OscillatorLoader() { qDeleteAll(m_oscillators); }

QStringList OscillatorLoader::names() const
{
    QStringList result;
    for (const Oscillator *oscillator : m_oscillators)
        result.append(oscillator->name());
    return result;
}

Oscillator *OscillatorLoader::find(const QString &name) const
{
    for (Oscillator *oscillator : m_oscillators) {
        if (oscillator->name() == name)
            return oscillator;
    }
    return nullptr;
}
